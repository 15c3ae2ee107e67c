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

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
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
           JobObserver& observer, RowRange rows = {}, WorkerOptions workers = {},
           std::optional<RunProgress> progress = {});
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
    // Reads and processes every row of the run's range.
    void ReadRows();
    // The next row of the run's range, read past the rows before it, and its record id; null at the end.
    // A failing read throws DatabaseError.
    using NextRow = std::function<const Row*(std::uint32_t& recordId)>;
    // Each row answered here, one after the other, up to LIMIT rows; false at the end of the rows. With
    // CALLTIME, the time spent in the engine's calls is added to it.
    bool AnswerHere(const NextRow& next, std::uint64_t limit = UINT64_MAX,
                    std::chrono::steady_clock::duration* callTime = nullptr);
    // Rows sent to the engine workers in blocks and written back here in input order. False when the
    // workers could not be started, before any row was read.
    bool AnswerInWorkers(const NextRow& next);
    // Counts a row's codes once it is written, and stops the run at the maximum of rejects.
    void RowDone(bool accepted);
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
    const RowRange rows_;
    const WorkerOptions workers_;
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
