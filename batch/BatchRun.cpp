/*
 * Drives one batch job from Start to either FinishNormally or EndJob. Start resets the run state,
 * picks a text or table record sink, checks the column settings, opens the engine's lists, begins
 * commit grouping and counts the input rows. ReadRows then fetches each row, reads its columns
 * with FetchValue and hands the row to the engine. Every failure path reports through the monitor
 * and calls EndJob, which jobAborted_ lets close the sinks, commits and lists only once.
 */
#include "batch/BatchRun.h"

#include "batch/FetchValue.h"
#include "batch/TableRecordSink.h"
#include "batch/TextRecordSink.h"

#include <algorithm>
#include <cstdio>

namespace qeltraq {

BatchRun::BatchRun(const odbc::Connection& connection, const Configuration& config,
                   OutputConfiguration& output, BatchMonitor& monitor, Prompter& prompter)
    : connection_(connection), config_(config), output_(output), monitor_(monitor), prompter_(prompter) {}

BatchRun::~BatchRun() = default;

std::string BatchRun::ElapsedTimeText(std::int64_t seconds) {
    // Negative durations clamp to zero; 90061 seconds gives 1 days, 01 hours, 01 minutes, and 01
    // seconds.
    seconds = std::max<std::int64_t>(seconds, 0);
    char text[128];
    std::snprintf(text, sizeof text, "Elapsed time is %lld days, %02d hours, %02d minutes, and %02d seconds.",
                  static_cast<long long>(seconds / 86400), static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

void BatchRun::AddDiagnostic(const odbc::Diagnostic& diag, bool lineFeed) {
    AddMessage(odbc::StateLine(diag, lineFeed));
    AddMessage(odbc::ErrorLine(diag, lineFeed));
}

bool BatchRun::ContinueUnlessCancelled() {
    if (monitor_.PumpAndCheckCancel()) {
        // The flag is set before EndJob so that its message says the user aborted the job.
        cancelRequested_ = true;
        EndJob();
        return false;
    }
    return true;
}

bool BatchRun::RowWritten() {
    odbc::Diagnostic diag;
    // A commit happens inside RowWritten only when the group is full or old enough; a failed
    // commit ends the job with the database's message.
    if (commits_.RowWritten(diag)) {
        return true;
    }
    AddMessage("The database did not allow the written records to be committed.");
    AddMessage("Here is the error message that it returned:");
    AddDiagnostic(diag, false);
    EndJob();
    return false;
}

bool BatchRun::QueryInputColumns(std::vector<odbc::ColumnInfo>& columns) {
    inputColumnTypes_.clear();
    odbc::Diagnostic diag;
    if (!odbc::ListColumns(connection_, config_.InputTableName.Value, columns, diag)) {
        AddMessage("Couldn't get source table fields.");
        AddDiagnostic(diag, true);
        EndJob();
        return false;
    }
    return true;
}

void BatchRun::RefreshTableFlags() {
    bool outputFound = false;
    bool errorFound = false;
    for (const std::string& name : odbc::ListTables(connection_)) {
        outputFound = outputFound || name == output_.OutputTableName;
        errorFound = errorFound || name == output_.ErrorTableName;
    }
    // For an errors-only job the output table counts as absent, even when a table of that name
    // exists.
    output_.OutputTableExists = outputFound && output_.OutputType != output_type::ErrorsOnly;
    output_.ErrorTableExists = errorFound;
}

void BatchRun::CloseFilesAndLists() {
    if (records_) {
        records_->Close();
    }
    // What was written before the job ended stays written.
    odbc::Diagnostic ignored;
    // The commit result is dropped here, so a failing final commit during an abort adds no further
    // message.
    commits_.End(ignored);
    if (function_ != nullptr) {
        function_->CloseLists(*this);
    }
}

void BatchRun::EndJob() {
    // Several nested failures of one job can each reach EndJob; only the first one reports and
    // closes.
    if (jobAborted_) {
        return;
    }
    jobAborted_ = true;
    AddMessage("");
    AddMessage(cancelRequested_ ? "The batch job was aborted by the user."
                                : "The batch job was aborted before having completed.");
    CloseFilesAndLists();
    AddMessage(ElapsedTimeText(std::time(nullptr) - startTime_));
    // Table flags are refreshed only when the output goes to tables.
    if (output_.WriteToTextFiles == 0) {
        RefreshTableFlags();
    }
    monitor_.SetWizardButtons(WizardButtons::BackOnly);
    monitor_.EnableCancel(false);
    monitor_.EnableStart(true);
}

bool BatchRun::CheckColumnSettings(const Function& function) {
    const std::uint32_t columns = InputColumnCount();
    const std::string& table = config_.InputTableName.Value;
    for (const ColumnSetting& setting : function.ColumnSettings()) {
        // Settings are 0-based positions, so with 4 input columns the values 0 to 3 pass and 4 is
        // refused.
        if (setting.Value < 0 || static_cast<std::uint32_t>(setting.Value) >= columns) {
            AddMessage("The setting " + setting.Name + " names column position " +
                       std::to_string(setting.Value) + ", but input table " + table + " has " +
                       std::to_string(columns) + " columns.");
            EndJob();
            return false;
        }
    }
    for (const OutputFieldPtr& field : output_.SelectedFields) {
        // Only fields with WorkArea 0 come from the input table, and their ColumnNumber counts
        // from 1, so with 4 columns the numbers 1 to 4 pass.
        if (field->WorkArea == 0 &&
            (field->ColumnNumber < 1 || static_cast<std::uint32_t>(field->ColumnNumber) > columns)) {
            AddMessage("The output field " + field->Name + " names column " +
                       std::to_string(field->ColumnNumber) + ", but input table " + table + " has " +
                       std::to_string(columns) + " columns.");
            EndJob();
            return false;
        }
    }
    return true;
}

bool BatchRun::Count(std::uint32_t& count) {
    odbc::Diagnostic diag;
    odbc::Statement statement = connection_.NewStatement(diag);
    if (!statement) {
        AddMessage("Couldn't allocate handle to count records in table.");
        AddDiagnostic(diag, true);
        EndJob();
        return false;
    }
    std::string sql = "SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(config_.InputTableName.Value);
    SQLRETURN rc = SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
    if (!odbc::Succeeded(rc)) {
        AddMessage("Couldn't count records in table.");
        AddDiagnostic(odbc::ReadDiagnostic(SQL_HANDLE_STMT, statement.Get()), true);
        EndJob();
        return false;
    }
    count = 0;
    bool first = true;
    for (;;) {
        if (!ContinueUnlessCancelled()) {
            return false;
        }
        rc = SQLFetch(statement.Get());
        if (!odbc::Succeeded(rc)) {
            // Only a failure of the first fetch is an error; once the count row has been read, the
            // end of the result set ends the loop with success.
            if (first) {
                AddMessage("Couldn't fetch count of records in table.");
                AddDiagnostic(odbc::ReadDiagnostic(SQL_HANDLE_STMT, statement.Get()), true);
                EndJob();
                return false;
            }
            return true;
        }
        if (first) {
            SQLUINTEGER value = 0;
            SQLLEN indicator = 0;
            // Only the first row's first column is read; any further rows are fetched and ignored
            // until the result set ends.
            SQLGetData(statement.Get(), 1, SQL_C_ULONG, &value, 0, &indicator);
            count = value;
            first = false;
        }
    }
}

bool BatchRun::ReadRows(std::uint32_t count) {
    odbc::Diagnostic diag;
    odbc::Statement statement = connection_.NewStatement(diag);
    if (!statement) {
        AddMessage("Couldn't allocate handlet to retrieve records from table.");
        AddDiagnostic(diag, true);
        EndJob();
        return false;
    }
    // The cursor type is set before SQLExecDirect, because ODBC does not allow it to change once
    // the statement has been executed.
    SQLSetStmtAttr(statement.Get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
    std::string sql = "SELECT * FROM " + odbc::QuoteIdentifier(config_.InputTableName.Value);
    if (!odbc::Succeeded(SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
        AddMessage("Couldn't retrieve records from table.");
        AddDiagnostic(odbc::ReadDiagnostic(SQL_HANDLE_STMT, statement.Get()), true);
        EndJob();
        return false;
    }

    // One Row is reused for every fetch, so each column string keeps its capacity, as FetchValue
    // expects. Its size comes from the column types learnt while the sink was prepared.
    Row row(inputColumnTypes_.size());
    std::uint32_t rejects = 0;
    // Record ids start at 1 and follow fetch order, one per row, whether the row was accepted or
    // rejected.
    std::uint32_t recordId = 1;
    for (;;) {
        if (!ContinueUnlessCancelled()) {
            return false;
        }
        // A failing fetch ends the rows like their end.
        if (!odbc::Succeeded(SQLFetch(statement.Get()))) {
            statement.Release();
            FinishNormally(count, rejects);
            // FinishNormally may itself call EndJob, so the result is read from jobAborted_ rather
            // than taken as true.
            return !jobAborted_;
        }
        for (std::size_t i = 0; i < inputColumnTypes_.size(); ++i) {
            FetchValue(statement.Get(), static_cast<SQLUSMALLINT>(i + 1), inputColumnTypes_[i], row[i]);
        }
        if (!function_->ProcessRecord(*this, row, inputColumnTypes_, recordId)) {
            ++rejects;
        }
        // A sink or the engine can end the job while processing a row; the loop then stops without
        // stepping the progress.
        if (jobAborted_) {
            return false;
        }
        ++recordId;
        monitor_.StepProgress();
        // With MaxRejects 10 the job ends once the tenth reject is counted, after that row's error
        // record has been written.
        if (output_.EnableMaxRejects != 0 && rejects >= static_cast<std::uint32_t>(output_.MaxRejects)) {
            AddMessage("Maximum number (" + std::to_string(rejects) + ") of rejected records reached!");
            AddMessage("Correct rejects or uncheck the ENABLE MAX REJECTS button and re-run");
            statement.Release();
            EndJob();
            return false;
        }
    }
}

void BatchRun::FinishNormally(std::uint32_t count, std::uint32_t rejects) {
    // When the sink cannot finish, this method neither commits nor closes the lists, and it writes
    // no completion lines.
    if (!records_->Finish()) {
        return;
    }
    odbc::Diagnostic diag;
    // The last group is committed before the lists close and before "Job complete!" is shown, so a
    // completed job has every row committed.
    if (!commits_.End(diag)) {
        AddMessage("The database did not allow the written records to be committed.");
        AddMessage("Here is the error message that it returned:");
        AddDiagnostic(diag, false);
        EndJob();
        return;
    }
    // A list whose last lines could not reach the disk is not a complete job.
    if (!function_->CloseLists(*this)) {
        EndJob();
        return;
    }
    AddMessage("");
    AddMessage("Job complete!");
    AddMessage(std::to_string(count) + " records were processed.");
    AddMessage("Of these, " + std::to_string(rejects) + " records were rejected.");
    if (output_.OutputType != output_type::ErrorsOnly) {
        AddMessage("Output Table " + output_.OutputTableName + " generated.");
    }
    AddMessage("Error Table " + output_.ErrorTableName + " generated.");
    AddMessage(ElapsedTimeText(std::time(nullptr) - startTime_));
    // Unlike the refresh in EndJob, this one runs for text-file jobs too.
    RefreshTableFlags();
    monitor_.EnableCancel(false);
    monitor_.EnableStart(true);
    monitor_.SetWizardButtons(WizardButtons::BackFinish);
}

bool BatchRun::Start(Function& function) {
    // The start time is taken first so that every EndJob, even one from Prepare, reports the time
    // elapsed since here.
    startTime_ = std::time(nullptr);
    function_ = &function;
    monitor_.EnableStart(false);
    monitor_.SetWizardButtons(WizardButtons::NoneFinishDisabled);
    monitor_.EnableCancel(true);
    cancelRequested_ = false;
    // Both flags are reset so that a later Start on the same run object can end a new job.
    jobAborted_ = false;
    monitor_.ClearMessages();
    monitor_.SetProgressPosition(0);
    // The column types are cleared here and refilled while the sink is prepared, which is why
    // CheckColumnSettings runs after Prepare.
    inputColumnTypes_.clear();

    if (output_.WriteToTextFiles != 0) {
        records_ = std::make_unique<TextRecordSink>(*this);
    } else {
        records_ = std::make_unique<TableRecordSink>(*this);
    }
    if (!records_->Prepare() || !CheckColumnSettings(function) || !function.OpenLists(*this)) {
        return false;
    }
    // Manual commit starts only after preparation succeeded; after an earlier return, the End in
    // CloseFilesAndLists finds no connection and does nothing.
    commits_.Begin(connection_);

    std::uint32_t count = 0;
    if (!Count(count)) {
        return false;
    }
    const std::string& table = config_.InputTableName.Value;
    // An empty input table ends the job as aborted, not as complete.
    if (count == 0) {
        AddMessage("Error: Input Table " + table + " has no records.");
        EndJob();
        return false;
    }
    AddMessage("Processing Input Table " + table + ". This table has " + std::to_string(count) + " records.");
    monitor_.SetProgressRange(count);
    // Gives the user one more chance to cancel before the first row is read.
    if (!ContinueUnlessCancelled()) {
        return false;
    }
    return ReadRows(count);
}

} // namespace qeltraq
