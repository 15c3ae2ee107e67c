#pragma once
// How a job ended, with the figures the front ends show after the run.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace qeltraq {

enum class JobEnd { Completed, Aborted, Cancelled };

struct JobOutcome {
    JobEnd End = JobEnd::Aborted;
    // The count of the input table's rows taken before the run ("records were processed").
    std::uint32_t RowsCounted = 0;
    // Rows read and sent to the engine.
    std::uint32_t RowsProcessed = 0;
    std::uint32_t RowsRejected = 0;
    std::int64_t ElapsedSeconds = 0;
    // Rows sent to the engine by (return code, reason code) of Work Area 1, accepted and rejected alike.
    std::map<std::pair<std::string, std::string>, std::uint32_t> RowsByCode;
    // The rejected rows alone by the same codes (a code's rows can be split: warnings rejected or not, and
    // function 1B judged by two codes).
    std::map<std::pair<std::string, std::string>, std::uint32_t> RejectedByCode;
    // The engine's message (WA1_Message, blanks removed) with the first row of each return and reason code.
    std::map<std::pair<std::string, std::string>, std::string> ReasonTexts;
};

} // namespace qeltraq
