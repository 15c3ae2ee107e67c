#pragma once

#include "odbc/Diagnostic.h"
#include "odbc/Handle.h"

#include <sql.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qeltraq::odbc {

// One statement handle. Must not outlive the connection it was allocated on: disconnecting frees it.
// Every call either succeeds or throws DatabaseError with the statement's diagnostics; the end of the rows
// is an answer of Fetch, never a failure.
class Statement {
  public:
    Statement() = default;
    explicit Statement(SQLHSTMT handle) : handle_(handle) {}
    explicit operator bool() const { return static_cast<bool>(handle_); }
    SQLHSTMT Get() const { return static_cast<SQLHSTMT>(handle_.Get()); }
    // Frees the handle now rather than at destruction.
    void Release() { handle_.Reset(); }

    // Asks for a static cursor before the statement runs. A driver that cannot give one keeps its own
    // cursor, which reads the same rows: its refusal is no failure.
    void RequestStaticCursor();
    // Runs a query directly.
    void ExecuteDirect(const std::string& sql);
    // Prepares SQL to be run by Execute, with the parameters bound by BindInt64.
    void Prepare(const std::string& sql);
    // Binds parameter NUMBER (1-based) to VALUE, read at each Execute; VALUE must outlive the statement.
    void BindInt64(SQLUSMALLINT number, const std::int64_t& value);
    // Runs the prepared statement, first closing the rows of an earlier run.
    void Execute();
    // Drops the rest of the current result set.
    void CloseCursor();
    // Moves to the next row: true on a row, false at the end of the rows.
    bool Fetch();
    // Column (1-based) of the current row as an unsigned 32-bit integer; 0 when NULL.
    std::uint32_t UnsignedValue(SQLUSMALLINT column);
    // Column (1-based) of the current row as a signed 64-bit integer; nothing when NULL.
    std::optional<std::int64_t> Int64Value(SQLUSMALLINT column);
    // The names of the result's columns, in order.
    std::vector<std::string> ColumnNames();
    // The rows the last UPDATE, INSERT or DELETE changed, as the driver counts them.
    std::int64_t RowsAffected() const;

  private:
    // Throws the statement's diagnostics unless RC is a success.
    void Check(SQLRETURN rc) const;

    Handle<SQL_HANDLE_STMT> handle_;
    // The length indicators of bound parameters; a deque keeps their addresses as it grows.
    std::deque<SQLLEN> indicators_;
};

} // namespace qeltraq::odbc
