#include "odbc/Data.h"

#include <sqlext.h>

#include <array>
#include <cstring>

namespace qeltraq::odbc {

bool GetText(SQLHSTMT statement, SQLUSMALLINT column, std::string& value, bool& isNull, Diagnostic& diag) {
    value.clear();
    isNull = false;
    // The first read guesses, into a buffer of its own (growing the string for it would first fill it with
    // zeros, on every value); when the driver tells the full length, the rest is read in one go.
    std::array<char, 1024> first;
    std::size_t partSize = first.size();
    for (bool firstPart = true;; firstPart = false) {
        const std::size_t offset = value.size();
        if (!firstPart) {
            value.resize(offset + partSize);
        }
        char* part = firstPart ? first.data() : value.data() + offset;
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, column, SQL_C_CHAR, part, static_cast<SQLLEN>(partSize), &indicator);
        if (rc == SQL_NO_DATA) {
            // Every part has been read already.
            value.resize(offset);
            return true;
        }
        if (rc != SQL_SUCCESS) {
            diag = ReadDiagnostic(SQL_HANDLE_STMT, statement);
        }
        if (!Succeeded(rc)) {
            value.resize(offset);
            return false;
        }
        if (indicator == SQL_NULL_DATA) {
            value.clear();
            isNull = true;
            return true;
        }
        const std::size_t room = partSize - 1;
        std::size_t got = room;
        bool whole = false;
        if (indicator == SQL_NO_TOTAL && rc == SQL_SUCCESS) {
            got = ::strnlen(part, room);
            whole = true;
        } else if (indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) <= room) {
            got = static_cast<std::size_t>(indicator);
            whole = true;
        }
        // Cut at the buffer's end unless whole: keep what came and read on.
        if (firstPart) {
            value.assign(part, got);
        } else {
            value.resize(offset + got);
        }
        if (whole) {
            return true;
        }
        partSize = indicator == SQL_NO_TOTAL ? partSize * 2 : static_cast<std::size_t>(indicator) - room + 1;
    }
}

bool GetBytes(SQLHSTMT statement, SQLUSMALLINT column, std::string& value, bool& isNull, Diagnostic& diag) {
    value.clear();
    isNull = false;
    std::size_t partSize = 1024;
    for (;;) {
        const std::size_t offset = value.size();
        value.resize(offset + partSize);
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_BINARY, value.data() + offset,
                                        static_cast<SQLLEN>(partSize), &indicator);
        if (rc == SQL_NO_DATA) {
            value.resize(offset);
            return true;
        }
        if (rc != SQL_SUCCESS) {
            diag = ReadDiagnostic(SQL_HANDLE_STMT, statement);
        }
        if (!Succeeded(rc)) {
            value.resize(offset);
            return false;
        }
        if (indicator == SQL_NULL_DATA) {
            value.clear();
            isNull = true;
            return true;
        }
        if (indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) <= partSize) {
            // Everything came.
            value.resize(offset + static_cast<std::size_t>(indicator));
            return true;
        }
        if (rc == SQL_SUCCESS) {
            // No total given and nothing cut: the part is full.
            return true;
        }
        // Cut at the buffer's end: keep the whole part and read on.
        partSize = indicator == SQL_NO_TOTAL ? partSize * 2 : static_cast<std::size_t>(indicator) - partSize;
    }
}

} // namespace qeltraq::odbc
