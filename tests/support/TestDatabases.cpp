/*
 * Gives tests their databases and scratch space. The two connection-string helpers build ODBC
 * connection strings for SQLite and PostgreSQL. UniqueName makes names that differ across
 * processes and across calls in one process. TempDir owns a mkdtemp directory for the object's
 * lifetime.
 */
#include "tests/support/TestDatabases.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace qeltraq::test {

std::string SqliteConnectionString(const std::string& file) {
    return "Driver=SQLite3;Database=" + file;
}

std::optional<std::string> PostgresConnectionString() {
    // A non-empty direct string wins over the file, and an empty variable counts as unset.
    if (const char* direct = std::getenv("QELTRAQ_PG_CONNECTION"); direct != nullptr && *direct != '\0') {
        return std::string(direct);
    }
    const char* file = std::getenv("QELTRAQ_PG_CONNECTION_FILE");
    if (file == nullptr || *file == '\0') {
        return std::nullopt;
    }
    std::ifstream in(file);
    std::string connection;
    // Only the first line of the file is used.
    if (!std::getline(in, connection) || connection.empty()) {
        return std::nullopt;
    }
    return connection;
}

std::string UniqueName(std::string_view base) {
    static std::atomic<unsigned> counter{0};
    // Base "Jobs" in process 4711 gives "Jobs 4711_0", then "Jobs 4711_1".
    return std::string(base) + " " + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qeltraq-test.XXXXXX").string();
    // mkdtemp replaces XXXXXX in the buffer itself, so pattern ends up holding the created path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view name) const {
    return (path_ / name).string();
}

} // namespace qeltraq::test
