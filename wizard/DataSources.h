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

} // namespace qeltraq::wizard
