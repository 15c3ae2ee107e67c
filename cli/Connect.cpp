/*
 * Takes the connection string from the option, else the file, else the environment, and opens it.
 * Before opening, it parses a connection string whose driver is SQLite for its database file and
 * refuses a file that does not exist. Every error line masks secrets in both the connection string
 * and the driver's message.
 */
#include "cli/Connect.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace qeltraq::cli {

namespace {

std::string Lower(std::string text) {
    // Trims spaces at both ends. An all-space text is emptied here, and the next erase then
    // removes nothing, because npos + 1 is 0.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The database file a connection string names for the SQLite3 driver; empty for any other.
std::string SqliteFileOf(const std::string& connectionString) {
    std::string driver;
    std::string database;
    std::size_t at = 0;
    while (at < connectionString.size()) {
        // Splits on ';' into key=value pairs: "Driver={SQLite3};Database=a.db" gives the driver
        // "sqlite3" and the database "a.db".
        std::size_t end = connectionString.find(';', at);
        if (end == std::string::npos) {
            end = connectionString.size();
        }
        const std::string pair = connectionString.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        // A pair without '=' is ignored, and a key that appears twice keeps its last value.
        if (equals != std::string::npos) {
            const std::string key = Lower(pair.substr(0, equals));
            std::string value = pair.substr(equals + 1);
            // Braces around a value are removed. The database value keeps its case and spaces,
            // unlike the lowered driver name.
            if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
                value = value.substr(1, value.size() - 2);
            }
            if (key == "driver") {
                driver = Lower(value);
            } else if (key == "database") {
                database = value;
            }
        }
        at = end + 1;
    }
    // Any driver whose name contains "sqlite" counts.
    return driver.find("sqlite") != std::string::npos ? database : std::string();
}

} // namespace

bool ConnectionStringFrom(const std::string& option, const std::string& file, std::string& connectionString,
                          std::ostream& err) {
    if (!option.empty()) {
        connectionString = option;
        return true;
    }
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        // An empty file fails here, but a file whose first line is empty yields an empty string
        // and true.
        if (!in || !std::getline(in, connectionString)) {
            err << "qeltraq-batch: cannot read the connection string from " << file << "\n";
            return false;
        }
        // Drops the carriage return that a Windows line ending leaves at the end of the line.
        if (!connectionString.empty() && connectionString.back() == '\r') {
            connectionString.pop_back();
        }
        return true;
    }
    // A variable set to an empty value counts as unset.
    if (const char* value = std::getenv(ConnectVariable); value != nullptr && *value != '\0') {
        connectionString = value;
        return true;
    }
    err << "qeltraq-batch: no connection: give --connect CONN, --connect-file FILE or set " << ConnectVariable
        << " (see qeltraq-batch --help)\n";
    return false;
}

bool OpenConnection(odbc::Connection& connection, const std::string& connectionString, std::ostream& err) {
    // The SQLite3 driver makes an empty database of a name it does not find; a job never wants that.
    const std::string file = SqliteFileOf(connectionString);
    std::error_code ignored;
    // exists with an error code reports false when the check itself fails, so an unreadable path
    // is refused as missing too.
    if (!file.empty() && !std::filesystem::exists(file, ignored)) {
        err << "qeltraq-batch: the SQLite database file " << file << " does not exist\n";
        return false;
    }
    try {
        connection.Open(connectionString);
        return true;
    } catch (const odbc::DatabaseError& error) {
        err << "qeltraq-batch: cannot connect to " << MaskSecrets(connectionString) << ": "
            << MaskSecrets(odbc::StateLine(error.First(), false) + " " +
                           odbc::ErrorLine(error.First(), false))
            << "\n";
        return false;
    }
}

} // namespace qeltraq::cli
