#include "odbc/FetchValue.h"

#include "odbc/Data.h"
#include "odbc/ValueKinds.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>

namespace qeltraq::odbc {

namespace {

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

// TEXT, whole, as a signed 64-bit integer: an optional sign and decimal digits, nothing else.
bool ParseInteger(std::string_view text, std::int64_t& value) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && at == end && !text.empty();
}

// TEXT, whole, as a double: a decimal or exponent form, or inf, infinity or nan in any case; out of range
// counts as no number.
bool ParseDouble(std::string_view text, double& value) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && at == end && !text.empty();
}

// True when NUMBER is the value that TEXT, a rendering of it with at least 15 significant digits, stands
// for: SQLite writes a REAL with 15 significant digits, so its text of 0.1 + 0.2 reads "0.3".
bool Agrees(double number, double fromText) {
    if (std::isnan(number) || std::isnan(fromText)) {
        return std::isnan(number) && std::isnan(fromText);
    }
    if (number == fromText) {
        return true;
    }
    if (std::isinf(number) || std::isinf(fromText)) {
        return false;
    }
    return std::fabs(number - fromText) <= std::fabs(fromText) * 1e-14;
}

// A value of an integer kind, written as the 64-bit value its text holds: every driver gives an integer's
// text exactly. A text that is no 64-bit integer (SQLite keeps 'abc', '12abc' and 1e30 as they are in an
// INTEGER column) is the value itself and stays as it came.
void IntegerValue(std::string& text) {
    std::int64_t value = 0;
    if (ParseInteger(text, value)) {
        char number[32];
        const std::to_chars_result written = std::to_chars(number, number + sizeof number, value);
        text.assign(number, written.ptr);
    }
}

// A value of a floating kind. The driver's text first: it is the value itself when it is no number
// (SQLite's loose typing), and the only read that some drivers allow (psqlODBC answers a second read with
// SQL_NO_DATA). When it is a number and the value comes from a statement, the column is read again as a
// double where the driver allows that, for a driver whose text is shorter than its double; the double is
// taken when it agrees with the text. (The SQLite3 driver allows the second read but gains nothing from
// it: it makes its double from its own text, which has 15 significant digits.)
void FloatingValue(std::string& text, SQLHSTMT statement, SQLUSMALLINT column) {
    double fromText = 0;
    if (!ParseDouble(text, fromText)) {
        return;
    }
    double value = fromText;
    if (statement != SQL_NULL_HSTMT) {
        double driver = 0;
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_DOUBLE, &driver, 0, &indicator);
        if (rc == SQL_SUCCESS && indicator != SQL_NULL_DATA && Agrees(driver, fromText)) {
            value = driver;
        }
    }
    text = FloatText(value);
}

// A value of a binary kind: its bytes, each as two lower-case hexadecimal digits (the ODBC text of binary
// data; not every driver gives it: SQLite's writes X'..').
void BinaryValue(std::string& text) {
    thread_local std::string bytes;
    bytes.swap(text);
    constexpr const char* digits = "0123456789abcdef";
    text.clear();
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
}

// The rules of ValueFromText; STATEMENT, when there is one, is asked again for a floating value.
void MakeValue(std::int32_t sqlType, std::string& text, bool isNull, SQLHSTMT statement,
               SQLUSMALLINT column) {
    if (IsTextKind(sqlType)) {
        // The whole value, however long; NULL reads as the empty text.
        if (isNull) {
            text.clear();
        } else {
            Trim(text);
        }
        return;
    }
    if (isNull) {
        text = "NULL";
        return;
    }
    if (IsBinaryKind(sqlType)) {
        BinaryValue(text);
        return;
    }
    Trim(text);
    if (IsIntegerKind(sqlType)) {
        IntegerValue(text);
    } else if (IsFloatingKind(sqlType)) {
        FloatingValue(text, statement, column);
    }
    // Exact numbers, dates, times and every other kind: the driver's text.
}

} // namespace

std::string FloatText(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    // Six decimals as printf's "%f" writes them (to_chars with a precision is that form, without the
    // cost of printf's machinery on every value).
    char number[400];
    const auto fixed = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 6);
    double back = 0;
    if (fixed.ec == std::errc{} && ParseDouble(std::string_view(number, fixed.ptr), back) && back == value &&
        std::signbit(back) == std::signbit(value)) {
        return std::string(number, fixed.ptr);
    }
    const auto [end, error] = std::to_chars(number, number + sizeof number, value);
    return error == std::errc{} ? std::string(number, end) : std::string("nan");
}

void ValueFromText(std::int32_t sqlType, std::string& text, bool isNull) {
    MakeValue(sqlType, text, isNull, SQL_NULL_HSTMT, 0);
}

void FetchValue(SQLHSTMT statement, SQLUSMALLINT column, std::int32_t sqlType, std::string& text) {
    bool isNull = false;
    if (IsBinaryKind(sqlType)) {
        GetBytes(statement, column, text, isNull);
    } else {
        GetText(statement, column, text, isNull);
    }
    MakeValue(sqlType, text, isNull, statement, column);
}

} // namespace qeltraq::odbc
