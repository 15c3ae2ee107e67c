#include "cli/RunCommand.h"

#include "cli/Connect.h"
#include "cli/JobLoading.h"
#include "cli/Summary.h"
#include "cli/TerminalObserver.h"
#include "job/Job.h"
#include "odbc/Odbc.h"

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
    if (!ReportExisting(check, output, options.Replace, err)) {
        return 2;
    }

    InstallInterruptHandler();
    CancelToken cancel;
    job.SetCsvHeaders(options.CsvHeader);
    JobOutcome outcome;
    {
        TerminalObserver observer(out, err, showProgress, cancel);
        // The check made above is the plan the run carries out.
        outcome = job.Run(check, observer, cancel);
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
    return ExitStatus(outcome);
}

} // namespace qeltraq::cli
