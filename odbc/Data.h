#pragma once

#include "odbc/Diagnostic.h"

#include <sql.h>

#include <string>

namespace qeltraq::odbc {

// Reads column COLUMN of the current row as text, whatever its length: a value longer than one read is
// read in further parts rather than cut. ISNULL tells SQL NULL apart from an empty text. Throws
// DatabaseError when the driver cannot deliver the value.
void GetText(SQLHSTMT statement, SQLUSMALLINT column, std::string& value, bool& isNull);

// The same as GetText for the bytes of a binary column (read as SQL_C_BINARY, no terminator).
void GetBytes(SQLHSTMT statement, SQLUSMALLINT column, std::string& value, bool& isNull);

} // namespace qeltraq::odbc
