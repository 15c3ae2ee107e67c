#pragma once
// Reads a column of the fetched row as text, by the column's SQL type.

#include "odbc/Odbc.h"

#include <cstdint>
#include <string>

namespace qeltraq {

// The text of one column (1-based) of the current row: text kinds whole and unchanged (NULL gives the
// empty string), decimal kinds as "%f", integer kinds as 64-bit decimal, NULL numbers and every other kind
// as "NULL"; then surrounding white space removed.
// `text` keeps its capacity from row to row, so reading a row costs no allocation.
void FetchValue(SQLHSTMT statement, SQLUSMALLINT column, std::int32_t sqlType, std::string& text);

} // namespace qeltraq
