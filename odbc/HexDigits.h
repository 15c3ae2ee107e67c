#pragma once
// Bytes spelled as hexadecimal digits, two a byte: bytea's text form, COPY's escapes, a binary parameter
// given as text, a job file's {"hex": "..."} value.

#include <string>
#include <string_view>

namespace qeltraq::odbc {

// The value of a hexadecimal digit in either case; -1 for any other character.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// TEXT as hexadecimal digits, two per byte, into BYTES; false when it is not.
inline bool DecodeHex(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

} // namespace qeltraq::odbc
