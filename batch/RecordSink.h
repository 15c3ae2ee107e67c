#pragma once
// Where a run writes its records: the output and error tables, or the output and error text files.

#include "batch/Function.h"

#include <cstdint>

namespace qeltraq {

class RecordSink {
  public:
    virtual ~RecordSink() = default;

    // Drops and creates the tables, or creates the files; learns the input columns. On failure it has
    // reported and ended the job.
    virtual bool Prepare() = 0;
    // The accepted row's output record; false after reporting a failed write and ending the job.
    virtual bool WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) = 0;
    // The rejected row's error record; false after reporting a failed write and ending the job.
    virtual bool WriteError(const Function& function, const Row& row, std::uint32_t recordId) = 0;
    // Closes the files at the normal end of a run; false after reporting a write that failed on the way to
    // the disk and ending the job.
    virtual bool Finish() {
        Close();
        return true;
    }
    // Closes the files, if any are open, at the end of an aborted run.
    virtual void Close() = 0;
};

} // namespace qeltraq
