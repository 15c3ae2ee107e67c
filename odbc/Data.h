#pragma once

#include "odbc/Diagnostic.h"

#include <sql.h>

#include <string>

namespace qeltraq::odbc {

// Reads column COLUMN of the current row as text, whatever its length: a value longer than one read is
// read in further parts rather than cut. ISNULL tells SQL NULL apart from an empty text. False with the
// diagnostic when the driver cannot deliver the value.
bool GetText(SQLHSTMT statement, SQLUSMALLINT column, std::string& value, bool& isNull, Diagnostic& diag);

// The same as GetText for the bytes of a binary column (read as SQL_C_BINARY, no terminator).
bool GetBytes(SQLHSTMT statement, SQLUSMALLINT column, std::string& value, bool& isNull, Diagnostic& diag);

} // namespace qeltraq::odbc
