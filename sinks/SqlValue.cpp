/*
 * Formats values for text-file lines and reads zero-terminated fields out of fixed-width work
 * areas.
 */
#include "sinks/SqlValue.h"

#include <cstring>
#include <string>

namespace qeltraq {

void AppendQuoted(std::string& line, std::string_view value) {
    line += '"';
    for (char c : value) {
        if (c == '"') {
            line += '"';
        }
        line += c;
    }
    line += '"';
}

std::string_view WorkAreaText(const char* area, std::int32_t offset, std::int32_t length) {
    const char* start = area + offset;
    // memchr looks at no more than length bytes. For example, "AB\0\0" with length 4 gives "AB",
    // and a field with no zero byte keeps all its bytes.
    const void* zero = std::memchr(start, '\0', static_cast<std::size_t>(length));
    const std::size_t size = zero != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(zero) - start)
                                 : static_cast<std::size_t>(length);
    return {start, size};
}

} // namespace qeltraq
