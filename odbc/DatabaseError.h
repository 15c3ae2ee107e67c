#pragma once

#include "odbc/Diagnostic.h"

#include <sql.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qeltraq::odbc {

// A database failure, the one way the ODBC layer reports one: what() is the driver's text, every
// diagnostic record's message joined by line feeds, so that a caller can show it unchanged; the state and
// native code of the first record let a caller decide on the failure without reading its wording, and
// Records() keeps every record whole.
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const std::string& text) : std::runtime_error(text) {}
    DatabaseError(const std::string& text, Diagnostic first)
        : std::runtime_error(text), records_{std::move(first)} {}
    explicit DatabaseError(std::vector<Diagnostic> records)
        : std::runtime_error(JoinedMessages(records)), records_(std::move(records)) {}
    // Every record of the handle, in record order.
    static DatabaseError FromHandle(SQLSMALLINT handleType, SQLHANDLE handle) {
        return DatabaseError(ReadAllDiagnostics(handleType, handle));
    }

    const std::string& State() const { return First().State; }
    SQLINTEGER NativeError() const { return First().NativeError; }
    // Record 1, or an empty record when the driver gave none.
    const Diagnostic& First() const {
        static const Diagnostic none;
        return records_.empty() ? none : records_.front();
    }
    const std::vector<Diagnostic>& Records() const { return records_; }

  private:
    static std::string JoinedMessages(const std::vector<Diagnostic>& records) {
        std::string text;
        for (const Diagnostic& record : records) {
            text += (text.empty() ? "" : "\n") + record.Message;
        }
        return text;
    }

    std::vector<Diagnostic> records_;
};

} // namespace qeltraq::odbc
