#pragma once
// Reads a column of the fetched row as text, by the column's SQL type; the same rules make the value of a
// text that came another way (PostgreSQL's COPY), so that a value reads the same whichever way it came.

#include <sql.h>

#include <cstdint>
#include <string>

namespace qeltraq::odbc {

// The text of one column (1-based) of the current row, then surrounding white space removed:
// - text kinds: the whole value, bytes unchanged; NULL gives the empty text;
// - integer kinds: the value as a signed 64-bit decimal;
// - exact numeric kinds (DECIMAL, NUMERIC): the driver's exact text;
// - floating kinds: FloatText of the value;
// - binary kinds (BINARY, VARBINARY, LONGVARBINARY): the bytes as lower-case hexadecimal, two digits each;
// - every other kind (dates, times, timestamps, GUID, bit, ...): the driver's text of the value;
// - a value that a numeric kind cannot hold (SQLite keeps 'abc' or 1e30 in an INTEGER column): the driver's
//   text of it, unchanged;
// - NULL in any kind but the text kinds: the text "NULL".
// A value the driver cannot deliver throws DatabaseError: a row is read whole or not at all.
// `text` keeps its capacity from row to row, so reading a row costs no allocation.
void FetchValue(SQLHSTMT statement, SQLUSMALLINT column, std::int32_t sqlType, std::string& text);

// The value FetchValue gives of a column of type SQLTYPE whose driver gave TEXT (ignored when ISNULL), made
// from TEXT in place: for a binary kind TEXT holds the value's bytes. A floating value is the value of its
// text alone (FetchValue may also ask the driver for its double).
void ValueFromText(std::int32_t sqlType, std::string& text, bool isNull);

// A floating value as text: printf "%f" (six decimals) when that reads back as the same double, else the
// shortest text that does (2.5 gives "2.500000", 1e-10 gives "1e-10", 0.1 + 0.2 gives
// "0.30000000000000004"). Infinities read "inf" and "-inf", a NaN "nan".
std::string FloatText(double value);

} // namespace qeltraq::odbc
