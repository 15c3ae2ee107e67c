#pragma once
// An error text file read back for a re-run of its rejects: comma-separated records, fields in double quotes
// with a double quote inside doubled (as the run writes them), a quoted field may hold line feeds. Each
// record keeps its bytes as they stand, so a record that is not re-run goes back into the file unchanged.

#include <cstddef>
#include <string>
#include <vector>

namespace qeltraq {

struct ErrorFileRecord {
    std::string Raw;                 // the record's bytes, its line feed included when it had one
    std::vector<std::string> Fields; // the values, unquoted
    std::size_t Line = 0;            // the 1-based line the record starts on
};

// Reads every record of the file. False with a one-line problem when the file cannot be read or a record is
// not comma-separated fields (a quote left open, text after a closing quote).
bool ReadErrorFile(const std::string& path, std::vector<ErrorFileRecord>& records, std::string& problem);

} // namespace qeltraq
