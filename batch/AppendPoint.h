#pragma once
// Where a resumed run takes up the tables and files of a stopped one. The stopped run's last recorded
// progress covers its first RowsDone rows: every record of those rows is kept, and anything written after
// them (a group committed without its progress, the lines of a row half written) goes before new rows
// are added, so that the resumed tables and files end as one uninterrupted run would leave them.

#include <cstdint>
#include <map>
#include <string>

namespace qeltraq {

struct AppendPoint {
    // Records with a larger record id are left over from the stopped run and are removed.
    std::uint32_t RowsDone = 0;
    // Text files: the length in bytes that the recorded progress covers, by path; the rest is cut off.
    std::map<std::string, std::uint64_t> FileLengths;
};

} // namespace qeltraq
