#pragma once
// Numbers typed into the pages' text boxes are read the way the C library's atoi reads them: leading white
// space, an optional sign, then digits; text that does not start with a number reads as 0. Users of saved
// jobs rely on "12abc" meaning 12, so the boxes keep that reading rather than refusing such text.

#include <cstdint>
#include <string_view>

namespace qeltraq::wizard {

// The number at the start of TEXT, limited to the range of a 32-bit integer.
std::int32_t LeadingNumber(std::string_view text);

} // namespace qeltraq::wizard
