#include "job/JobRun.h"

#include "job/Job.h"
#include "job/SinkRules.h"

#include "batch/FetchValue.h"
#include "batch/ReadAhead.h"
#include "batch/WriteWorker.h"
#include "job/InputReader.h"
#include "odbc/Odbc.h"
#include "sinks/TableRecordSink.h"
#include "sinks/TextRecordSink.h"

#include <optional>
#include <string>
#include <system_error>

namespace qeltraq {

namespace {

// The run's context knows the worker while the rows are read. Leaving the row loop, the worker is forgotten
// first and then ends (its destructor runs the group handed to it), so that the run's end finds that group
// written and reports how it went from this thread.
class WorkerInUse {
  public:
    WorkerInUse(RunContext& run, WriteWorker& worker) : run_(run) { run_.SetWorker(&worker); }
    ~WorkerInUse() { run_.SetWorker(nullptr); }
    WorkerInUse(const WorkerInUse&) = delete;
    WorkerInUse& operator=(const WorkerInUse&) = delete;

  private:
    RunContext& run_;
};

} // namespace

JobRun::JobRun(RunContext& context, OutputConfiguration& output, Function& engine, JobObserver& observer)
    : run_(context), output_(output), engine_(engine), observer_(observer) {}

std::string JobRun::Elapsed() {
    outcome_.ElapsedSeconds = std::time(nullptr) - startTime_;
    return ElapsedTimeText(outcome_.ElapsedSeconds);
}

void JobRun::RefreshTableFlags() {
    bool outputFound = false;
    bool errorFound = false;
    for (const std::string& name : odbc::ListTables(run_.Connection())) {
        outputFound = outputFound || name == output_.OutputTableName;
        errorFound = errorFound || name == output_.ErrorTableName;
    }
    output_.OutputTableExists = outputFound && output_.OutputType != output_type::ErrorsOnly;
    output_.ErrorTableExists = errorFound;
}

void JobRun::CloseFilesAndLists() {
    if (records_) {
        records_->Close();
    }
    // What was written before the job ended stays written.
    odbc::Diagnostic ignored;
    run_.EndCommits(ignored);
    engine_.CloseLists(run_);
}

void JobRun::EndJob() {
    try {
        // What was kept before the job ended is written; a refused row is reported before the end lines.
        run_.FlushWrites();
    } catch (const JobStopped&) {
    }
    outcome_.End = run_.CancelRequested() ? JobEnd::Cancelled : JobEnd::Aborted;
    run_.AddMessage("");
    run_.AddMessage(run_.CancelRequested() ? "The batch job was aborted by the user."
                                           : "The batch job was aborted before having completed.");
    CloseFilesAndLists();
    run_.AddMessage(Elapsed());
    if (!run_.TextMode()) {
        RefreshTableFlags();
    }
}

void JobRun::CheckColumnSettings() {
    const std::size_t columns = run_.InputColumnTypes().size();
    const std::string& table = run_.Config().InputTableName.Value;
    for (const ColumnSetting& setting : engine_.ColumnSettings()) {
        if (setting.Value < 0 || static_cast<std::size_t>(setting.Value) >= columns) {
            run_.AddMessage("The setting " + setting.Name + " names column position " +
                            std::to_string(setting.Value) + ", but input table " + table + " has " +
                            std::to_string(columns) + " columns.");
            run_.Stop();
        }
    }
    for (const OutputFieldPtr& field : output_.SelectedFields) {
        if (field->WorkArea == 0 &&
            (field->ColumnNumber < 1 || static_cast<std::size_t>(field->ColumnNumber) > columns)) {
            run_.AddMessage("The output field " + field->Name + " names column " +
                            std::to_string(field->ColumnNumber) + ", but input table " + table + " has " +
                            std::to_string(columns) + " columns.");
            run_.Stop();
        }
    }
}

void JobRun::Prepare() {
    // Nothing is dropped or emptied before every rule that can be checked first holds.
    const std::vector<std::string> problems =
        SinkProblems(run_.Connection(), run_.Config(), output_, engine_.ListNames());
    for (const std::string& problem : problems) {
        run_.AddMessage(problem);
    }
    if (!problems.empty()) {
        run_.Stop();
    }
    if (run_.TextMode()) {
        records_ = std::make_unique<TextRecordSink>(run_);
    } else {
        records_ = std::make_unique<TableRecordSink>(run_);
    }
    run_.SetRecords(records_.get());
    records_->Prepare();
    CheckColumnSettings();
    engine_.OpenLists(run_);
    run_.BeginCommits();
}

std::uint32_t JobRun::Count() {
    odbc::Diagnostic diag;
    odbc::Statement statement = run_.Connection().NewStatement(diag);
    if (!statement) {
        run_.AddMessage("Couldn't allocate handle to count records in table.");
        run_.AddDiagnostic(diag, true);
        run_.Stop();
    }
    const std::string sql =
        "SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(run_.Config().InputTableName.Value);
    if (!statement.ExecuteDirect(sql, diag)) {
        run_.AddMessage("Couldn't count records in table.");
        run_.AddDiagnostic(diag, true);
        run_.Stop();
    }
    std::uint32_t count = 0;
    for (bool first = true;; first = false) {
        run_.CheckCancel();
        if (!statement.Fetch(diag)) {
            if (first) {
                run_.AddMessage("Couldn't fetch count of records in table.");
                run_.AddDiagnostic(diag, true);
                run_.Stop();
            }
            return count;
        }
        if (first) {
            count = statement.UnsignedValue(1);
        }
    }
}

void JobRun::ReadRows() {
    odbc::Diagnostic diag;
    InputReader reader;
    switch (reader.Open(run_.Connection(), run_.Config().InputTableName.Value, run_.InputColumnTypes().size(),
                        diag)) {
    case InputReader::Opened::NoHandle:
        run_.AddMessage("Couldn't allocate handlet to retrieve records from table.");
        run_.AddDiagnostic(diag, true);
        run_.Stop();
    case InputReader::Opened::Failed:
        run_.AddMessage("Couldn't retrieve records from table.");
        run_.AddDiagnostic(diag, true);
        run_.Stop();
    case InputReader::Opened::Yes:
        break;
    }

    // Where the rows come through a connection of their own, the groups of rows to write go to a thread
    // of their own, which alone uses the job's connection until the end of the rows.
    std::optional<WriteWorker> worker;
    std::optional<WorkerInUse> inUse;
    if (reader.OwnConnection() && !run_.TextMode()) {
        try {
            worker.emplace();
            inUse.emplace(run_, *worker);
        } catch (const std::system_error&) {
            // No thread to be had: the rows are written here, between the reads, as everywhere else.
            worker.reset();
        }
    }
    const ColumnTypes& types = run_.InputColumnTypes();
    // The next row into ROW; false at the end of the rows (a failing fetch ends them like their end).
    const auto readRow = [&reader, &types](Row& row) {
        odbc::Diagnostic ignored;
        if (!reader.Fetch(ignored)) {
            return false;
        }
        row.resize(types.size());
        for (std::size_t i = 0; i < types.size(); ++i) {
            FetchValue(reader.Get(), static_cast<SQLUSMALLINT>(i + 1), types[i], row[i]);
        }
        return true;
    };
    // And the rows themselves are read ahead on a third thread, which alone uses the reader's connection:
    // on PostgreSQL, where converting the values costs as much as the engine calls, this thread then only
    // calls the engine and keeps the rows.
    std::optional<ReadAhead> ahead;
    if (worker) {
        try {
            ahead.emplace(readRow);
        } catch (const std::system_error&) {
            // Read here instead.
        }
    }
    Row own(types.size());
    std::uint32_t recordId = 1;
    for (;;) {
        run_.CheckCancel();
        const Row* row = &own;
        if (ahead) {
            row = ahead->Next();
            if (row == nullptr) {
                return;
            }
        } else if (!readRow(own)) {
            return;
        }
        ++outcome_.RowsProcessed;
        const bool accepted = engine_.ProcessRecord(run_, *row, recordId);
        CountCodes(accepted);
        if (!accepted) {
            ++outcome_.RowsRejected;
        }
        ++recordId;
        observer_.ProgressStep();
        if (output_.EnableMaxRejects != 0 &&
            outcome_.RowsRejected >= static_cast<std::uint32_t>(output_.MaxRejects)) {
            run_.AddMessage("Maximum number (" + std::to_string(outcome_.RowsRejected) +
                            ") of rejected records reached!");
            run_.AddMessage("Correct rejects or uncheck the ENABLE MAX REJECTS button and re-run");
            run_.Stop();
        }
    }
}

void JobRun::CountCodes(bool accepted) {
    std::pair<std::string, std::string> key{std::string(engine_.Field1(wa1::GRC)),
                                            std::string(engine_.Field1(wa1::ReasonCode))};
    if (++outcome_.RowsByCode[key] == 1) {
        std::string text(engine_.Field1(wa1::Message));
        text.erase(text.find_last_not_of(' ') + 1);
        outcome_.ReasonTexts[key] = text;
    }
    if (!accepted) {
        ++outcome_.RejectedByCode[std::move(key)];
    }
}

void JobRun::FinishNormally() {
    run_.FlushWrites();
    if (!records_->Finish()) {
        run_.Stop();
    }
    odbc::Diagnostic diag;
    if (!run_.EndCommits(diag)) {
        run_.AddMessage("The database did not allow the written records to be committed.");
        run_.AddMessage("Here is the error message that it returned:");
        run_.AddDiagnostic(diag, false);
        run_.Stop();
    }
    // A list whose last lines could not reach the disk is not a complete job.
    if (!engine_.CloseLists(run_)) {
        run_.Stop();
    }
    run_.AddMessage("");
    run_.AddMessage("Job complete!");
    run_.AddMessage(std::to_string(outcome_.RowsCounted) + " records were processed.");
    run_.AddMessage("Of these, " + std::to_string(outcome_.RowsRejected) + " records were rejected.");
    if (output_.OutputType != output_type::ErrorsOnly) {
        run_.AddMessage("Output Table " + output_.OutputTableName + " generated.");
    }
    run_.AddMessage("Error Table " + output_.ErrorTableName + " generated.");
    run_.AddMessage(Elapsed());
    RefreshTableFlags();
    outcome_.End = JobEnd::Completed;
}

JobOutcome JobRun::Run() {
    startTime_ = std::time(nullptr);
    outcome_ = JobOutcome{};
    observer_.Started();
    observer_.MessagesCleared();
    observer_.ProgressPosition(0);
    try {
        Prepare();
        outcome_.RowsCounted = Count();
        const std::string& table = run_.Config().InputTableName.Value;
        if (outcome_.RowsCounted == 0) {
            run_.AddMessage("Error: Input Table " + table + " has no records.");
            run_.Stop();
        }
        run_.AddMessage("Processing Input Table " + table + ". This table has " +
                        std::to_string(outcome_.RowsCounted) + " records.");
        observer_.ProgressRange(outcome_.RowsCounted);
        run_.CheckCancel();
        ReadRows();
        FinishNormally();
    } catch (const JobStopped&) {
        EndJob();
    }
    observer_.Ended(outcome_);
    return outcome_;
}

} // namespace qeltraq
