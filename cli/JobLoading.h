#pragma once
// The job files of run and check: .TQI and .TQO as the wizard saves them, or their JSON forms (a name
// ending in .json) with input columns and output fields given by name, resolved against the job's table.

#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "job/Job.h"
#include "odbc/Odbc.h"

#include <iosfwd>
#include <string>

namespace qeltraq::cli {

// True when either file is JSON, and so needs the connection before it can be read.
bool NeedsConnectionToLoad(const std::string& tqi, const std::string& tqo);

// Loads both files; `connection` may be null for binary files. False with one line on `err`.
bool LoadJobFiles(const std::string& tqi, const std::string& tqo, const odbc::Connection* connection,
                  Configuration& config, OutputConfiguration& output, std::ostream& err);

// What run, check and rerun do first: the job files read (binary ones before connecting, so that a bad file
// is named before a connection is tried; JSON ones after it, since their names need the table) and the
// connection opened. False with one line on `err`.
bool OpenJob(const std::string& tqi, const std::string& tqo, const std::string& connectionString,
             odbc::Connection& connection, Configuration& config, OutputConfiguration& output,
             std::ostream& err);

// Prints the check's warnings and, when the job cannot run, its first problem; true when it can run.
bool ReportCheck(const JobCheck& check, std::ostream& err);

} // namespace qeltraq::cli
