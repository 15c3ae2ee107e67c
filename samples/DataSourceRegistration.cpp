#include "samples/DataSourceRegistration.h"

#include <odbcinst.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace qeltraq::samples {

namespace {

// The installer's last messages, joined; the library keeps up to eight.
std::string InstallerError() {
    std::string text;
    for (WORD record = 1; record <= 8; ++record) {
        DWORD code = 0;
        std::array<char, SQL_MAX_MESSAGE_LENGTH> message{};
        WORD length = 0;
        if (SQLInstallerError(record, &code, message.data(), static_cast<WORD>(message.size()), &length) !=
            SQL_SUCCESS) {
            break;
        }
        text += (text.empty() ? "" : "; ") + std::string(message.data());
    }
    return text.empty() ? "the ODBC configuration could not be written" : text;
}

// The user's own file only, whatever the mode was; put back on every way out.
class UserConfigMode {
  public:
    UserConfigMode() {
        SQLGetConfigMode(&previous_);
        SQLSetConfigMode(ODBC_USER_DSN);
    }
    ~UserConfigMode() { SQLSetConfigMode(previous_); }
    UserConfigMode(const UserConfigMode&) = delete;
    UserConfigMode& operator=(const UserConfigMode&) = delete;

  private:
    UWORD previous_ = ODBC_BOTH_DSN;
};

} // namespace

std::string DefaultSampleFile() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base;
    if (data != nullptr && *data != '\0') {
        base = data;
    } else {
        base = std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share";
    }
    return (base / "qeltraq" / "sample.sqlite").string();
}

bool RegisterSampleDataSource(const std::string& file, std::string& error) {
    const std::string database = std::filesystem::absolute(file).lexically_normal().string();
    // The same keys as scripts/register-sample-dsn: WAL lets a job read its rows on a second connection
    // while it writes (docs/architecture.md, "How rows reach the database").
    const std::array<std::pair<const char*, std::string>, 4> keys{{{"Description", "Qeltraq sample database"},
                                                                   {"Database", database},
                                                                   {"JournalMode", "WAL"},
                                                                   {"SyncPragma", "NORMAL"}}};
    UserConfigMode mode;
    // Replaces any earlier entry of that name, so a changed file location takes effect.
    if (!SQLWriteDSNToIni(SampleDataSourceName, "SQLite3")) {
        error = InstallerError();
        return false;
    }
    for (const auto& [key, value] : keys) {
        if (!SQLWritePrivateProfileString(SampleDataSourceName, key, value.c_str(), "odbc.ini")) {
            error = InstallerError();
            return false;
        }
    }
    return true;
}

} // namespace qeltraq::samples
