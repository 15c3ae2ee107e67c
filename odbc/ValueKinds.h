#pragma once
// The kinds of SQL data types, as values are read and written: text kinds as character data, the other
// kinds as numbers, and the text "NULL" of a non-text column as SQL NULL. Values are always bound as
// parameters, never spliced into a statement.

#include "odbc/PreparedStatement.h"

#include <cstdint>
#include <string_view>

namespace qeltraq::odbc {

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
Parameter ParameterFor(std::string_view text, std::int32_t sqlType);

} // namespace qeltraq::odbc
