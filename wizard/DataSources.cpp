/*
 * Builds the list of data sources the dialog offers and the connection strings it hands on, and
 * reads one back. Names and file paths pass through Braced before they go after "DSN=" or
 * "Database=", so a value holding ';' or braces survives. SqliteFileOf undoes that quoting as it
 * walks the key=value pairs of a connection string, so a file written by
 * SqliteFileConnectionString comes back unchanged.
 */
#include "wizard/DataSources.h"

#include <algorithm>
#include <cctype>

namespace qeltraq::wizard {

namespace {

// Leaves a value with no ';' or brace as it is. Any other value is wrapped in braces, with each
// '}' doubled so a reader can tell it from the closing one: "a}b" becomes "{a}}b}", and "x;y"
// becomes "{x;y}".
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

std::string Lower(std::string text) {
    // Each char goes through unsigned char, because std::tolower with a negative char value is
    // undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Strips only spaces, not tabs. Empty or all-space text gives an empty string, and " Driver "
// gives "Driver".
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

} // namespace

std::vector<DataSourceEntry> ListDataSources(const odbc::Environment& environment) {
    std::vector<DataSourceEntry> entries;
    for (odbc::Environment::DataSource& source : environment.DataSources()) {
        entries.push_back({std::move(source.Name), std::move(source.Description), source.System});
    }
    // The driver manager's order is kept; SampleFirst only moves the sample entry.
    return SampleFirst(std::move(entries));
}

std::vector<DataSourceEntry> SampleFirst(std::vector<DataSourceEntry> entries) {
    const auto sample = std::find_if(entries.begin(), entries.end(),
                                     [](const DataSourceEntry& e) { return e.Name == SampleDataSource; });
    if (sample != entries.end()) {
        // Rotating [begin, sample, sample + 1) puts the sample first and moves the entries before
        // it back by one. A, B, S, C becomes S, A, B, C. Only the first entry with that name
        // moves.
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

// Keys are trimmed and compared in lower case. A later Driver or Database pair replaces an earlier
// one. Text after the last '=' that has none of its own ends the walk.
std::string SqliteFileOf(const std::string& connection) {
    std::string driver;
    std::string database;
    std::size_t at = 0;
    while (at < connection.size()) {
        const std::size_t equals = connection.find('=', at);
        if (equals == std::string::npos) {
            break;
        }
        const std::string key = Lower(Trimmed(connection.substr(at, equals - at)));
        std::string value;
        std::size_t end = equals + 1;
        if (end < connection.size() && connection[end] == '{') {
            // A braced value may hold ';'; "}}" stands for one '}'.
            for (++end; end < connection.size(); ++end) {
                if (connection[end] == '}') {
                    if (end + 1 < connection.size() && connection[end + 1] == '}') {
                        value += '}';
                        ++end;
                        continue;
                    }
                    ++end;
                    break;
                }
                value += connection[end];
            }
            // Anything between the closing brace and the next ';' is dropped.
            end = connection.find(';', end);
        } else {
            end = connection.find(';', end);
            // Without a ';' the value runs to the end of the string; otherwise it stops just
            // before the ';'.
            value = Trimmed(connection.substr(equals + 1, end == std::string::npos ? std::string::npos
                                                                                   : end - equals - 1));
        }
        if (key == "driver") {
            driver = Lower(value);
        } else if (key == "database") {
            database = value;
        }
        at = end == std::string::npos ? connection.size() : end + 1;
    }
    // The driver is matched by substring, so "SQLite3" and "{SQLite3 ODBC Driver}" both count.
    // "Driver=SQLite3;Database={C:\a;b.db}" gives "C:\a;b.db". With no Database pair the result is
    // empty even for a SQLite driver.
    return driver.find("sqlite") != std::string::npos ? database : std::string();
}

} // namespace qeltraq::wizard
