#include "wizard/DataSources.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

namespace qeltraq::wizard {

namespace {

void Append(const odbc::Environment& environment, SQLUSMALLINT first, bool system,
            std::vector<DataSourceEntry>& entries) {
    SQLCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1];
    SQLCHAR description[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = first;
    while (SQL_SUCCEEDED(SQLDataSources(environment.Get(), direction, name, sizeof name, &nameLength,
                                        description, sizeof description, &descriptionLength))) {
        entries.push_back(
            {reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(description), system});
        direction = SQL_FETCH_NEXT;
    }
}

std::string Braced(const std::string& value) {
    if (value.find_first_of(";{}") == std::string::npos) {
        return value;
    }
    std::string braced = "{";
    for (char c : value) {
        braced += c;
        if (c == '}') {
            braced += '}';
        }
    }
    return braced + "}";
}

} // namespace

std::vector<DataSourceEntry> ListDataSources(const odbc::Environment& environment) {
    std::vector<DataSourceEntry> entries;
    Append(environment, SQL_FETCH_FIRST_USER, false, entries);
    Append(environment, SQL_FETCH_FIRST_SYSTEM, true, entries);
    return SampleFirst(std::move(entries));
}

std::vector<DataSourceEntry> SampleFirst(std::vector<DataSourceEntry> entries) {
    const auto sample = std::find_if(entries.begin(), entries.end(),
                                     [](const DataSourceEntry& e) { return e.Name == SampleDataSource; });
    if (sample != entries.end()) {
        std::rotate(entries.begin(), sample, sample + 1);
    }
    return entries;
}

std::string DataSourceConnectionString(const std::string& name) {
    return "DSN=" + Braced(name);
}

std::string SqliteFileConnectionString(const std::string& file) {
    return "Driver=SQLite3;Database=" + Braced(file);
}

} // namespace qeltraq::wizard
