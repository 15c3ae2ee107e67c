#pragma once
// qeltraq-batch check: a job's checks without writing anything, its column mapping by column name, and its
// first rows through the engine, so that a job for a new table can be tried before it runs.

#include "cli/RunCommand.h"

#include <cstddef>
#include <iosfwd>

namespace qeltraq::cli {

// Exit status: 0 the job can run, 2 it cannot (the problems on `err`).
int CheckCommand(const RunOptions& options, std::size_t rows, std::ostream& out, std::ostream& err);

} // namespace qeltraq::cli
