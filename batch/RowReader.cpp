/*
 * Turns each column of a fetched row into trimmed text. FetchValue picks the fetch by the column's
 * SQL type. FetchText gathers a character value through the reader's one reusable buffer. Trim
 * then strips white space from both ends of every result, number text and "NULL" included.
 */
#include "batch/RowReader.h"

#include "batch/SqlValue.h"

#include <cinttypes>
#include <cstdio>

namespace qeltraq {

namespace {

// Strips the end first, so an empty or all-white string, which has no last non-space character, is
// simply cleared. For example, "  ab \n" becomes "  ab", then "ab".
void Trim(std::string& text) {
    constexpr const char* space = " \t\n\v\f\r";
    const std::size_t last = text.find_last_not_of(space);
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(space));
}

} // namespace

void RowReader::FetchText(SQLHSTMT statement, SQLUSMALLINT column, std::string& text) {
    // A long value arrives in pieces: each call fills the buffer (less its terminator) until the last piece.
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, buffer_.data(),
                                        static_cast<SQLLEN>(buffer_.size()), &indicator);
        // A NULL value leaves the text empty, since FetchValue cleared it; a failed call keeps
        // whatever pieces came before it.
        if (!odbc::Succeeded(rc) || indicator == SQL_NULL_DATA) {
            return;
        }
        // One byte holds the terminator, so each piece is at most 4095 characters. A
        // 10000-character value arrives as 4095, 4095 and a final 1810 once the driver stops
        // reporting truncation.
        const std::size_t room = buffer_.size() - 1;
        const bool partial = rc == SQL_SUCCESS_WITH_INFO &&
                             (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room);
        const std::size_t piece = partial ? room : static_cast<std::size_t>(indicator);
        text.append(buffer_.data(), piece);
        if (!partial) {
            return;
        }
    }
}

void RowReader::FetchValue(SQLHSTMT statement, SQLUSMALLINT column, std::int32_t sqlType, std::string& text) {
    text.clear();
    if (IsTextKind(sqlType)) {
        FetchText(statement, column, text);
    } else if (IsDecimalKind(sqlType) || IsIntegerKind(sqlType)) {
        char number[512];
        SQLLEN indicator = 0;
        SQLRETURN rc;
        if (IsDecimalKind(sqlType)) {
            double value = 0;
            rc = SQLGetData(statement, column, SQL_C_DOUBLE, &value, 0, &indicator);
            // "%f" keeps six decimals, so 3.5 becomes "3.500000". The 512-byte buffer holds even
            // the widest double written this way.
            std::snprintf(number, sizeof number, "%f", value);
        } else {
            std::int64_t value = 0;
            rc = SQLGetData(statement, column, SQL_C_SBIGINT, &value, 0, &indicator);
            std::snprintf(number, sizeof number, "%" PRId64, value);
        }
        text = (odbc::Succeeded(rc) && indicator != SQL_NULL_DATA) ? number : "NULL";
    } else {
        text = "NULL";
    }
    Trim(text);
}

} // namespace qeltraq
