#pragma once
// The rules every run's sinks must keep before anything is dropped, emptied or created: no two sinks on one
// table or file, no sink on the input table, no name longer than the database keeps. The job checks them
// before a run and again at the start of the run, so that a job that cannot run destroys no old results.

#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "odbc/Odbc.h"

#include <string>
#include <vector>

namespace qeltraq {

// One problem per broken rule, as a message.
std::vector<std::string> SinkProblems(const odbc::Connection& connection, const Configuration& config,
                                      const OutputConfiguration& output,
                                      const std::vector<std::string>& lists);

} // namespace qeltraq
