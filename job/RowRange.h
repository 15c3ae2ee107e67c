#pragma once
// The rows of the input table that one run answers, by their place in the whole table (0-based, in the
// order the table is read). A row's record id is its place plus one whatever the range, so that the runs
// of several ranges together give the rows and the record ids of one run over the whole table.

#include <cstdint>
#include <limits>

namespace qeltraq {

struct RowRange {
    std::uint64_t First = 0;
    // One past the last row; the end of the table by default.
    std::uint64_t End = std::numeric_limits<std::uint64_t>::max();

    bool Whole() const { return First == 0 && End == std::numeric_limits<std::uint64_t>::max(); }
    bool Holds(std::uint64_t place) const { return place >= First && place < End; }
};

} // namespace qeltraq
