/*
 * Turns one column of the fetched row into text, choosing the ODBC read by the column's SQL kind,
 * and passes every result through Trim.
 */
#include "batch/FetchValue.h"

#include "sinks/SqlValue.h"

#include <cinttypes>
#include <cstdio>

namespace qeltraq {

namespace {

void Trim(std::string& text) {
    constexpr const char* space = " \t\n\v\f\r";
    // Text made only of white space leaves npos here and is cleared; otherwise the tail is cut
    // first, so the search for the first non-space always finds one.
    const std::size_t last = text.find_last_not_of(space);
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(space));
}

} // namespace

void FetchValue(SQLHSTMT statement, SQLUSMALLINT column, std::int32_t sqlType, std::string& text) {
    text.clear();
    if (IsTextKind(sqlType)) {
        // The whole value, however long; NULL reads as the empty text, and a failed read keeps what came.
        bool isNull = false;
        odbc::Diagnostic ignored;
        odbc::GetText(statement, column, text, isNull, ignored);
    } else if (IsDecimalKind(sqlType) || IsIntegerKind(sqlType)) {
        char number[512];
        SQLLEN indicator = 0;
        SQLRETURN rc;
        if (IsDecimalKind(sqlType)) {
            double value = 0;
            rc = SQLGetData(statement, column, SQL_C_DOUBLE, &value, 0, &indicator);
            // "%f" always writes six decimals, so 2.5 reads as "2.500000".
            std::snprintf(number, sizeof number, "%f", value);
        } else {
            std::int64_t value = 0;
            rc = SQLGetData(statement, column, SQL_C_SBIGINT, &value, 0, &indicator);
            std::snprintf(number, sizeof number, "%" PRId64, value);
        }
        // A failed read and a NULL indicator both give the literal text "NULL" rather than an
        // empty string.
        text = (odbc::Succeeded(rc) && indicator != SQL_NULL_DATA) ? number : "NULL";
    } else {
        text = "NULL";
    }
    Trim(text);
}

} // namespace qeltraq
