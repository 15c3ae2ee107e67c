#include "odbc/Secrets.h"

#include <cctype>

namespace qeltraq::odbc {

namespace {

constexpr const char* Hidden = "***";

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool IsSecretKey(const std::string& key) {
    const std::string lower = Lower(key);
    return lower == "pwd" || lower == "passwd" || lower.ends_with("password");
}

// Where a value that begins at AT ends (one past its last character).
std::size_t ValueEnd(const std::string& text, std::size_t at, bool libpq, bool inBraces) {
    if (at >= text.size()) {
        return at;
    }
    const char open = text[at];
    if (open == '{') {
        // An ODBC value in braces; "}}" inside stands for one brace.
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] == '}') {
                if (i + 1 < text.size() && text[i + 1] == '}') {
                    ++i;
                    continue;
                }
                return i + 1;
            }
        }
        return text.size();
    }
    if (open == '\'' || open == '"') {
        // libpq's quotes, with a backslash before a quote or a backslash inside.
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == open) {
                return i + 1;
            }
        }
        return text.size();
    }
    std::size_t i = at;
    while (i < text.size() && text[i] != ';' && !(inBraces && text[i] == '}') &&
           !(libpq && IsSpace(text[i]))) {
        ++i;
    }
    return i;
}

// After "scheme://": "user:secret@host" becomes "user:***@host".
std::size_t MaskUriUser(const std::string& text, std::size_t at, std::string& masked) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '/' && text[end] != '?' && text[end] != '#' &&
           !IsSpace(text[end])) {
        ++end;
    }
    const std::size_t atSign = text.rfind('@', end == 0 ? 0 : end - 1);
    if (atSign == std::string::npos || atSign < at || atSign >= end) {
        return at;
    }
    const std::size_t colon = text.find(':', at);
    if (colon == std::string::npos || colon > atSign) {
        return at;
    }
    masked += text.substr(at, colon + 1 - at) + Hidden;
    return atSign;
}

} // namespace

std::string MaskSecrets(const std::string& text) {
    const bool libpqText = Lower(text.substr(0, 3)) == "pg:" || text.find(';') == std::string::npos;
    std::string masked;
    masked.reserve(text.size());
    int depth = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (text.compare(i, 3, "://") == 0) {
            masked += "://";
            i = MaskUriUser(text, i + 3, masked);
            continue;
        }
        if (!IsNameChar(c) || (i > 0 && IsNameChar(text[i - 1]))) {
            depth += c == '{' ? 1 : (c == '}' && depth > 0 ? -1 : 0);
            masked += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsNameChar(text[end])) {
            ++end;
        }
        std::size_t equals = end;
        while (equals < text.size() && IsSpace(text[equals])) {
            ++equals;
        }
        if (equals >= text.size() || text[equals] != '=' || !IsSecretKey(text.substr(i, end - i))) {
            masked += text.substr(i, end - i);
            i = end;
            continue;
        }
        std::size_t value = equals + 1;
        while (value < text.size() && IsSpace(text[value]) && text[value] != '\n') {
            ++value;
        }
        masked += text.substr(i, value - i) + Hidden;
        i = ValueEnd(text, value, libpqText || depth > 0, depth > 0);
    }
    return masked;
}

} // namespace qeltraq::odbc
