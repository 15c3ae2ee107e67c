/*
 * Keeps a job's progress record either as a row of a shared database table, keyed by the job's
 * error table, or in a file beside the error text file. StartProgressRow makes the table on first
 * use and replaces any earlier row of the job. ProgressRowUpdate then rewrites that row, through a
 * prepared ODBC statement or a PostgresCopy, and needs the row inserted first because its UPDATE
 * otherwise matches nothing. The file is replaced whole by writing a sibling, syncing it and
 * renaming it over the old one.
 */
#include "job/ProgressStore.h"

#include "odbc/Catalog.h"
#include "odbc/Identifier.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qeltraq {

namespace {

const std::string& Table() {
    static const std::string quoted = odbc::QuoteIdentifier(ProgressTableName);
    return quoted;
}

bool ProgressTableExists(const odbc::Connection& connection) {
    const std::vector<std::string> tables = odbc::ListTables(connection);
    return std::find(tables.begin(), tables.end(), ProgressTableName) != tables.end();
}

std::string Number(std::uint32_t value) {
    return std::to_string(value);
}

// Writes all of BYTES; false with the cause.
bool WriteAll(int descriptor, const std::string& bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        // An interrupted write is tried again; a write of zero bytes is reported as EIO rather
        // than looping forever.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

class Descriptor {
  public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return descriptor_; }
    // False with the cause when the close reports a failed write.
    bool Close(int& error) {
        // The descriptor is given up before closing, so the destructor never closes it a second
        // time, even when this close fails.
        const int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0) {
            error = errno;
            return false;
        }
        return true;
    }

  private:
    int descriptor_;
};

void MakeProgressTable(const odbc::Connection& connection) {
    try {
        // RowsDone and Complete repeat figures of the State JSON as columns of their own;
        // ErrorTable as primary key allows one row per job.
        connection.Execute("CREATE TABLE " + Table() +
                           " (\"ErrorTable\" VARCHAR(255) NOT NULL PRIMARY KEY, \"RowsDone\" INTEGER, "
                           "\"Complete\" INTEGER, \"State\" TEXT)");
    } catch (const odbc::DatabaseError&) {
        // Another job of the same database may have made it in the meantime; any other cause is the
        // creation's failure.
        if (!ProgressTableExists(connection)) {
            throw;
        }
    }
}

} // namespace

std::optional<ProgressState> ReadProgressRow(const odbc::Connection& connection,
                                             const std::string& errorTable) {
    if (!ProgressTableExists(connection)) {
        return std::nullopt;
    }
    const std::optional<std::string> text = odbc::QueryValue(
        connection, "SELECT \"State\" FROM " + Table() + " WHERE \"ErrorTable\" = ?", errorTable);
    // Nothing when the table is absent, the job has no row, or its text does not parse.
    return text ? ParseProgress(*text) : std::nullopt;
}

void ForgetProgressRow(const odbc::Connection& connection, const std::string& errorTable) {
    if (!ProgressTableExists(connection)) {
        return;
    }
    odbc::PreparedStatement statement;
    statement.Prepare(connection, "DELETE FROM " + Table() + " WHERE \"ErrorTable\" = ?");
    const odbc::Parameter key[] = {{errorTable, false, SQL_VARCHAR}};
    statement.Execute(key);
}

void StartProgressRow(const odbc::Connection& connection, const std::string& errorTable,
                      const ProgressState& state) {
    if (!ProgressTableExists(connection)) {
        MakeProgressTable(connection);
    }
    // Deleting first lets the insert succeed when this error table already has a row, since the
    // key admits only one.
    ForgetProgressRow(connection, errorTable);
    odbc::PreparedStatement statement;
    statement.Prepare(connection,
                      "INSERT INTO " + Table() +
                          " (\"ErrorTable\", \"RowsDone\", \"Complete\", \"State\") VALUES (?, ?, ?, ?)");
    const std::string done = Number(state.RowsDone);
    const std::string text = ProgressText(state);
    const odbc::Parameter values[] = {{errorTable, false, SQL_VARCHAR},
                                      {done, false, SQL_INTEGER},
                                      {state.Complete ? "1" : "0", false, SQL_INTEGER},
                                      {text, false, SQL_LONGVARCHAR}};
    statement.Execute(values);
}

// Must run before either Write; the statement stays prepared for repeated use and keys every
// update by this error table.
void ProgressRowUpdate::Prepare(const odbc::Connection& connection, const std::string& errorTable) {
    errorTable_ = errorTable;
    statement_.Prepare(connection,
                       "UPDATE " + Table() +
                           " SET \"RowsDone\" = ?, \"Complete\" = ?, \"State\" = ? WHERE \"ErrorTable\" = ?");
}

void ProgressRowUpdate::Write(const ProgressState& state) {
    const std::string done = Number(state.RowsDone);
    const std::string text = ProgressText(state);
    const odbc::Parameter values[] = {{done, false, SQL_INTEGER},
                                      {state.Complete ? "1" : "0", false, SQL_INTEGER},
                                      {text, false, SQL_LONGVARCHAR},
                                      {errorTable_, false, SQL_VARCHAR}};
    statement_.Execute(values);
}

// Runs the same update through COPY with PostgreSQL's numbered placeholders rather than the
// prepared statement, and returns what COPY's Execute returns.
bool ProgressRowUpdate::Write(PostgresCopy& copy, const ProgressState& state) const {
    const std::array<std::string, 4> values = {Number(state.RowsDone), state.Complete ? "1" : "0",
                                               ProgressText(state), errorTable_};
    return copy.Execute(
        "UPDATE " + Table() +
            " SET \"RowsDone\" = $1, \"Complete\" = $2, \"State\" = $3 WHERE \"ErrorTable\" = $4",
        values);
}

// For an error file "out/err.txt" the record lives at "out/err.txt.resume".
std::string ProgressFilePath(const std::string& errorFile) {
    return errorFile + ".resume";
}

std::optional<ProgressState> ReadProgressFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened, an absent one included, reads as no record.
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseProgress(text.str());
}

bool WriteProgressFile(const std::string& path, const ProgressState& state, int& error) {
    // The new text goes into a sibling file first, so a crash mid-write leaves the previous record
    // whole.
    const std::string aside = path + ".new";
    {
        Descriptor file(::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (file.Get() < 0) {
            error = errno;
            return false;
        }
        if (!WriteAll(file.Get(), ProgressText(state) + "\n", error)) {
            return false;
        }
        // Syncing before the rename puts the new bytes on the disk before the file takes the old
        // name.
        if (::fsync(file.Get()) != 0) {
            error = errno;
            return false;
        }
        // The close is checked because some file systems report a deferred write failure only
        // there.
        if (!file.Close(error)) {
            return false;
        }
    }
    // rename replaces the old record in one step, so a reader sees either the old text or the new
    // one.
    if (::rename(aside.c_str(), path.c_str()) != 0) {
        error = errno;
        return false;
    }
    // The rename itself is kept once the folder is on the disk.
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "err.txt.resume" has no parent, so the current directory is synced.
    if (folder.empty()) {
        folder = ".";
    }
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened is passed over, and EINVAL, returned where a directory cannot
    // be synced, is not treated as failure.
    if (directory.Get() >= 0 && ::fsync(directory.Get()) != 0 && errno != EINVAL) {
        error = errno;
        return false;
    }
    return true;
}

bool ForgetProgressFile(const std::string& path, int& error) {
    // A file already absent counts as forgotten.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = errno;
        return false;
    }
    return true;
}

} // namespace qeltraq
