#pragma once
// Where a run writes its records: the output and error tables, or the output and error text files.
// Every failure is reported in the run's message list and then stops the run (JobStopped).

#include "batch/AppendPoint.h"
#include "batch/Function.h"
#include "batch/JobOutcome.h"

#include <cstdint>

namespace qeltraq {

// What the job found before the run: whether the output and error tables exist, and so are dropped first.
struct SinkPlan {
    bool OutputTableExists = false;
    bool ErrorTableExists = false;
    // Set when the run resumes a stopped one: the tables or files are kept and added to, after what the
    // stopped run left beyond its recorded progress is removed.
    const AppendPoint* Append = nullptr;
};

class RecordSink {
  public:
    virtual ~RecordSink() = default;

    // Drops and creates the tables, or creates the files, for the input columns the run read first; with an
    // append point, keeps them as the stopped run's progress left them.
    virtual void Prepare(const SinkPlan& plan) = 0;
    // The accepted row's output record.
    virtual void WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) = 0;
    // The rejected row's error record.
    virtual void WriteError(const Function& function, const Row& row, std::uint32_t recordId) = 0;
    // Closes the files at the normal end of a run; false after reporting a write that failed on the way to
    // the disk.
    virtual bool Finish() {
        Close();
        return true;
    }
    // Closes the files, if any are open, at the end of an aborted run.
    virtual void Close() = 0;
    // Once the sink is closed: takes the rows whose records it was given but could not write out of the
    // outcome's counts, so that they count only what was written.
    virtual void TakeBackUnwritten(JobOutcome& /*outcome*/) const {}
};

} // namespace qeltraq
