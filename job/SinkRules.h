#pragma once
// The rules every run's sinks must keep before anything is dropped, emptied or created: no two sinks on one
// table or file, no sink on the input table, no name longer than the database keeps. The job checks them
// before a run and again at the start of the run, so that a job that cannot run destroys no old results.

#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "odbc/Odbc.h"

#include <optional>
#include <string>
#include <vector>

namespace qeltraq {

// One problem per broken rule, as a message.
std::vector<std::string> SinkProblems(const odbc::Connection& connection, const Configuration& config,
                                      const OutputConfiguration& output,
                                      const std::vector<std::string>& lists);

// A text file whose folder cannot hold it: its open is bound to fail. The run says so with the lines of the
// open that fails, before any file is created or emptied, and the check with the same first line.
struct UnopenableFile {
    std::string Failure; // "Could not open output file.", "Could not open error file.", ...
    std::string Kind;    // "output file", "error file", "list file"
    std::string Path;
    std::string Folder;
    int Cause = 0; // what the open would fail with: ENOENT, ENOTDIR, ...

    // The check's line: the run's first line, then which folder and why.
    std::string Problem() const;
};

// The first of the job's text files (output, error, then the lists) whose folder is missing or no folder;
// nothing in table mode.
std::optional<UnopenableFile> FirstUnopenableFile(const Configuration& config,
                                                  const OutputConfiguration& output,
                                                  const std::vector<std::string>& lists);

} // namespace qeltraq
