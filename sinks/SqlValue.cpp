#include "sinks/SqlValue.h"

#include <cstring>
#include <string>

namespace qeltraq {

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

odbc::Parameter ParameterFor(std::string_view text, std::int32_t sqlType) {
    if (IsTextKind(sqlType)) {
        return {text, false, SQL_VARCHAR};
    }
    if (text == "NULL") {
        return {text, true, SQL_VARCHAR};
    }
    if (IsBinaryKind(sqlType)) {
        return {text, false, static_cast<SQLSMALLINT>(sqlType), true};
    }
    // Numbers are announced as their column's kind, so that a server that types its parameters accepts them.
    return {text, false, odbc::ParameterTypeFor(static_cast<SQLSMALLINT>(sqlType))};
}

void AppendQuoted(std::string& line, std::string_view value) {
    line += '"';
    for (char c : value) {
        if (c == '"') {
            line += '"';
        }
        line += c;
    }
    line += '"';
}

std::string_view WorkAreaText(const char* area, std::int32_t offset, std::int32_t length) {
    const char* start = area + offset;
    const void* zero = std::memchr(start, '\0', static_cast<std::size_t>(length));
    const std::size_t size = zero != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(zero) - start)
                                 : static_cast<std::size_t>(length);
    return {start, size};
}

} // namespace qeltraq
