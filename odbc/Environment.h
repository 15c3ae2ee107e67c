#pragma once

#include "odbc/Handle.h"

#include <sql.h>

#include <string>
#include <vector>

namespace qeltraq::odbc {

// The driver manager environment, set to ODBC 3 behaviour. Must outlive every connection made on it.
class Environment {
  public:
    // Throws DatabaseError when the driver manager gives no environment.
    Environment();

    SQLHENV Get() const { return static_cast<SQLHENV>(handle_.Get()); }

    // One data source the driver manager knows.
    struct DataSource {
        std::string Name;
        std::string Description;
        bool System = false; // a system data source, else the user's
    };
    // The user's data sources, then the system's, each in the driver manager's order; none where it has
    // no list of them.
    std::vector<DataSource> DataSources() const;

  private:
    Handle<SQL_HANDLE_ENV> handle_;
};

} // namespace qeltraq::odbc
