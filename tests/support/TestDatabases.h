#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qeltraq::test {

// The ODBC connection string of a SQLite database file (created on first connection).
std::string SqliteConnectionString(const std::string& file);

// The connection string of the private PostgreSQL server that CTest starts for tests that opt in (see
// PostgresTests.cmake): read from the file named by QELTRAQ_PG_CONNECTION_FILE, or taken as it is from
// QELTRAQ_PG_CONNECTION when a test is run by hand against a server of one's own. Empty when neither is
// set or the file cannot be read; a test that needs the server must then fail, not skip.
std::optional<std::string> PostgresConnectionString();

// A name no other test process uses at the same time: several test executables share the one server.
std::string UniqueName(std::string_view base);

// A fresh directory under the system's temporary directory, removed with everything in it on destruction.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& Path() const { return path_; }
    // The path of a file NAME inside the directory, as text.
    std::string File(std::string_view name) const;

  private:
    std::filesystem::path path_;
};

} // namespace qeltraq::test
