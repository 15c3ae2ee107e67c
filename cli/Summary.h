#pragma once
// The figures a run ends with, for people (a table below the job's messages) and for scripts (JSON).

#include "batch/Function.h"
#include "batch/JobOutcome.h"
#include "odbc/Catalog.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace qeltraq::cli {

// "Rows by return code and reason code:", one line per code pair with its count, its share of the rows
// processed and the engine's text, then the match rate, for a resumed job how many rows this run answered,
// and, when a completed job read another number of rows
// than it counted before, both numbers.
void PrintSummary(const JobOutcome& outcome, std::ostream& out);

nlohmann::ordered_json SummaryJson(const JobOutcome& outcome);

// "house number <- column 1 HouseNumber" for every column setting the engine reads, in its order; a
// position outside the table is "(no such column)".
std::vector<std::string> ColumnMapping(const Function& engine, const std::vector<odbc::ColumnInfo>& columns);

// After the summary of a job whose columns may be mapped wrongly (more than 90 % of at least 100 rows
// rejected): one line with the most common rejecting code's text and MAPPING, ending in a newline; empty
// for every other outcome. The exit status stays the job's.
std::string MappingQuestion(const JobOutcome& outcome, const std::vector<std::string>& mapping);

} // namespace qeltraq::cli
