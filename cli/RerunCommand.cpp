/*
 * Runs `rerun`. It opens the job as run does, checks it with the run's settings, and stops with
 * status 2 when the check blocks or CheckRerun reports a problem, showing only the first.
 * Otherwise it re-runs under a terminal observer that Ctrl-C can cancel.
 */
#include "cli/RerunCommand.h"

#include "cli/RunCommand.h"

#include "cli/Connect.h"
#include "cli/JobLoading.h"
#include "cli/TerminalObserver.h"
#include "job/Job.h"
#include "odbc/Odbc.h"

#include <ostream>

namespace qeltraq::cli {

namespace {

constexpr const char* Program = "qeltraq-batch: ";

} // namespace

int RerunCommand(const RunOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    OpenedJob opened;
    if (!OpenJob(options.Tqi, options.Tqo, options.Connect, opened, err)) {
        return 2;
    }
    Job& job = *opened.Made;
    // The fields are settled as for a run, so the appended records match those the run wrote.
    const JobCheck check = job.Check(true, options.Tqo);
    if (!ReportCheck(check, err)) {
        return 2;
    }
    const std::vector<std::string> problems = job.CheckRerun();
    if (!problems.empty()) {
        err << Program << problems.front() << "\n";
        return 2;
    }
    // One warning is printed for each list named in the check, because a re-run writes no rows to
    // any list.
    for (const std::string& list : check.ListNames) {
        err << "Warning: a re-run writes no rows to the list " << list
            << "; the rows that now pass have none there.\n";
    }

    InstallInterruptHandler();
    CancelToken cancel;
    TerminalObserver observer(out, err, showProgress, cancel);
    const JobOutcome outcome = job.Rerun(observer, cancel);
    return ExitStatus(outcome);
}

} // namespace qeltraq::cli
