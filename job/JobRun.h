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
#include "job/WriteGroup.h"

#include <cstdint>
#include <ctime>
#include <memory>

namespace qeltraq {

class JobRun {
  public:
    // Carries out PLAN, the job's check made just before.
    JobRun(RunContext& context, const JobCheck& plan, const OutputConfiguration& output, Function& engine,
           JobObserver& observer);
    ~JobRun();
    JobRun(const JobRun&) = delete;
    JobRun& operator=(const JobRun&) = delete;

    JobOutcome Run();

  private:
    void Prepare();
    void CheckColumnSettings();
    std::uint32_t Count();
    // Reads and processes every row; false when the maximum of rejects ended the run.
    void ReadRows();
    // Counts the row by the codes the engine answered (and, rejected, among the rejects), keeping the
    // engine's text for a code pair first seen.
    void CountCodes(bool accepted);
    void FinishNormally();
    // After a run that stopped: the counts keep only the rows whose records were written.
    void CountOnlyWritten();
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
    std::unique_ptr<RecordSink> records_;
    // Rows are written at once while the sinks are prepared, then in groups until the job ends.
    DirectWrites direct_;
    std::unique_ptr<WriteGroup> writes_;
    JobOutcome outcome_;
    std::time_t startTime_ = 0;
};

} // namespace qeltraq
