#pragma once

#include "odbc/Diagnostic.h"
#include "odbc/Handle.h"

#include <sql.h>

#include <cstdint>
#include <string>

namespace qeltraq::odbc {

// One statement handle. Must not outlive the connection it was allocated on: disconnecting frees it.
class Statement {
  public:
    Statement() = default;
    explicit Statement(SQLHSTMT handle) : handle_(handle) {}
    explicit operator bool() const { return static_cast<bool>(handle_); }
    SQLHSTMT Get() const { return static_cast<SQLHSTMT>(handle_.Get()); }
    // Frees the handle now rather than at destruction.
    void Release() { handle_.Reset(); }

    // Asks for a static cursor before the statement runs; a driver that cannot give one keeps its own.
    void RequestStaticCursor();
    // Runs a query directly; false with record 1 of the statement's diagnostics.
    bool ExecuteDirect(const std::string& sql, Diagnostic& diag);
    // Moves to the next row; false at the end of the rows or on a failure (then with the diagnostic).
    bool Fetch(Diagnostic& diag);
    // Column (1-based) of the current row as an unsigned 32-bit integer; 0 when it cannot be read.
    std::uint32_t UnsignedValue(SQLUSMALLINT column);

  private:
    Handle<SQL_HANDLE_STMT> handle_;
};

} // namespace qeltraq::odbc
