/*
 * Implements the check subcommand. It opens the job and prints the job's warnings and problems on
 * err. On out it then prints the function, its column mapping, where the output goes and which
 * tables a run would replace. Last, it sends some rows through the engine as a preview. Each
 * failed stage returns 2 at once, so the preview runs only for a job that has an engine and input
 * columns, that the check lets run, and that ReportExisting accepts.
 */
#include "cli/CheckCommand.h"

#include "batch/SettingFacts.h"
#include "cli/Connect.h"
#include "cli/JobLoading.h"
#include "cli/Summary.h"
#include "job/Job.h"

#include <ostream>

namespace qeltraq::cli {

namespace {

constexpr const char* Program = "qeltraq-batch: ";

// "house number <- column 1 HouseNumber" for every column the engine reads, with the setting's name.
void PrintMapping(const Function& engine, const std::vector<odbc::ColumnInfo>& columns, std::ostream& out) {
    out << "Columns the job reads (counted from 0):\n";
    const std::vector<std::string> mapping = ColumnMapping(engine, columns);
    const std::vector<ColumnSetting> settings = engine.ColumnSettings();
    // Pairs the i-th mapping line with the i-th column setting, so both lists are taken in the
    // same order.
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        out << "  " << mapping[i] << "   [" << settings[i].Name << "]\n";
    }
}

void PrintPreview(const std::vector<PreviewRow>& rows, const std::vector<odbc::ColumnInfo>& columns,
                  std::ostream& out) {
    out << "\nThe first " << rows.size() << " rows through the engine (nothing written):\n";
    for (const PreviewRow& row : rows) {
        out << "  row " << row.RecordId << ":";
        // Stops at the shorter of the row's values and the table's columns, so every value printed
        // has a column name beside it.
        for (std::size_t i = 0; i < row.Values.size() && i < columns.size(); ++i) {
            out << (i == 0 ? " " : ", ") << columns[i].Name << "=\"" << row.Values[i] << "\"";
        }
        out << "\n    -> return code " << row.ReturnCode << ", reason code '" << row.ReasonCode << "'"
            << (row.Text.empty() ? "" : ": " + row.Text) << (row.Accepted ? " (accepted)" : " (rejected)")
            << "\n";
    }
}

} // namespace

int CheckCommand(const RunOptions& options, std::size_t rows, std::ostream& out, std::ostream& err) {
    OpenedJob opened;
    if (!OpenJob(options.Tqi, options.Tqo, options.Connect, opened, err)) {
        return 2;
    }
    Job& job = *opened.Made;
    const Configuration& config = opened.Config;
    const OutputConfiguration& output = opened.Output;
    const JobCheck check = job.Check(true, options.Tqo);
    for (const std::string& warning : check.Warnings) {
        err << "Warning: " << warning << "\n";
    }
    for (const Problem& problem : check.Problems) {
        err << Program << problem << "\n";
    }
    // The problems are already on err. Without an engine or input columns there is nothing to map
    // or preview.
    if (job.Engine() == nullptr || check.InputColumns.empty()) {
        return 2;
    }
    out << "Function " << config.FunctionId.Value << " on input table " << config.InputTableName.Value << ", "
        << check.InputColumns.size() << " columns.\n";
    PrintMapping(*job.Engine(), check.InputColumns, out);
    out << "Output: " << check.Fields.size() << " fields to "
        << (output.WriteToTextFiles != 0 ? "the file " : "the table ") << output.OutputTableName
        << "; rejects to " << output.ErrorTableName << ".\n";
    for (const std::string& existing : check.Existing) {
        out << "A run replaces " << existing << (options.Replace ? "." : " (only with --replace).") << "\n";
    }
    // CanRun and ReportExisting are tested only after the mapping and the existing tables are
    // printed, so a job that cannot run still shows them.
    if (!check.CanRun() || !ReportExisting(check, output, options.Replace, err)) {
        return 2;
    }
    std::vector<PreviewRow> preview;
    std::string failure;
    // Preview fills `preview` from the engine. On failure its message goes to err and the status
    // is 2.
    if (!job.Preview(rows, preview, failure)) {
        err << Program << failure << "\n";
        return 2;
    }
    PrintPreview(preview, check.InputColumns, out);
    out << "\nThe job can run.\n";
    return 0;
}

} // namespace qeltraq::cli
