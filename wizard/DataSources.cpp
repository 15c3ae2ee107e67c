#include "wizard/DataSources.h"

#include <algorithm>

namespace qeltraq::wizard {

namespace {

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
    for (odbc::Environment::DataSource& source : environment.DataSources()) {
        entries.push_back({std::move(source.Name), std::move(source.Description), source.System});
    }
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
