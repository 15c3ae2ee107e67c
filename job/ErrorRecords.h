#pragma once
// What every reader of a job's error records agrees on: the columns that come before the input values and
// how a record id is read. A re-run and the rejects grid read the same records by the same rules.

#include "config/Configuration.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qeltraq {

// The columns before the input values: "GRC", "ReasonCode" (then "GRC2", "ReasonCode2" for the function
// judged by two codes) and "BadRecordId".
std::vector<std::string> ErrorCodeColumnNames(const Configuration& config);

// A record id: digits only, within 32 bits.
bool ParseRecordId(const std::string& text, std::uint32_t& id);

// A line of an error file that holds no record.
bool IsBlankLine(const std::string& raw);

} // namespace qeltraq
