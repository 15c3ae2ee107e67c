/*
 * Cleans fixed-width input text. Normalise copies into the object's 64-character buffer,
 * upper-cased with blank runs collapsed. Trimmed returns a view without surrounding blanks or
 * NULs, without copying.
 */
#include "NameNormaliser.h"

namespace qelgeo {

std::string_view NameNormaliser::Normalise(std::string_view raw) {
    std::size_t n = 0;
    bool pendingBlank = false;
    for (const char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\0') {
            // Tabs and NULs count as blanks. A blank is emitted only before a following character,
            // so "  main   st " becomes "MAIN ST".
            pendingBlank = n > 0;
            continue;
        }
        if (pendingBlank && n < Capacity) {
            buffer_[n++] = ' ';
        }
        pendingBlank = false;
        // Characters beyond Capacity are dropped silently.
        if (n < Capacity) {
            buffer_[n++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
        }
    }
    return {buffer_, n};
}

std::string_view Trimmed(std::string_view field) {
    std::size_t begin = 0;
    std::size_t end = field.size();
    while (begin < end && (field[begin] == ' ' || field[begin] == '\0')) {
        ++begin;
    }
    while (end > begin && (field[end - 1] == ' ' || field[end - 1] == '\0')) {
        --end;
    }
    return field.substr(begin, end - begin);
}

} // namespace qelgeo
