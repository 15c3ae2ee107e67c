/*
 * Converts house numbers between typed text, the eleven-digit sort form and the structured
 * HouseNumber. Both parsers write into out only when they accept, apart from the final zero check
 * of ParseSort.
 */
#include "HouseNumber.h"

#include "NameNormaliser.h"

namespace qelgeo {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// For example, "123 a" gives Number 123 and Suffix 1.
bool HouseNumber::ParseDisplay(std::string_view text, HouseNumber& out) {
    text = Trimmed(text);
    std::size_t i = 0;
    int number = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // A seventh digit is rejected before it is read, which keeps the number within six digits.
        if (i >= 6) {
            return false;
        }
        number = number * 10 + (text[i] - '0');
        ++i;
    }
    // Text with no leading digit, or a number of all zeros such as "000", is rejected.
    if (i == 0 || number == 0) {
        return false;
    }
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    int suffix = 0;
    if (i < text.size()) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        // The suffix must be one letter and the last character, so "12AB" and "12-A" both fail.
        if (c < 'A' || c > 'Z' || i + 1 != text.size()) {
            return false;
        }
        suffix = c - 'A' + 1;
    }
    out.Number = number;
    out.Suffix = suffix;
    return true;
}

bool HouseNumber::ParseSort(std::string_view text, HouseNumber& out) {
    text = Trimmed(text);
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    auto value = [&](std::size_t from, std::size_t count) {
        int v = 0;
        for (std::size_t k = from; k < from + count; ++k) {
            v = v * 10 + (text[k] - '0');
        }
        return v;
    };
    if (text.size() <= 6) { // a bare number is taken as it stands
        out.Number = value(0, text.size());
        out.Suffix = 0;
    } else if (text.size() == 11) {
        out.Number = value(0, 6);
        out.Suffix = value(9, 2);
        if (value(6, 3) != 0 || out.Suffix > 26) {
            return false;
        }
    } else {
        return false;
    }
    return out.Number > 0;
}

std::string HouseNumber::Display() const {
    std::string s = std::to_string(Number);
    if (Suffix > 0) {
        s += static_cast<char>('A' + Suffix - 1);
    }
    return s;
}

// A number wider than six digits keeps its low six. Digits 6 to 8 stay '0' from the initial
// string, so 123A gives "00012300001".
std::string HouseNumber::Sort() const {
    std::string s(11, '0');
    int n = Number;
    for (int i = 5; i >= 0; --i) {
        s[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    s[9] = static_cast<char>('0' + Suffix / 10);
    s[10] = static_cast<char>('0' + Suffix % 10);
    return s;
}

} // namespace qelgeo
