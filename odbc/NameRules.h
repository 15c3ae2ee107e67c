#pragma once
// How a database compares and limits the names of tables and columns, so that a job can tell before it
// touches anything whether two names would meet in one table, or whether a name would be cut.

#include "odbc/Connection.h"

#include <cstddef>
#include <string>

namespace qeltraq::odbc {

struct NameRules {
    // Quoted names that differ only in case name the same table or column.
    bool IgnoreCase = false;
    // The longest names the database keeps whole, in bytes; 0 when the driver names no limit.
    std::size_t MaxTableName = 0;
    std::size_t MaxColumnName = 0;

    bool Same(const std::string& a, const std::string& b) const;
};

// As the driver describes its database. SQLite compares names without regard to ASCII case whatever its
// driver says about quoted names.
NameRules ReadNameRules(const Connection& connection);

} // namespace qeltraq::odbc
