#pragma once
// qeltraq-batch prepare, run --slice K/N and summary: one job run as N slices, each by a task of a cluster's
// scheduler (a Slurm array, a Kubernetes Indexed Job), all into the tables of one database.

#include "cli/RunCommand.h"

#include <cstdint>
#include <iosfwd>

namespace qeltraq::cli {

// Checks the job, creates (with REPLACE, replaces) its output, error and list tables, and records the job
// with the input's row count. Exit status as for run.
int PrepareCommand(const RunOptions& options, std::ostream& out, std::ostream& err);

// Answers slice K of N of a prepared job and moves its rows into the job's tables. Exit status as for run.
int SliceRunCommand(const RunOptions& options, std::uint32_t k, std::uint32_t n, std::ostream& out,
                    std::ostream& err, bool showProgress);

// Which slices are done, running, failed or not started, and once all are done the job's rows by code.
// Exit status 0, or 2 when the job was never prepared or cannot be read.
int SliceSummaryCommand(const RunOptions& options, std::ostream& out, std::ostream& err);

} // namespace qeltraq::cli
