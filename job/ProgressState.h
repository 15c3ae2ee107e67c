#pragma once
// What a run of a job has done, as recorded for a later resumption: kept in a small table of the output
// database (committed with each group of rows) or in a file beside the error text file (replaced once the
// lines it covers are on the disk). The figures are those of the whole job so far, earlier runs included.

#include "batch/JobOutcome.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace qeltraq {

struct ProgressState {
    // The fingerprint of the job's settings (JobFingerprint).
    std::string Job;
    // The input table's count taken by the run that recorded this; 0 before it was taken.
    std::uint32_t InputRows = 0;
    // Every record of the first RowsDone input rows is written; nothing beyond them is counted.
    std::uint32_t RowsDone = 0;
    std::uint32_t RowsRejected = 0;
    // The fingerprint of input row RowsDone (its record id), so that a resumption can tell whether the rows
    // already done changed; empty when unknown.
    std::string LastRow;
    using Codes = std::pair<std::string, std::string>;
    std::map<Codes, std::uint32_t> RowsByCode;
    std::map<Codes, std::uint32_t> RejectedByCode;
    std::map<Codes, std::string> ReasonTexts;
    // Text files: each file's length in bytes that the record covers, by path.
    std::map<std::string, std::uint64_t> FileLengths;
    // The run ended with "Job complete!": nothing is left to resume.
    bool Complete = false;
};

std::string ProgressText(const ProgressState& state);
// Nothing when TEXT is no progress record.
std::optional<ProgressState> ParseProgress(const std::string& text);

} // namespace qeltraq
