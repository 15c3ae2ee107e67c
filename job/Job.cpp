/*
 * Builds a Job and runs it. The constructors pick the engine call, Qelgeo by default, and either
 * make an engine from the configuration or use one the caller keeps. Run and Resume both end in
 * RunRows, which builds a RunContext and hands the plan, the rows and the progress record to
 * JobRun. Run without a plan makes one first; Resume goes on from the stopped run's RowsDone with
 * its saved progress.
 */
#include "job/Job.h"

#include "batch/AvailableFields.h"
#include "batch/RunContext.h"
#include "engines/EngineFactory.h"
#include "job/EngineWorkers.h"
#include "job/JobProgress.h"
#include "job/JobRun.h"

#include <algorithm>
#include <cstdio>

namespace qeltraq {

std::string ElapsedTimeText(std::int64_t seconds) {
    // A negative count prints as zero.
    seconds = std::max<std::int64_t>(seconds, 0);
    char text[128];
    // For 90061 seconds this gives 1 day, 01 hours, 01 minutes and 01 seconds.
    std::snprintf(text, sizeof text, "Elapsed time is %lld days, %02d hours, %02d minutes, and %02d seconds.",
                  static_cast<long long>(seconds / 86400), static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

Job::Job(const odbc::Connection& connection, const Configuration& config, OutputConfiguration& output,
         Prompter& prompter, EngineCall engineCall)
    : connection_(connection), config_(config), output_(output), prompter_(prompter),
      engineCall_(engineCall != nullptr ? engineCall : QelgeoCall()), ownedEngine_(MakeFunction(config)),
      engine_(ownedEngine_.get()) {}

Job::Job(const odbc::Connection& connection, const Configuration& config, OutputConfiguration& output,
         Prompter& prompter, Function& engine, EngineCall engineCall)
    : connection_(connection), config_(config), output_(output), prompter_(prompter),
      engineCall_(engineCall != nullptr ? engineCall : QelgeoCall()), engine_(&engine) {}

Job::~Job() = default;

std::size_t Job::UsableCores() {
    return EngineWorkers::UsableCores();
}

OutputFieldList Job::AvailableFields(std::int32_t outputType) const {
    if (engine_ == nullptr) {
        return {};
    }
    std::vector<odbc::ColumnInfo> columns;
    try {
        // A failing listing leaves the columns empty, so only the engine's fields are offered.
        columns = odbc::ListColumns(connection_, config_.InputTableName.Value);
    } catch (const odbc::DatabaseError&) {
        // A table that cannot be asked offers no input columns; the job's check says why it cannot run.
    }
    return BuildAvailableFields(columns, config_.InputTableName.Value, *engine_, outputType);
}

JobOutcome Job::Run(JobObserver& observer, const CancelToken& cancel) {
    // With no plan given, a check with default settings is made now.
    return Run(Check(), observer, cancel);
}

JobOutcome Job::Run(const JobCheck& plan, JobObserver& observer, const CancelToken& cancel) {
    // A run of the whole table keeps the record a later resumption takes up; a run of part of the rows
    // keeps none, being a part of some other whole.
    ProgressState base;
    // The fingerprint of the settings and headers is what a later resumption compares against.
    base.Job = JobFingerprint(config_, output_, csvHeaders_);
    return RunRows(plan, observer, cancel, rowRange_, false, base);
}

JobOutcome Job::Resume(const JobCheck& plan, const ResumeCheck& resume, JobObserver& observer,
                       const CancelToken& cancel) {
    // The rows start from the stopped run's RowsDone, and its own record serves as the progress
    // base.
    return RunRows(plan, observer, cancel, RowRange{resume.Progress.RowsDone}, true, resume.Progress);
}

JobOutcome Job::RunRows(const JobCheck& plan, JobObserver& observer, const CancelToken& cancel, RowRange rows,
                        bool resuming, const ProgressState& base) {
    // Even without an engine the observer sees a start, the message and an end with an empty
    // outcome.
    if (engine_ == nullptr) {
        JobOutcome outcome;
        observer.Started();
        observer.Message("The job's function identifier \"" + config_.FunctionId.Value + "\" is unknown.");
        observer.Ended(outcome);
        return outcome;
    }
    RunContext context(connection_, config_, output_, observer, prompter_, cancel, engineCall_);
    context.SetCsvHeaders(csvHeaders_);
    WorkerOptions workers = workers_;
    // Any engine call other than Qelgeo answers in this process, with a single worker.
    if (engineCall_ != QelgeoCall()) {
        workers.Count = 1;
    }
    std::optional<RunProgress> progress;
    // A partial row range keeps no progress record; only the whole table or a resumption does.
    if (resuming || rows.Whole()) {
        progress = RunProgress{base, resuming};
    }
    JobRun run(context, plan, output_, *engine_, observer, rows, workers, std::move(progress));
    return run.Run();
}

} // namespace qeltraq
