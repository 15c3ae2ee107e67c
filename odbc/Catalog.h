#pragma once

#include "odbc/Connection.h"
#include "odbc/Diagnostic.h"

#include <sql.h>

#include <optional>
#include <string>
#include <vector>

namespace qeltraq::odbc {

// The name of every table and view of the database, in the driver's order. Throws DatabaseError when the
// driver cannot list them (a file that is no database, a server gone).
std::vector<std::string> ListTables(const Connection& connection);

// One column of a table as the driver describes it.
struct ColumnInfo {
    std::string Name;
    SQLSMALLINT DataType = 0;
    std::string TypeName;
    SQLINTEGER ColumnSize = 0;
    // The type modifier, where the driver gives one (psqlODBC's extra column TYPMOD): -1 when the declared
    // type carries no length, such as a varchar without one, which psqlODBC reports with the size 255.
    std::optional<SQLINTEGER> TypeModifier;
};

// The columns of TABLE in the driver's order. The name is given as it is, unquoted; rows that the
// driver's name pattern matches but that belong to another table (an '_' or '%' in the name) are left
// out. Throws DatabaseError when the query fails.
std::vector<ColumnInfo> ListColumns(const Connection& connection, const std::string& table);

// The first column of the first row of the query SQL, as text, run with PARAMETER bound to its one '?' when
// there is one; nothing when the query finds no row or the value is NULL. Throws DatabaseError when the
// query fails.
std::optional<std::string> QueryValue(const Connection& connection, const std::string& sql,
                                      std::optional<std::string> parameter = std::nullopt);

} // namespace qeltraq::odbc
