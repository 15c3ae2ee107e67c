#pragma once
// What the data source dialog offers, and the connection strings it builds. Free of Qt.

#include "odbc/Environment.h"
#include "wizard/Dialogs.h"

#include <string>
#include <vector>

namespace qeltraq::wizard {

// The name of the sample database's data source (qeltraq-make-sample --register,
// scripts/register-sample-dsn).
inline constexpr const char* SampleDataSource = "QeltraqSample";

// The user's data sources, then the system's (SQLDataSources), each in the driver manager's order, with
// QeltraqSample moved first when it is registered.
std::vector<DataSourceEntry> ListDataSources(const odbc::Environment& environment);

// The entries with QeltraqSample moved first when it is among them; the others keep their order.
std::vector<DataSourceEntry> SampleFirst(std::vector<DataSourceEntry> entries);

// "DSN=NAME" for a data source name; braces around a name holding ';' or braces.
std::string DataSourceConnectionString(const std::string& name);

// "Driver=SQLite3;Database=FILE" for a SQLite database file.
std::string SqliteFileConnectionString(const std::string& file);

// The database file a connection string names for a SQLite driver (Driver=... naming SQLite, Database=...,
// braces undone); empty for any other connection string. The SQLite driver makes an empty database of a
// name it does not find, which a person who mistyped a path never wants.
std::string SqliteFileOf(const std::string& connection);

} // namespace qeltraq::wizard
