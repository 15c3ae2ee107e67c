#pragma once

#include "odbc/Handle.h"

#include <sql.h>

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

  private:
    Handle<SQL_HANDLE_STMT> handle_;
};

} // namespace qeltraq::odbc
