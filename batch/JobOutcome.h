#pragma once
// How a job ended, with the figures the front ends show after the run.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace qeltraq {

enum class JobEnd { Completed, Aborted, Cancelled };

// Why a job stopped, so that a front end picks its exit status, hint or dialog without reading messages.
enum class StopReason {
    None,          // it completed
    Cancelled,     // the user cancelled
    MaxRejects,    // the maximum number of rejected rows was reached
    DatabaseError, // the database refused a read, a write, a commit or a table
    FileError,     // a text file could not be opened or written
    EngineError,   // the geocoding engine could not answer a row
    Refused,       // the job's checks refused it before anything was written
};

// The reason's name in summaries: "completed", "cancelled", "maximum rejects", ...
const char* StopReasonName(StopReason reason);

struct JobOutcome {
    JobEnd End = JobEnd::Aborted;
    StopReason Reason = StopReason::Refused;
    // The count of the input table's rows taken before the run ("records were processed").
    std::uint32_t RowsCounted = 0;
    // Rows read and sent to the engine (by a resumed run, and by the runs it resumed).
    std::uint32_t RowsProcessed = 0;
    // Of those, the rows the stopped runs had done before a resumed run took up the job; 0 for a run that
    // started from the first row.
    std::uint32_t RowsBefore = 0;
    std::uint32_t RowsRejected = 0;
    std::int64_t ElapsedSeconds = 0;
    // Rows sent to the engine by (return code, reason code) of Work Area 1, accepted and rejected alike.
    std::map<std::pair<std::string, std::string>, std::uint32_t> RowsByCode;
    // The rejected rows alone by the same codes (a code's rows can be split: warnings rejected or not, and
    // function 1B judged by two codes).
    std::map<std::pair<std::string, std::string>, std::uint32_t> RejectedByCode;
    // The engine's message (WA1_Message, blanks removed) with the first row of each return and reason code.
    std::map<std::pair<std::string, std::string>, std::string> ReasonTexts;
    // The engine worker processes that answered the rows (1: the job's own process), and why none did
    // where more were asked for; neither is part of the run's messages or of its summary.
    std::size_t Workers = 1;
    std::string WorkerNote;
};

inline const char* StopReasonName(StopReason reason) {
    switch (reason) {
    case StopReason::None:
        return "completed";
    case StopReason::Cancelled:
        return "cancelled";
    case StopReason::MaxRejects:
        return "maximum rejects";
    case StopReason::DatabaseError:
        return "database error";
    case StopReason::FileError:
        return "file error";
    case StopReason::EngineError:
        return "engine error";
    case StopReason::Refused:
        return "refused before it began";
    }
    return "unknown";
}

} // namespace qeltraq
