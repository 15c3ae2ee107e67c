#pragma once
// Reads the rows of the input table in order, one at a time, with memory that does not grow with the table.
//
// The run asks for a static cursor on "SELECT * FROM" the table. Drivers differ in what that costs:
//   - psqlODBC copies the whole result into memory unless the connection reads through a server cursor
//     (UseDeclareFetch, which the connection turns on for this driver): then it streams. The rows of a
//     table other than a temporary one are read on a second connection, so that the job's connection is
//     free for the writes on a thread of their own;
//   - the SQLite3 driver copies the whole result into memory as soon as another statement runs on the
//     connection, whatever the cursor type, and the run writes on the same connection. For this driver the
//     rows are read in pages in the order of the table's row ids, which is the order of the plain SELECT,
//     and only up to the highest row id at the start, so that the run reads the rows the count saw. When
//     the database is in WAL mode, the pages are read on a second connection to the same database, where
//     readers never wait for the writer: the run's writes can then go on on a thread of their own;
//   - every other driver gets the static cursor as it is.

#include "odbc/Odbc.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qeltraq {

class InputReader {
  public:
    enum class Opened { Yes, NoHandle, Failed };

    // Starts the read of TABLE with COLUMNS columns; on failure DIAG holds the cause.
    Opened Open(const odbc::Connection& connection, const std::string& table, std::size_t columns,
                odbc::Diagnostic& diag);
    // Moves to the next row; false at the end of the rows or on a failure, which also ends them.
    bool Fetch(odbc::Diagnostic& diag);
    // The statement whose current row holds the values, columns 1 to COLUMNS.
    SQLHSTMT Get() const { return statement_.Get(); }
    // True when the rows are read in pages of row ids.
    bool Paged() const { return paged_; }
    // True when the rows are read on a connection of the reader's own, so that the job's connection is
    // free for other work, on another thread, while they are read.
    bool OwnConnection() const { return own_ != nullptr; }

    static constexpr std::int64_t RowsPerPage = 10000;

  private:
    bool OpenPaged(const odbc::Connection& connection, const std::string& table);
    // Opens own_ to CONNECTION's database; false (and no own_) when it cannot be had.
    bool OpenOwnConnection(const odbc::Connection& connection);
    // On psqlODBC: the rows are read on a second connection, unless the table is the session's own.
    bool OpenOnSecondPostgresConnection(const odbc::Connection& connection, const std::string& table);
    // The connection the pages are read on: a second one where the database allows it, else CONNECTION.
    const odbc::Connection& PageConnection(const odbc::Connection& connection, const std::string& table);
    bool ExecutePage(odbc::Diagnostic& diag);

    // Declared before the statement, which must end first.
    std::unique_ptr<odbc::Environment> environment_;
    std::unique_ptr<odbc::Connection> own_;
    odbc::Statement statement_;
    bool paged_ = false;
    std::size_t columns_ = 0;
    std::int64_t lastRowId_ = 0;
    std::int64_t highestRowId_ = 0;
    std::int64_t rowsInPage_ = 0;
    bool onRow_ = false;
    SQLLEN lastIndicator_ = 0;
    SQLLEN highestIndicator_ = 0;
};

// True when the connection's driver is the SQLite3 ODBC driver.
bool IsSqliteDriver(const odbc::Connection& connection);

} // namespace qeltraq
