#pragma once
// Reads the rows of a table in order, one at a time, with memory that does not grow with the table.
//
// A plain "SELECT * FROM" the table, with a static cursor, costs different things on different drivers:
//   - psqlODBC copies the whole result into memory unless the connection reads through a server cursor
//     (UseDeclareFetch, which the connection turns on for this driver): then it streams. The rows of a
//     table other than a temporary one are read on a second connection, so that the caller's connection is
//     free for writes on a thread of their own. The reading session turns off synchronized and parallel
//     scans, so that every read gives the rows in the table's own order from its first row: a row's
//     record id must be the same in every run;
//   - the SQLite3 driver copies the whole result into memory as soon as another statement runs on the
//     connection, whatever the cursor type, and a job writes on the same connection. For this driver the
//     rows are read in pages in the order of the table's row ids, which is the order of the plain SELECT,
//     and only up to the highest row id at the start, so that the reader reads the rows a count saw. When
//     the database is in WAL mode, the pages are read on a second connection to the same database, where
//     readers never wait for the writer: writes can then go on on a thread of their own;
//   - every other driver gets the static cursor as it is.
// On PostgreSQL, FetchRow reads the rows of a table that a second connection can read with COPY on a libpq
// connection instead (PostgresTableCopy), where psqlODBC's conversion of every value would cost more than
// the rest of a run; the values are the same either way.
//
// Every failure throws DatabaseError; the end of the rows is Fetch's false, never a failure.

#include "odbc/Connection.h"
#include "odbc/Environment.h"
#include "odbc/PostgresTableCopy.h"
#include "odbc/Statement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qeltraq::odbc {

class TableReader {
  public:
    // Starts the read of TABLE, whose own columns are COLUMNS. With ALONGSIDE, the rows are read on a
    // connection of the reader's own where the database lets a second connection read while CONNECTION
    // writes.
    void Open(const Connection& connection, const std::string& table, std::size_t columns,
              bool alongside = true);
    // Moves to the next row: true on a row, false at the end of the rows.
    bool Fetch();
    // The next row's values, each as FetchValue reads it of a column of its type in TYPES (the table's own
    // columns, in order), into ROW; false at the end of the rows. Through COPY where it can stand in for the
    // driver (Copying), else Fetch and FetchValue. A read uses either this or Fetch, not both.
    bool FetchRow(const std::vector<std::int32_t>& types, std::vector<std::string>& row);
    // True when the rows come through PostgreSQL's COPY.
    bool Copying() const { return copy_ != nullptr; }
    // The statement whose current row holds the values, columns 1 to COLUMNS.
    SQLHSTMT Get() const { return statement_.Get(); }
    // True when the rows are read in pages of row ids.
    bool Paged() const { return paged_; }
    // True when the rows are read on a connection of the reader's own, so that the caller's connection is
    // free for other work, on another thread, while they are read.
    bool OwnConnection() const { return own_ != nullptr || copy_ != nullptr; }

    static constexpr std::int64_t RowsPerPage = 10000;

  private:
    // Pages by KEY when it can; false when a page cannot be had, and the plain SELECT is used.
    bool OpenPaged(const Connection& connection, const std::string& table, const std::string& key,
                   bool alongside);
    // Opens own_ to CONNECTION's database where a second connection can read TABLE while CONNECTION
    // writes; false (and no own_) otherwise.
    bool OpenOwnConnection(const Connection& connection, const std::string& table);
    void ExecutePage();
    // Makes ready the COPY of TABLE's rows beside a connection of the reader's own; false when the rows
    // are to be read through the driver.
    bool OpenCopy(const Connection& connection, const std::string& table);
    // Gives up the COPY before its first row and reads through the driver on the reader's own connection.
    void SelectInstead();

    // Declared before the statement, which must end first.
    std::unique_ptr<Environment> environment_;
    std::unique_ptr<Connection> own_;
    std::unique_ptr<PostgresTableCopy> copy_;
    std::string table_;
    Statement statement_;
    bool paged_ = false;
    std::size_t columns_ = 0;
    std::int64_t lastRowId_ = 0;
    std::int64_t highestRowId_ = 0;
    std::int64_t rowsInPage_ = 0;
    bool onRow_ = false;
};

} // namespace qeltraq::odbc
