#include "cli/RunCommand.h"

#include "batch/AvailableFields.h"
#include "batch/BatchRun.h"
#include "batch/EngineCall.h"
#include "odbc/Odbc.h"
#include "cli/TerminalMonitor.h"
#include "config/SelectedFieldsCheck.h"
#include "engines/EngineFactory.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace qeltraq::cli {

namespace {

constexpr const char* Program = "qeltraq-batch: ";

// The checks the output configuration page makes before a run, with its texts; on the command line an
// existing table or file is replaced only when asked to.
bool CheckSinks(const odbc::Connection& connection, const Configuration& config, OutputConfiguration& output,
                const Function& function, bool replace, std::ostream& err) {
    const bool errorsOnly = output.OutputType == output_type::ErrorsOnly;
    if (!errorsOnly && output.SelectedFields.empty()) {
        err << Program << "Please select at least one output field\n";
        return false;
    }
    std::vector<std::string> lists = function.ListNames();
    if (output.WriteToTextFiles != 0) {
        if (output.ErrorTableName.empty()) {
            err << Program << "Please specify a filename for Errors.\n";
            return false;
        }
        if (output.OutputTableName.empty()) {
            err << Program << "Please specify a filename for Output.\n";
            return false;
        }
        std::vector<std::string> files = {output.OutputTableName, output.ErrorTableName};
        files.insert(files.end(), lists.begin(), lists.end());
        for (const std::string& file : files) {
            std::error_code ignored;
            if (file.empty()) {
                err << Program << "the job names no file for one of its lists\n";
                return false;
            }
            if (!replace && std::filesystem::exists(file, ignored)) {
                err << Program << "the file " << file << " already exists; use --replace to replace it\n";
                return false;
            }
        }
        return true;
    }

    if (!errorsOnly && output.OutputTableName.empty()) {
        err << Program << "Please specify an Output Table name before proceeding.\n";
        return false;
    }
    if (output.ErrorTableName.empty()) {
        err << Program << "Please specify an Error Table name before proceeding.\n";
        return false;
    }
    const std::string& input = config.InputTableName.Value;
    if (!errorsOnly && output.OutputTableName == input) {
        err << Program
            << "The table name that you have requested for output is already in use by the input table. "
               "Please "
               "specify a different table name.\n";
        return false;
    }
    if (output.ErrorTableName == input) {
        err << Program
            << "The table name that you have requested for error repoting is already in use by the input "
               "table. "
               "Please specify a different table name.\n";
        return false;
    }
    for (const std::string& list : lists) {
        if (list.empty() || list == input) {
            err << Program << "the job names no usable table for one of its lists\n";
            return false;
        }
    }
    const std::vector<std::string> tables = odbc::ListTables(connection);
    const auto exists = [&](const std::string& name) {
        return std::find(tables.begin(), tables.end(), name) != tables.end();
    };
    output.OutputTableExists = !errorsOnly && exists(output.OutputTableName);
    output.ErrorTableExists = exists(output.ErrorTableName);
    std::vector<std::string> existing;
    if (output.OutputTableExists) {
        existing.push_back(output.OutputTableName);
    }
    if (output.ErrorTableExists) {
        existing.push_back(output.ErrorTableName);
    }
    for (const std::string& list : lists) {
        if (exists(list)) {
            existing.push_back(list);
        }
    }
    if (!replace && !existing.empty()) {
        err << Program << "the table " << existing.front()
            << " already exists; use --replace to replace it\n";
        return false;
    }
    return true;
}

} // namespace

int RunCommand(const RunOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    Configuration config;
    if (!config.LoadFile(options.Tqi)) {
        err << Program << "Could not load configuration file " << options.Tqi << ".\n";
        return 2;
    }
    OutputConfiguration output;
    if (!output.LoadFile(options.Tqo)) {
        err << Program << "Could not load configuration file " << options.Tqo << ".\n";
        return 2;
    }

    odbc::Environment environment;
    odbc::Connection connection(environment);
    odbc::Diagnostic diag;
    if (!connection.Open(options.Connect, diag)) {
        err << Program << "cannot connect to " << options.Connect << ": " << odbc::StateLine(diag, false)
            << " " << odbc::ErrorLine(diag, false) << "\n";
        return 2;
    }

    Function* function = SelectFunction(config);
    if (function == nullptr) {
        err << Program << "the job's function identifier \"" << config.FunctionId.Value << "\" is unknown\n";
        return 2;
    }

    const OutputFieldList available =
        BuildAvailableFields(connection, config.InputTableName.Value, *function, output.OutputType);
    bool dropped = false;
    SettleSelectedFields(output, available, dropped);
    if (dropped) {
        err << "Warning: " << SelectedFieldsWarning(options.Tqo) << "\n";
    }
    if (!CheckSinks(connection, config, output, *function, options.Replace, err)) {
        return 2;
    }

    BindQelgeo();
    InstallInterruptHandler();
    TerminalMonitor monitor(out, err, showProgress);
    FixedPrompter prompter;
    BatchRun run(connection, config, output, monitor, prompter);
    const bool complete = run.Start(*function);
    CurrentFunction().reset();
    return complete ? 0 : 1;
}

} // namespace qeltraq::cli
