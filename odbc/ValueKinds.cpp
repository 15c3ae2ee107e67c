/*
 * Sorts ODBC type codes into text, floating, integer and binary kinds, and chooses how a value's
 * text is bound: text kinds as character data, binary kinds under their own type with the last
 * flag set, other kinds under the type ParameterTypeFor gives.
 */
#include "odbc/ValueKinds.h"

namespace qeltraq::odbc {

bool IsTextKind(std::int32_t sqlType) {
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

bool IsFloatingKind(std::int32_t sqlType) {
    switch (sqlType) {
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return true;
    default:
        return false;
    }
}

bool IsIntegerKind(std::int32_t sqlType) {
    switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_BIGINT:
    case SQL_TINYINT:
        return true;
    default:
        return false;
    }
}

bool IsBinaryKind(std::int32_t sqlType) {
    return sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY;
}

Parameter ParameterFor(std::string_view text, std::int32_t sqlType) {
    if (IsTextKind(sqlType)) {
        return {text, false, SQL_VARCHAR};
    }
    // Checked only after the text kinds, so a text column stores the word NULL as text; for other
    // kinds only this exact upper-case spelling becomes SQL NULL.
    if (text == "NULL") {
        return {text, true, SQL_VARCHAR};
    }
    if (IsBinaryKind(sqlType)) {
        return {text, false, static_cast<SQLSMALLINT>(sqlType), true};
    }
    // Numbers are announced as their column's kind, so that a server that types its parameters accepts them.
    return {text, false, ParameterTypeFor(static_cast<SQLSMALLINT>(sqlType))};
}

} // namespace qeltraq::odbc
