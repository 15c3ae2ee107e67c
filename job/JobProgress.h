#pragma once
// A run's record of its progress, for a later resumption. Every group of rows is committed together with
// the figures of the rows it completes (the WriteGroup asks for a Snapshot when it hands a group over, and
// writes it in the group's transaction); text files are put on the disk, then the record beside them is
// replaced, once a second at most and only between two rows. A resumed run starts from a record and goes
// on counting from its figures, so that the end figures are those of the whole job.
//
// A snapshot is taken between two rows or in the middle of one (a group is due after the first records of
// a row): RowsDone counts only the rows whose figures are in, and a resumption removes any record of a
// later row, so the rows of a half-written one are never kept twice.

#include "batch/JobOutcome.h"
#include "batch/RunContext.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "job/ProgressState.h"
#include "job/ProgressStore.h"

#include <chrono>
#include <string>

namespace qeltraq {

// The fingerprint of what decides a job's rows: both configurations (the maximum of rejects left out, so
// that a job stopped by it can be raised and resumed) and whether text files begin with field names.
std::string JobFingerprint(const Configuration& config, const OutputConfiguration& output, bool csvHeaders);

class JobProgress {
  public:
    // BASE is the record a resumed run starts from, or a new job's first one (its fingerprint, no rows).
    JobProgress(RunContext& run, const JobOutcome& outcome, ProgressState base);

    // The figures so far, on the run's thread.
    ProgressState Snapshot() const;

    // Before the sinks replace anything: the old record goes, so that a run stopped before its own first
    // record leaves nothing to resume. Stops the run on failure.
    void Forget();
    // After the sinks are prepared and before the write groups begin: the new job's first record (tables:
    // the row, made in auto-commit; text files: the record of the files as they are now), or, resuming, the
    // record taken up. Stops the run on failure.
    void Begin(bool resuming);

    // Tables, on the thread that sends the group: STATE into the group's open transaction. Throws
    // DatabaseError.
    void WriteInGroup(const ProgressState& state);
    bool WriteInGroup(PostgresCopy& copy, const ProgressState& state);

    // Text files, wherever the run looks at its cancel token: when a second has passed since the last record
    // and the run is between two rows, the files go to the disk and the record is replaced. Stops the run
    // when a file or the record cannot be written.
    void CheckpointIfDue();
    // Text files, at the normal end of the rows: the same at once.
    void CheckpointNow();
    // At the end of a run that stops between two rows: the same at once; a failure leaves the last record
    // as it was (the run is ending on its own failure).
    void CheckpointQuietly();
    // After "Job complete!" is certain: the record says that nothing is left (failures are not reported: a
    // resumption of a complete record's rows writes nothing).
    void Complete();

  private:
    bool BetweenRows() const;
    void Checkpoint(bool complete);
    // The test hook that kills the process inside the Nth group's commit (see the resume tests).
    void KillIfAsked();

    RunContext& run_;
    const JobOutcome& outcome_;
    const ProgressState base_;
    const std::string errorSink_;
    ProgressRowUpdate update_;
    std::chrono::steady_clock::time_point lastCheckpoint_;
    // Set once the sinks are prepared: only from then on do the files hold what a record may describe.
    bool begun_ = false;
    int commits_ = 0;
};

} // namespace qeltraq
