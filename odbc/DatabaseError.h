#pragma once

#include "odbc/Diagnostic.h"

#include <sql.h>

#include <stdexcept>
#include <string>

namespace qeltraq::odbc {

// A database failure: what() is the driver's text, every diagnostic record's message joined by line feeds,
// so that a caller can show it unchanged; the state and native code of the first record let a caller decide
// on the failure without reading its wording.
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const std::string& text) : std::runtime_error(text) {}
    DatabaseError(const std::string& text, Diagnostic first)
        : std::runtime_error(text), first_(std::move(first)) {}
    // Every record of the handle, and record 1 for the state and native code.
    static DatabaseError FromHandle(SQLSMALLINT handleType, SQLHANDLE handle) {
        return DatabaseError(ReadAllMessages(handleType, handle), ReadDiagnostic(handleType, handle));
    }

    const std::string& State() const { return first_.State; }
    SQLINTEGER NativeError() const { return first_.NativeError; }
    const Diagnostic& First() const { return first_; }

  private:
    Diagnostic first_;
};

} // namespace qeltraq::odbc
