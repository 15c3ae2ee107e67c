#include "odbc/Data.h"

#include "odbc/DatabaseError.h"

#include <sqlext.h>

#include <array>
#include <cstring>

namespace qeltraq::odbc {

namespace {

// Reads the whole value of COLUMN as C_TYPE, in parts: TERMINATOR is the room the driver keeps at the end
// of each part (1 for the NUL of character data, 0 for binary data). The first part goes into a buffer of
// its own (growing the string for it would first fill it with zeros, on every value); when the driver tells
// the full length, the rest is read in one go.
void ReadInParts(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, std::size_t terminator,
                 std::string& value, bool& isNull) {
    value.clear();
    isNull = false;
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
            SQLGetData(statement, column, cType, part, static_cast<SQLLEN>(partSize), &indicator);
        if (rc == SQL_NO_DATA) {
            // Every part has been read already.
            value.resize(offset);
            return;
        }
        if (!Succeeded(rc)) {
            value.resize(offset);
            throw DatabaseError::FromHandle(SQL_HANDLE_STMT, statement);
        }
        if (indicator == SQL_NULL_DATA) {
            value.clear();
            isNull = true;
            return;
        }
        const std::size_t room = partSize - terminator;
        std::size_t got = room;
        bool whole = false;
        if (indicator == SQL_NO_TOTAL && rc == SQL_SUCCESS) {
            // No total given and nothing cut: character data ends at its NUL, binary data fills the part.
            got = terminator != 0 ? ::strnlen(part, room) : room;
            whole = true;
        } else if (indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) <= room) {
            got = static_cast<std::size_t>(indicator);
            whole = true;
        }
        // Cut at the part's end unless whole: keep what came and read on.
        if (firstPart) {
            value.assign(part, got);
        } else {
            value.resize(offset + got);
        }
        if (whole) {
            return;
        }
        partSize = indicator == SQL_NO_TOTAL ? partSize * 2
                                             : static_cast<std::size_t>(indicator) - room + terminator;
    }
}

} // namespace

void GetText(SQLHSTMT statement, SQLUSMALLINT column, std::string& value, bool& isNull) {
    ReadInParts(statement, column, SQL_C_CHAR, 1, value, isNull);
}

void GetBytes(SQLHSTMT statement, SQLUSMALLINT column, std::string& value, bool& isNull) {
    ReadInParts(statement, column, SQL_C_BINARY, 0, value, isNull);
}

} // namespace qeltraq::odbc
