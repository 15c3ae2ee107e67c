#pragma once
// qeltraq-batch run: a saved job (.TQI + .TQO) run headless, as Start on the processing page runs it.

#include "batch/JobOutcome.h"

#include <cstddef>
#include <iosfwd>
#include <string>

namespace qeltraq::cli {

struct RunOptions {
    std::string Connect; // an ODBC connection string, or a data source name when it holds no '='
    std::string Tqi;
    std::string Tqo;
    bool Replace = false;         // replace existing output, error and list tables or files
    std::string Summary;          // a file for the summary as JSON; none when empty
    bool CsvHeader = false;       // text files start with a line of field names
    std::size_t Workers = 0;      // engine worker processes; 0: the cores this process may use
    unsigned WorkerTimeout = 300; // seconds an engine call may take before its worker is taken to hang
    bool Resume = false;          // take up the job's stopped run where its last commit ended
};

// The exit status of a job that ran: 0 complete, 2 refused before anything was written (the job could not
// start), 1 aborted for any other reason (Ctrl-C included).
int ExitStatus(const JobOutcome& outcome);

// Exit status: 0 job complete (with --resume: also a job whose last run completed, which is left as it
// is), 1 job aborted (Ctrl-C included), 2 the job could not start (with --resume: nothing to resume, or
// the stopped run cannot be taken up exactly).
int RunCommand(const RunOptions& options, std::ostream& out, std::ostream& err, bool showProgress);

} // namespace qeltraq::cli
