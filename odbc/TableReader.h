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
//
// Every failure throws DatabaseError; the end of the rows is Fetch's false, never a failure.

#include "odbc/Connection.h"
#include "odbc/Environment.h"
#include "odbc/Statement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
    // The statement whose current row holds the values, columns 1 to COLUMNS.
    SQLHSTMT Get() const { return statement_.Get(); }
    // True when the rows are read in pages of row ids.
    bool Paged() const { return paged_; }
    // True when the rows are read on a connection of the reader's own, so that the caller's connection is
    // free for other work, on another thread, while they are read.
    bool OwnConnection() const { return own_ != nullptr; }

    static constexpr std::int64_t RowsPerPage = 10000;

  private:
    // Pages by KEY when it can; false when a page cannot be had, and the plain SELECT is used.
    bool OpenPaged(const Connection& connection, const std::string& table, const std::string& key,
                   bool alongside);
    // Opens own_ to CONNECTION's database where a second connection can read TABLE while CONNECTION
    // writes; false (and no own_) otherwise.
    bool OpenOwnConnection(const Connection& connection, const std::string& table);
    void ExecutePage();

    // Declared before the statement, which must end first.
    std::unique_ptr<Environment> environment_;
    std::unique_ptr<Connection> own_;
    Statement statement_;
    bool paged_ = false;
    std::size_t columns_ = 0;
    std::int64_t lastRowId_ = 0;
    std::int64_t highestRowId_ = 0;
    std::int64_t rowsInPage_ = 0;
    bool onRow_ = false;
};

} // namespace qeltraq::odbc
