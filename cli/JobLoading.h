#pragma once
// The job files of run and check: .TQI and .TQO as the wizard saves them, or their JSON forms (a name
// ending in .json) with input columns and output fields given by name, resolved against the job's table.

#include "batch/Prompter.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "job/Job.h"
#include "odbc/Odbc.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace qeltraq::cli {

// True when either file is JSON, and so needs the connection before it can be read.
bool NeedsConnectionToLoad(const std::string& tqi, const std::string& tqo);

// Loads the input configuration (.TQI, or JSON whose column names are resolved against the input table
// through `connection`, which may be null for a binary file). False with one line on `err`.
bool LoadInputConfiguration(const std::string& tqi, const odbc::Connection* connection, Configuration& config,
                            std::ostream& err);

// The fields a "Custom" output of the job offers (input columns, Work Area 1, the engine's Work Area 2);
// empty for an unknown function.
OutputFieldList OfferedFields(const odbc::Connection& connection, const Configuration& config);

// Loads both files; `connection` may be null for binary files. False with one line on `err`.
bool LoadJobFiles(const std::string& tqi, const std::string& tqo, const odbc::Connection* connection,
                  Configuration& config, OutputConfiguration& output, std::ostream& err);

// A job as run, check and rerun start it. It holds everything the job refers to, so it stays where it was
// made.
struct OpenedJob {
    Configuration Config;
    OutputConfiguration Output;
    odbc::Environment Environment;
    odbc::Connection Connection{Environment};
    FixedPrompter Prompter;
    std::optional<Job> Made;
};

// What run, check and rerun do first: the job files read (binary ones before connecting, so that a bad file
// is named before a connection is tried; JSON ones after it, since their names need the table), the
// connection opened and the job made. False with one line on `err`.
bool OpenJob(const std::string& tqi, const std::string& tqo, const std::string& connectionString,
             OpenedJob& opened, std::ostream& err);

// Prints the check's warnings and, when the job must not start, its first such problem; true when it may
// start (the run then reports a text file it cannot open).
bool ReportCheck(const JobCheck& check, std::ostream& err);

// False after one line on `err` when the job would replace an output, error or list table (or file) that
// exists and REPLACE is not given: run and check refuse it alike.
bool ReportExisting(const JobCheck& check, const OutputConfiguration& output, bool replace,
                    std::ostream& err);

} // namespace qeltraq::cli
