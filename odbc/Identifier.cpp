/*
 * Builds a quoted identifier by doubling each double quote: a"b gives "a""b", and the reserve
 * counts only the two outer quotes.
 */
#include "odbc/Identifier.h"

namespace qeltraq::odbc {

std::string QuoteIdentifier(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    for (const char c : name) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace qeltraq::odbc
