// The checks a job makes before a run: those of the output configuration page, the input table and its
// columns, and the tables or files a run would replace. Each problem is a message a front end shows as it
// sees fit (a message box, a line on standard error).

#include "job/Job.h"

#include "batch/AvailableFields.h"
#include "batch/FunctionFacts.h"
#include "config/SelectedFieldsCheck.h"
#include "job/SettingRules.h"
#include "job/SinkRules.h"
#include "sinks/TableMaker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qeltraq {

namespace {

// Joins the names with ", " between them and nothing before the first, so {"a", "b"} gives "a, b"
// and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Uses the four-iterator std::equal, so strings of different lengths are unequal rather than read
// past the shorter one. Each byte is cast to unsigned char so tolower gets a value in its valid
// range, even for bytes above 127.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The exact match has already failed, so any name found here differs only in case. For input
// "orders" with tables {"Orders", "Items"}, the text adds "Did you mean Orders?" and then "Its
// tables are: Orders, Items."
std::string MissingTableText(const std::string& table, const std::vector<std::string>& tables) {
    std::string text = "The input table " + table + " does not exist in the database.";
    const auto similar = std::find_if(tables.begin(), tables.end(),
                                      [&](const std::string& name) { return SameIgnoringCase(name, table); });
    if (similar != tables.end()) {
        text += " Did you mean " + *similar + "? Table names are compared exactly.";
    }
    text += tables.empty() ? " The database has no tables." : " Its tables are: " + Joined(tables) + ".";
    return text;
}

// Numbers the columns from 0, the way column settings count them: columns A and B give "0 A, 1 B".
std::string ColumnsText(const std::vector<odbc::ColumnInfo>& columns) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(i) + " " + columns[i].Name;
    }
    return text;
}

// The checks of the output configuration page, in its order, with its texts.
void CheckSinkNames(const Configuration& config, const OutputConfiguration& output,
                    const std::vector<std::string>& lists, JobCheck& check) {
    // An errors-only job writes no output rows, so it needs neither selected fields nor an output
    // table name.
    const bool errorsOnly = output.OutputType == output_type::ErrorsOnly;
    // Records at most one problem. Each check either returns or is one branch of an else-if chain,
    // so only the first failing check is reported.
    if (!errorsOnly && output.SelectedFields.empty()) {
        check.Problems.push_back({ProblemCode::NoOutputFields, "Please select at least one output field"});
        return;
    }
    // With any nonzero value, the names are file paths. The table comparisons with the input below
    // do not apply to them, so the function returns after the file checks.
    if (output.WriteToTextFiles != 0) {
        if (output.ErrorTableName.empty()) {
            check.Problems.push_back({ProblemCode::NoErrorFile, "Please specify a filename for Errors."});
        } else if (output.OutputTableName.empty()) {
            check.Problems.push_back({ProblemCode::NoOutputFile, "Please specify a filename for Output."});
        } else if (std::any_of(lists.begin(), lists.end(), [](const std::string& l) { return l.empty(); })) {
            check.Problems.push_back({ProblemCode::NoListFile, "the job names no file for one of its lists"});
        }
        return;
    }
    const std::string& input = config.InputTableName.Value;
    if (!errorsOnly && output.OutputTableName.empty()) {
        check.Problems.push_back(
            {ProblemCode::NoOutputTable, "Please specify an Output Table name before proceeding."});
    } else if (output.ErrorTableName.empty()) {
        check.Problems.push_back(
            {ProblemCode::NoErrorTable, "Please specify an Error Table name before proceeding."});
    } else if (!errorsOnly && output.OutputTableName == input) {
        check.Problems.push_back(
            {ProblemCode::OutputIsInputTable,
             "The table name that you have requested for output is already in use by the "
             "input table. Please specify a different table name."});
    } else if (output.ErrorTableName == input) {
        check.Problems.push_back(
            {ProblemCode::ErrorIsInputTable,
             "The table name that you have requested for error repoting is already in use "
             "by the input table. Please specify a different table name."});
    } else if (std::any_of(lists.begin(), lists.end(),
                           [&](const std::string& l) { return l.empty() || l == input; })) {
        check.Problems.push_back(
            {ProblemCode::NoListTable, "the job names no usable table for one of its lists"});
    }
}

} // namespace

