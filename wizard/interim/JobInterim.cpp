// INTERIM, until the job object lands on main (batch/Job.cpp): the Job of batch/Job.h over the BatchRun of
// today, so that the wizard builds and runs. wizard/CMakeLists.txt compiles this file only while
// batch/Job.cpp does not exist; delete it when merging the job.

#include "batch/BatchRun.h"
#include "batch/Job.h"
#include "engines/EngineFactory.h"

#include <ctime>

namespace qeltraq {

namespace {

// Passes BatchRun's monitor calls on to the job's observer: messages, progress and alerts go
// through, the start, cancel and button controls are dropped, and the cancel check pumps the
// observer before it reads the token.
class ObserverMonitor : public BatchMonitor {
  public:
    ObserverMonitor(JobObserver& observer, const CancelToken& cancel)
        : observer_(observer), cancel_(cancel) {}
    void AddMessage(const std::string& text) override { observer_.Message(text); }
    void ClearMessages() override { observer_.MessagesCleared(); }
    void SetProgressRange(std::uint32_t count) override { observer_.ProgressRange(count); }
    void SetProgressPosition(std::uint32_t position) override { observer_.ProgressPosition(position); }
    void StepProgress() override {
        // Each step is counted, and the count becomes the outcome's RowsProcessed.
        ++steps;
        observer_.ProgressStep();
    }
    void EnableStart(bool) override {}
    void EnableCancel(bool) override {}
    void SetWizardButtons(WizardButtons) override {}
    bool PumpAndCheckCancel() override {
        observer_.Pump();
        return cancel_.Requested();
    }
    void Alert(const std::string& text, const std::string& caption) override {
        observer_.Alert(text, caption);
    }
    std::uint32_t steps = 0;

  private:
    JobObserver& observer_;
    const CancelToken& cancel_;
};

} // namespace

Job::Job(const odbc::Connection& connection, const Configuration& config, OutputConfiguration& output,
         Prompter& prompter, EngineCall engineCall)
    : connection_(connection), config_(config), output_(output), prompter_(prompter),
      engineCall_(engineCall) {
    // The engine is the function that the configuration selects; Check reports an empty engine as
    // an unknown function.
    SelectFunction(config_);
    engine_ = std::move(CurrentFunction());
}

Job::~Job() = default;

// No fields are offered, whatever the argument.
OutputFieldList Job::AvailableFields(std::int32_t) const {
    return {};
}

JobCheck Job::Check(bool, const std::string&) {
    JobCheck check;
    // The only problem found is an empty engine; both arguments are ignored.
    if (!engine_) {
        check.Problems.push_back("Unknown function " + config_.FunctionId.Value + ".");
    }
    return check;
}

JobOutcome Job::Run(JobObserver& observer, const CancelToken& cancel) {
    const std::time_t start = std::time(nullptr);
    // A given engine call replaces the global engine entry; without one, Qelgeo is bound.
    if (engineCall_) {
        qeltraq::Engine() = engineCall_;
    } else {
        BindQelgeo();
    }
    ObserverMonitor monitor(observer, cancel);
    observer.Started();
    BatchRun run(connection_, config_, output_, monitor, prompter_);
    const bool completed = run.Start(*engine_);
    JobOutcome outcome;
    // A run that did not complete counts as cancelled when the token was requested, and as aborted
    // otherwise.
    outcome.End = completed ? JobEnd::Completed : (cancel.Requested() ? JobEnd::Cancelled : JobEnd::Aborted);
    outcome.RowsProcessed = monitor.steps;
    // Whole seconds from time(): a start at t and an end at t+125 give 125.
    outcome.ElapsedSeconds = std::time(nullptr) - start;
    observer.Ended(outcome);
    return outcome;
}

std::string ElapsedTimeText(std::int64_t seconds) {
    // Delegates to BatchRun, so elapsed times have a single format.
    return BatchRun::ElapsedTimeText(seconds);
}

} // namespace qeltraq
