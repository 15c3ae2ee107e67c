#include "cli/RunCommand.h"

#include "cli/Connect.h"
#include "cli/JobLoading.h"
#include "cli/Summary.h"
#include "cli/TerminalObserver.h"
#include "job/Job.h"
#include "odbc/Odbc.h"

#include <chrono>
#include <fstream>
#include <ostream>

namespace qeltraq::cli {

namespace {

constexpr const char* Program = "qeltraq-batch: ";

} // namespace

int ExitStatus(const JobOutcome& outcome) {
    switch (outcome.Reason) {
    case StopReason::None:
        return 0;
    case StopReason::Refused:
        // Nothing was written: the job could not start, as when its check refuses it.
        return 2;
    default:
        return 1;
    }
}

int RunCommand(const RunOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    OpenedJob opened;
    if (!OpenJob(options.Tqi, options.Tqo, options.Connect, opened, err)) {
        return 2;
    }
    Job& job = *opened.Made;
    const OutputConfiguration& output = opened.Output;
    const JobCheck check = job.Check(true, options.Tqo);
    if (!ReportCheck(check, err)) {
        return 2;
    }
    // The headers line is part of what a stopped run's record is checked against.
    job.SetCsvHeaders(options.CsvHeader);
    ResumeCheck resume;
    if (options.Resume) {
        // The tables or files are meant to exist: they are what is taken up.
        resume = job.CheckResume(check);
        if (resume.State == ResumeCheck::Status::Completed) {
            out << resume.Text << "\n";
            return 0;
        }
        if (!resume.CanResume()) {
            err << Program << resume.Text << "\n";
            return 2;
        }
    } else if (!ReportExisting(check, output, options.Replace, err)) {
        return 2;
    }

    InstallInterruptHandler();
    CancelToken cancel;
    // Without --workers: the cores, for an engine slow enough to gain from them.
    job.SetWorkers({options.Workers == 0 ? Job::UsableCores() : options.Workers, options.Workers == 0,
                    std::chrono::seconds(options.WorkerTimeout)});
    JobOutcome outcome;
    {
        TerminalObserver observer(out, err, showProgress, cancel);
        // The check made above is the plan the run carries out.
        outcome =
            options.Resume ? job.Resume(check, resume, observer, cancel) : job.Run(check, observer, cancel);
    }
    if (!outcome.WorkerNote.empty()) {
        err << Program << outcome.WorkerNote << "\n";
    }
    PrintSummary(outcome, out);
    if (job.Engine() != nullptr) {
        out << MappingQuestion(outcome, ColumnMapping(*job.Engine(), check.InputColumns));
    }
    if (!options.Summary.empty()) {
        std::ofstream file(options.Summary, std::ios::binary | std::ios::trunc);
        file << SummaryJson(outcome).dump(2) << '\n';
        if (!file) {
            err << Program << "could not write the summary to " << options.Summary << "\n";
        }
    }
    if (outcome.Reason == StopReason::MaxRejects) {
        err << Program << "the button is the job's EnableMaxRejects setting (MaxRejects " << output.MaxRejects
            << "); make the .TQO with \"EnableMaxRejects\": 0, or a larger \"MaxRejects\", to let the job go "
               "on\n";
    }
    // A job stopped before its first row has nothing to go on from.
    if (outcome.End != JobEnd::Completed && outcome.RowsProcessed > 0) {
        err << Program
            << "run the same command with --resume (instead of --replace) to go on where the last "
               "commit ended\n";
    }
    return ExitStatus(outcome);
}

} // namespace qeltraq::cli