// Uses only the error's first record, its state line followed by its error line.
std::string UnreadableDatabaseText(const odbc::DatabaseError& error) {
    return "The database cannot be read: " + odbc::StateLine(error.First(), false) + " " +
           odbc::ErrorLine(error.First(), false);
}

// Any DatabaseError that escapes the staged checks replaces them with a single DatabaseUnreadable
// problem. Warnings and problems gathered before the throw are not returned.
JobCheck Job::Check(bool settleFields, const std::string& tqoPath) {
    try {
        return CheckOnDatabase(settleFields, tqoPath);
    } catch (const odbc::DatabaseError& error) {
        // The database's own words, after its state.
        JobCheck check;
        check.Problems.push_back({ProblemCode::DatabaseUnreadable, UnreadableDatabaseText(error)});
        return check;
    }
}

// Returns early where later stages depend on an earlier one: no engine, a missing input table, or
// columns that cannot be listed. Otherwise it fills InputColumns, Fields, ListNames, Existing and
// the two table-exists flags for the caller.
JobCheck Job::CheckOnDatabase(bool settleFields, const std::string& tqoPath) {
    JobCheck check;
    // Without an engine there are no column settings or list names to check against, so nothing
    // further is checked.
    if (engine_ == nullptr) {
        check.Problems.push_back(
            {ProblemCode::UnknownFunction, UnknownFunctionText(config_.FunctionId.Value)});
        return check;
    }
    // A code the function does not name runs as any other code; the user hears of it, the run goes on.
    for (std::string& note : UnknownKindCodes(config_)) {
        check.Warnings.push_back(std::move(note));
    }
    // A file that is no database lists no tables; it says what it is when asked for something.
    odbc::Dialect::Of(connection_).CheckReadable(connection_);
    const std::string& input = config_.InputTableName.Value;
    const std::vector<std::string> tables = odbc::ListTables(connection_);
    // Matches names exactly, so "Orders" does not count as "orders"; MissingTableText then
    // suggests the near match.
    const auto exists = [&](const std::string& name) {
        return std::find(tables.begin(), tables.end(), name) != tables.end();
    };
    if (!exists(input)) {
        check.Problems.push_back({ProblemCode::MissingInputTable, MissingTableText(input, tables)});
        return check;
    }
    // Has its own catch so the message names the input table, instead of reporting the whole
    // database as unreadable.
    try {
        check.InputColumns = odbc::ListColumns(connection_, input);
    } catch (const odbc::DatabaseError& error) {
        check.Problems.push_back({ProblemCode::InputColumnsUnlisted,
                                  "The columns of input table " + input +
                                      " cannot be listed: " + odbc::StateLine(error.First(), false) + " " +
                                      odbc::ErrorLine(error.First(), false)});
        return check;
    }

    // Settling may drop selected fields that the output type does not offer. The warning built
    // from tqoPath is added only when something was dropped.
    if (settleFields) {
        bool dropped = false;
        SettleSelectedFields(output_, AvailableFields(output_.OutputType), dropped);
        if (dropped) {
            check.Warnings.push_back(SelectedFieldsWarning(tqoPath));
        }
    }
    // Copied after settling, so the list reflects any fields that were dropped.
    check.Fields = output_.SelectedFields;
    check.ListNames = engine_->ListNames();

    const std::size_t columns = check.InputColumns.size();
    // Every setting is checked, and each out-of-range one adds its own problem. Positions count
    // from 0, so a 5-column table accepts 0 to 4 and rejects -1 and 5.
    for (const ColumnSetting& setting : engine_->ColumnSettings()) {
        if (setting.Value < 0 || static_cast<std::size_t>(setting.Value) >= columns) {
            check.Problems.push_back(
                {ProblemCode::ColumnOutsideTable,
                 "The setting " + setting.Name + " names column position " + std::to_string(setting.Value) +
                     ", but input table " + input + " has " + std::to_string(columns) +
                     " columns. Column positions count from 0: " + ColumnsText(check.InputColumns) + "."});
        }
    }
    for (const OutputFieldPtr& field : output_.SelectedFields) {
        // Only fields with WorkArea 0 are checked against the table, and their columns count from
        // 1: a 5-column table accepts 1 to 5.
        if (field->WorkArea == 0 &&
            (field->ColumnNumber < 1 || static_cast<std::size_t>(field->ColumnNumber) > columns)) {
            check.Problems.push_back({ProblemCode::FieldOutsideTable,
                                      "The output field " + field->Name + " names column " +
                                          std::to_string(field->ColumnNumber) + ", but input table " + input +
                                          " has " + std::to_string(columns) + " columns."});
        }
    }

    CheckSinkNames(config_, output_, check.ListNames, check);
    // The sink-conflict and file checks run only when nothing failed before them, so they see
    // usable names and positions.
    if (check.Problems.empty()) {
        for (std::string& problem : SinkProblems(connection_, config_, output_, check.ListNames)) {
            check.Problems.push_back({ProblemCode::SinkConflict, std::move(problem)});
        }
        // Reports only the first file that cannot be opened.
        if (const std::optional<UnopenableFile> file =
                FirstUnopenableFile(config_, output_, check.ListNames)) {
            check.Problems.push_back({ProblemCode::UnopenableFile, file->Problem()});
        }
    }

    const bool errorsOnly = output_.OutputType == output_type::ErrorsOnly;
    // In text mode, Existing collects the output, error and list paths already on disk, skipping
    // empty names. The error_code overload returns false instead of throwing when a path cannot be
    // examined, so such a file is treated as absent. The table flags and the write probe are left
    // untouched.
    if (output_.WriteToTextFiles != 0) {
        std::vector<std::string> files = {output_.OutputTableName, output_.ErrorTableName};
        files.insert(files.end(), check.ListNames.begin(), check.ListNames.end());
        for (const std::string& file : files) {
            std::error_code ignored;
            if (!file.empty() && std::filesystem::exists(file, ignored)) {
                check.Existing.push_back(file);
            }
        }
        return check;
    }
    // In an errors-only job the output table is never marked as existing, whatever its name.
    check.OutputTableExists = !errorsOnly && exists(output_.OutputTableName);
    check.ErrorTableExists = exists(output_.ErrorTableName);
    if (check.OutputTableExists) {
        check.Existing.push_back(output_.OutputTableName);
    }
    if (check.ErrorTableExists) {
        check.Existing.push_back(output_.ErrorTableName);
    }
    // A database that refuses writes (a read-only file, a read-only server) refuses the run's first table
    // statement: asked now, with the words the run would use.
    if (check.Problems.empty()) {
        // The probe drops the output table if it exists, otherwise the error table if it exists,
        // otherwise names no table. For example, with both tables present it drops the output
        // table. It creates the error table in errors-only jobs and the output table otherwise.
        const std::string toDrop = check.OutputTableExists  ? output_.OutputTableName
                                   : check.ErrorTableExists ? output_.ErrorTableName
                                                            : std::string();
        const std::string toCreate = errorsOnly ? output_.ErrorTableName : output_.OutputTableName;
        std::string refusal = TableWriteRefusal(connection_, toDrop, toCreate);
        if (!refusal.empty()) {
            check.Problems.push_back({ProblemCode::DatabaseRefusesWrites, std::move(refusal)});
        }
    }
    // Existing list tables go after the output and error tables, matched by exact name.
    for (const std::string& list : check.ListNames) {
        if (exists(list)) {
            check.Existing.push_back(list);
        }
    }
    return check;
}

} // namespace qeltraq
