#pragma once
// How a value read from the input table goes back into a table: text kinds as character data, the other
// kinds as numbers, and the text "NULL" of a non-text column as SQL NULL. Values are always bound as
// parameters, never spliced into the statement.

#include "odbc/Odbc.h"

#include <cstdint>
#include <string_view>

namespace qeltraq {

// The character kinds: CHAR, VARCHAR, LONGVARCHAR and their wide forms.
bool IsTextKind(std::int32_t sqlType);
// The floating kinds: FLOAT, REAL, DOUBLE.
bool IsFloatingKind(std::int32_t sqlType);
// The kinds read as an integer: INTEGER, SMALLINT, BIGINT, TINYINT.
bool IsIntegerKind(std::int32_t sqlType);
// The binary kinds, read as their bytes in hexadecimal: BINARY, VARBINARY, LONGVARBINARY.
bool IsBinaryKind(std::int32_t sqlType);

// The parameter that stores `text`, read from a column of type `sqlType`: text kinds as character data,
// the text "NULL" of any other kind as SQL NULL, binary kinds as the bytes their hexadecimal text stands
// for, numbers, dates and times announced as their own kind, everything else as character data.
odbc::Parameter ParameterFor(std::string_view text, std::int32_t sqlType);

// A field of a text line: enclosed in double quotes, a double quote inside doubled.
void AppendQuoted(std::string& line, std::string_view value);

// The bytes of a work-area field, up to the first zero byte if any.
std::string_view WorkAreaText(const char* area, std::int32_t offset, std::int32_t length);

} // namespace qeltraq
