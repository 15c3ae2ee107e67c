#pragma once
// qeltraq-batch rerun: the rejects of a job that has run, sent through the engine again after the user
// corrected them in the error table (or error file); rows that now pass move to the output.

#include "cli/RunCommand.h"

#include <iosfwd>

namespace qeltraq::cli {

// The same job arguments as run (--replace has no meaning here). Exit status: 0 re-run complete, 1 aborted
// (Ctrl-C included), 2 the re-run could not start.
int RerunCommand(const RunOptions& options, std::ostream& out, std::ostream& err, bool showProgress);

} // namespace qeltraq::cli
