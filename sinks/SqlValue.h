#pragma once
// How values are written into the lines of text files.

#include <cstdint>
#include <string>
#include <string_view>

namespace qeltraq {

// A field of a text line: enclosed in double quotes, a double quote inside doubled.
void AppendQuoted(std::string& line, std::string_view value);

// The bytes of a work-area field, up to the first zero byte if any.
std::string_view WorkAreaText(const char* area, std::int32_t offset, std::int32_t length);

} // namespace qeltraq
