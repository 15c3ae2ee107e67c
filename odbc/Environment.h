#pragma once

#include "odbc/Handle.h"

#include <sql.h>

namespace qeltraq::odbc {

// The driver manager environment, set to ODBC 3 behaviour. Must outlive every connection made on it.
class Environment {
  public:
    // Throws DatabaseError when the driver manager gives no environment.
    Environment();

    SQLHENV Get() const { return static_cast<SQLHENV>(handle_.Get()); }

  private:
    Handle<SQL_HANDLE_ENV> handle_;
};

} // namespace qeltraq::odbc
