#pragma once
// The records of the output and error text files as lines, made in one place: a run writes them, and a
// re-run of the rejects appends output lines and rewrites error lines that must match the run's byte for
// byte.

#include "batch/Function.h"
#include "config/OutputField.h"

#include <cstdint>
#include <string>

namespace qeltraq {

// The output record: the record id, then the selected fields in order; every field quoted, no line feed.
void MakeOutputLine(std::string& line, const Function& function, const OutputFieldList& fields,
                    const Row& row, std::uint32_t recordId);

// The error record: the return and reason codes (both pairs for the two-code function), the record id, then
// every value of the row; every field quoted, no line feed.
void MakeErrorLine(std::string& line, const Function& function, const Row& row, std::uint32_t recordId);

} // namespace qeltraq
