#pragma once
// The figures a run ends with, for people (a table below the job's messages) and for scripts (JSON).

#include "batch/JobOutcome.h"

#include <nlohmann/json.hpp>

#include <iosfwd>

namespace qeltraq::cli {

// "Rows by return code and reason code:", one line per code pair with its count, its share of the rows
// processed and the engine's text, then the match rate, for a resumed job how many rows this run answered,
// and, when a completed job read another number of rows
// than it counted before, both numbers.
void PrintSummary(const JobOutcome& outcome, std::ostream& out);

nlohmann::ordered_json SummaryJson(const JobOutcome& outcome);

} // namespace qeltraq::cli
