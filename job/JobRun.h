#pragma once
// One run of a job, from Start to its end: the order of the run's steps and its messages, the job end in
// one place. Engines and sinks report their failures and throw JobStopped; the run catches it here.

#include "batch/Function.h"
#include "batch/JobObserver.h"
#include "batch/JobOutcome.h"
#include "batch/RecordSink.h"
#include "batch/RunContext.h"
#include "config/OutputConfiguration.h"
#include "job/DirectWrites.h"
#include "job/Job.h"
#include "job/JobProgress.h"
#include "job/RowRange.h"
#include "job/WriteGroup.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>

namespace qeltraq {

// The progress record a run keeps for a later resumption: a new job's (its fingerprint, no rows yet), or
// the record of the stopped run it resumes.
struct RunProgress {
    ProgressState Base;
    bool Resuming = false;
};

class JobRun {
  public:
    // Carries out PLAN, the job's check made just before. Without PROGRESS nothing is recorded (a run of
    // part of the rows); resuming, ROWS starts at the record's RowsDone.
    JobRun(RunContext& context, const JobCheck& plan, const OutputConfiguration& output, Function& engine,
           JobObserver& observer, RowRange rows = {}, std::optional<RunProgress> progress = {});
    ~JobRun();
    JobRun(const JobRun&) = delete;
    JobRun& operator=(const JobRun&) = delete;

    JobOutcome Run();

  private:
    void Prepare();
    void CheckColumnSettings();
    // The figures of the stopped run a resumed run goes on from.
    void TakeUpFigures();
    void ReportResumption();
    std::uint32_t Count();
    // Reads and processes every row; false when the maximum of rejects ended the run.
    void ReadRows();
    // Counts the row by the codes the engine answered (and, rejected, among the rejects), keeping the
    // engine's text for a code pair first seen.
    void CountCodes(bool accepted);
    void FinishNormally();
    void EndJob(StopReason reason);
    // The lines of a database failure that no step reported itself; the reason the job stops.
    StopReason ReportUnexpected(const odbc::DatabaseError& error);
    void CloseFilesAndLists();
    // Commits the open write group and writes at once from then on; throws DatabaseError when the commit
    // fails. Does nothing without a group.
    void EndWrites();
    std::string Elapsed();

    RunContext& run_;
    const JobCheck& plan_;
    const OutputConfiguration& output_;
    Function& engine_;
    JobObserver& observer_;
    const RowRange rows_;
    std::unique_ptr<RecordSink> records_;
    // Rows are written at once while the sinks are prepared, then in groups until the job ends.
    DirectWrites direct_;
    std::unique_ptr<WriteGroup> writes_;
    const std::optional<RunProgress> progressPlan_;
    std::optional<JobProgress> progress_;
    AppendPoint appendPoint_;
    JobOutcome outcome_;
    std::time_t startTime_ = 0;
};

} // namespace qeltraq
