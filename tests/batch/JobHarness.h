#pragma once
// One job against a real database: the connection, both configurations, a recording monitor, and a run of
// the scripted engine.

#include "job/Job.h"
#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordingObserver.h"
#include "tests/support/ScriptedEngine.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace qeltraq::test {

class JobHarness {
  public:
    explicit JobHarness(const std::string& connectionString) {
        connection.Open(connectionString);
        TheScript() = Script{};
        config.FunctionId = {"F1E", 1};
        output.EnableMaxRejects = 0;
        output.OutputType = output_type::Custom;
        output.OutputTableName = "TRAQOut";
        output.ErrorTableName = "TRAQErr";
    }

    // True when the job completed.
    bool Run() {
        ScriptedFunction function(config);
        Job job(connection, config, output, prompter, function, &ScriptedQelgeo);
        return job.Run(monitor, monitor.Cancel).End == JobEnd::Completed;
    }

    // Runs a plan of the test's own, as a check might have found it.
    bool Run(const JobCheck& plan) {
        ScriptedFunction function(config);
        Job job(connection, config, output, prompter, function, &ScriptedQelgeo);
        return job.Run(plan, monitor, monitor.Cancel).End == JobEnd::Completed;
    }

    // The job's check, as a front end makes it before a run.
    JobCheck Check() {
        ScriptedFunction function(config);
        Job job(connection, config, output, prompter, function, &ScriptedQelgeo);
        return job.Check();
    }

    // Re-runs the job's rejects with the scripted engine.
    JobOutcome Rerun() {
        ScriptedFunction function(config);
        Job job(connection, config, output, prompter, function, &ScriptedQelgeo);
        return job.Rerun(monitor, monitor.Cancel);
    }

    void Execute(const std::string& sql) { connection.Execute(sql); }
    std::vector<Row> Query(const std::string& sql) { return QueryRows(connection, sql); }

    odbc::Environment environment;
    odbc::Connection connection{environment};
    Configuration config;
    OutputConfiguration output;
    RecordingObserver monitor;
    FixedPrompter prompter;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline OutputFieldPtr InputField(const std::string& table, const std::string& column, int number,
                                 int sqlType) {
    auto field = std::make_shared<OutputField>(table + "_" + column, 0, static_cast<int>(table.size()) + 1,
                                               static_cast<int>(column.size()));
    field->ColumnNumber = number;
    field->SqlType = static_cast<std::int16_t>(sqlType);
    return field;
}

} // namespace qeltraq::test
