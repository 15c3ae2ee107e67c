#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace qeltraq::odbc {

// A call succeeded when the driver answered success, with or without information.
bool Succeeded(SQLRETURN rc);

// One diagnostic record of a handle: the 5-character state, the driver's native code and its text.
struct Diagnostic {
    std::string State;
    SQLINTEGER NativeError = 0;
    std::string Message;
};

// Record 1 of the handle; all fields empty when the handle has no record.
Diagnostic ReadDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle);

// Every record of the handle, in record order.
std::vector<Diagnostic> ReadAllDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// The message of every record of the handle, in record order, joined by "\n".
std::string ReadAllMessages(SQLSMALLINT handleType, SQLHANDLE handle);

// The two lines of a database failure report: "SQLState:" + state and "Error:" + message, each ended
// by a line feed in the line-feed form.
std::string StateLine(const Diagnostic& diag, bool lineFeed);
std::string ErrorLine(const Diagnostic& diag, bool lineFeed);

} // namespace qeltraq::odbc
