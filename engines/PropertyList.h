#pragma once
// The property list that functions 1A, BL, BN and 1B write: the address ranges of a property or the BINs of
// its buildings, as the engine returns them in Work Area 2. Shared by Function1A and Function1B, which read
// the same entry layouts at different places of their Work Area 2.

#include "sinks/ListSink.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace qeltraq {

enum class PropertyListLayout {
    AddressList, // normal layout, 53-byte address range entries
    BinList,     // normal layout, 7-byte BINs, or 8 bytes with the MORV status
    ModeSwitch   // extended layout, 116-byte address range entries with the street name
};

// Where the list stands in a Work Area 2.
struct PropertyListArea {
    std::size_t CountOffset; // four decimal characters
    std::size_t FirstEntry;
    std::size_t EntrySize;
};

// The list's place in the 17750-byte Work Area 2 of functions 1A, BL and BN.
PropertyListArea PropertyListAreaOf(PropertyListLayout layout, bool morv);

// The columns of the list table: the record id, then the entry's fields.
std::vector<ListColumn> PropertyListColumns(PropertyListLayout layout, bool morv);

// The fields of one entry in column order after the record id, each its full width up to a first zero byte.
std::vector<std::string_view> PropertyListValues(PropertyListLayout layout, bool morv, const char* entry);

// The number of entries to write: the count the engine left in the area, never more than the entries that
// fit between the first entry and the end of the area (a larger count would read outside the buffer).
std::size_t PropertyListCount(const char* workArea2, std::size_t workArea2Size, const PropertyListArea& area);

} // namespace qeltraq
