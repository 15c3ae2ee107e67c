#include "job/JobRun.h"

#include "job/Job.h"
#include "job/SinkRules.h"

#include "job/ReadAhead.h"
#include "job/WriteWorker.h"
#include "odbc/FetchValue.h"
#include "odbc/Odbc.h"
#include "odbc/TableReader.h"
#include "sinks/TableRecordSink.h"
#include "sinks/TextFile.h"
#include "sinks/TextRecordSink.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

namespace qeltraq {

namespace {

// The write group knows the worker while the rows are read. Leaving the row loop, the worker is forgotten
// first and then ends (its destructor runs the group handed to it), so that the run's end finds that group
// written and reports how it went from this thread.
class WorkerInUse {
  public:
    WorkerInUse(WriteGroup& writes, WriteWorker& worker) : writes_(writes) { writes_.SetWorker(&worker); }
    ~WorkerInUse() { writes_.SetWorker(nullptr); }
    WorkerInUse(const WorkerInUse&) = delete;
    WorkerInUse& operator=(const WorkerInUse&) = delete;

  private:
    WriteGroup& writes_;
};

} // namespace

JobRun::JobRun(RunContext& context, const JobCheck& plan, const OutputConfiguration& output, Function& engine,
               JobObserver& observer)
    : run_(context), plan_(plan), output_(output), engine_(engine), observer_(observer), direct_(context) {}

JobRun::~JobRun() {
    run_.SetWriter(nullptr);
}

std::string JobRun::Elapsed() {
    outcome_.ElapsedSeconds = std::time(nullptr) - startTime_;
    return ElapsedTimeText(outcome_.ElapsedSeconds);
}

void JobRun::EndWrites() {
    if (!writes_) {
        return;
    }
    // Taken first: whatever the commit answers, the group is over and later rows go out at once.
    const std::unique_ptr<WriteGroup> writes = std::move(writes_);
    run_.SetWriter(&direct_);
    writes->End();
}

void JobRun::CloseFilesAndLists() {
    if (records_) {
        records_->Close();
    }
    // What was written before the job ended stays written. A commit that fails here is not reported: the
    // job is already ending on the failure that stopped it, whose lines are the ones the user needs.
    try {
        EndWrites();
    } catch (const odbc::DatabaseError&) {
    }
    engine_.CloseLists(run_);
}

void JobRun::EndJob(StopReason reason) {
    try {
        // What was kept before the job ended is written; a refused row is reported before the end lines,
        // and is then the reason the job stopped.
        run_.FlushWrites();
    } catch (const JobStopped& stopped) {
        reason = stopped.Reason();
    }
    outcome_.End = run_.CancelRequested() ? JobEnd::Cancelled : JobEnd::Aborted;
    outcome_.Reason = run_.CancelRequested() ? StopReason::Cancelled : reason;
    run_.AddMessage("");
    run_.AddMessage(run_.CancelRequested() ? "The batch job was aborted by the user."
                                           : "The batch job was aborted before having completed.");
    CloseFilesAndLists();
    CountOnlyWritten();
    run_.AddMessage(Elapsed());
}

void JobRun::CountOnlyWritten() {
    // A row is counted as processed before the engine answers it, and its codes once its records were
    // handed over: a row that stopped the job on the way (its record refused, a full disk) has no codes and
    // is no processed row.
    std::uint32_t answered = 0;
    for (const auto& [codes, rows] : outcome_.RowsByCode) {
        answered += rows;
    }
    outcome_.RowsProcessed = std::min(outcome_.RowsProcessed, answered);
    if (records_) {
        records_->TakeBackUnwritten(outcome_);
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
            run_.Stop(StopReason::Refused);
        }
    }
    for (const OutputFieldPtr& field : output_.SelectedFields) {
        if (field->WorkArea == 0 &&
            (field->ColumnNumber < 1 || static_cast<std::size_t>(field->ColumnNumber) > columns)) {
            run_.AddMessage("The output field " + field->Name + " names column " +
                            std::to_string(field->ColumnNumber) + ", but input table " + table + " has " +
                            std::to_string(columns) + " columns.");
            run_.Stop(StopReason::Refused);
        }
    }
}

void JobRun::Prepare() {
    // The input's columns first: the sinks are made for them, and the rows are read by their types.
    try {
        run_.SetInputColumns(odbc::ListColumns(run_.Connection(), run_.Config().InputTableName.Value));
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't get source table fields.", error);
    }
    // Nothing is dropped or emptied before every rule that can be checked first holds.
    std::vector<std::string> problems;
    try {
        problems = SinkProblems(run_.Connection(), run_.Config(), output_, engine_.ListNames());
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't get source table fields.", error);
    }
    for (const std::string& problem : problems) {
        run_.AddMessage(problem);
    }
    if (!problems.empty()) {
        run_.Stop(StopReason::Refused);
    }
    // A file whose folder cannot hold it fails as its open would, with the same lines, but before any file
    // is created or emptied.
    if (const std::optional<UnopenableFile> file =
            FirstUnopenableFile(run_.Config(), output_, engine_.ListNames())) {
        run_.AddMessage(file->Failure);
        run_.AddMessage(OctalCause(file->Cause));
        run_.AddMessage(CauseText(file->Cause));
        run_.Stop(StopReason::FileError);
    }
    if (run_.TextMode()) {
        records_ = std::make_unique<TextRecordSink>(run_);
    } else {
        records_ = std::make_unique<TableRecordSink>(run_);
    }
    run_.SetRecords(records_.get());
    run_.SetWriter(&direct_);
    records_->Prepare(SinkPlan{plan_.OutputTableExists, plan_.ErrorTableExists});
    CheckColumnSettings();
    engine_.OpenLists(run_);
    // Rows written to tables are kept and committed in groups from here on.
    writes_ = std::make_unique<WriteGroup>(run_);
    run_.SetWriter(writes_.get());
}

std::uint32_t JobRun::Count() {
    odbc::Statement statement;
    try {
        statement = run_.Connection().NewStatement();
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't allocate handle to count records in table.", error);
    }
    try {
        statement.ExecuteDirect("SELECT COUNT(*) FROM " +
                                odbc::QuoteIdentifier(run_.Config().InputTableName.Value));
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't count records in table.", error);
    }
    std::uint32_t count = 0;
    try {
        for (bool first = true;; first = false) {
            run_.CheckCancel();
            if (!statement.Fetch()) {
                if (first) {
                    throw odbc::DatabaseError("The count query returned no row.");
                }
                return count;
            }
            if (first) {
                count = statement.UnsignedValue(1);
            }
        }
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't fetch count of records in table.", error);
    }
}

void JobRun::ReadRows() {
    odbc::TableReader reader;
    try {
        reader.Open(run_.Connection(), run_.Config().InputTableName.Value, run_.InputColumnTypes().size(),
                    !run_.TextMode());
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't retrieve records from table.", error);
    }

    // Where the rows come through a connection of their own, the groups of rows to write go to a thread
    // of their own, which alone uses the job's connection until the end of the rows.
    std::optional<WriteWorker> worker;
    std::optional<WorkerInUse> inUse;
    if (reader.OwnConnection() && !run_.TextMode()) {
        try {
            worker.emplace();
            inUse.emplace(*writes_, *worker);
        } catch (const std::system_error&) {
            // No thread to be had: the rows are written here, between the reads, as everywhere else.
            worker.reset();
        }
    }
    const ColumnTypes& types = run_.InputColumnTypes();
    // The next row into ROW; false at the end of the rows. A failing read throws DatabaseError.
    const auto readRow = [&reader, &types](Row& row) {
        if (!reader.Fetch()) {
            return false;
        }
        row.resize(types.size());
        for (std::size_t i = 0; i < types.size(); ++i) {
            odbc::FetchValue(reader.Get(), static_cast<SQLUSMALLINT>(i + 1), types[i], row[i]);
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
        try {
            if (ahead) {
                row = ahead->Next();
                if (row == nullptr) {
                    return;
                }
            } else if (!readRow(own)) {
                return;
            }
        } catch (const odbc::DatabaseError& error) {
            // The rows before the failing one were answered and are kept; the job ends as aborted.
            run_.StopOnDatabaseError("Couldn't retrieve records from table.", error);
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
            run_.Stop(StopReason::MaxRejects);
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
        run_.Stop(StopReason::FileError);
    }
    try {
        EndWrites();
    } catch (const odbc::DatabaseError& error) {
        run_.AddMessage("The database did not allow the written records to be committed.");
        run_.AddMessage("Here is the error message that it returned:");
        run_.AddDiagnostic(error.First(), false);
        run_.Stop(StopReason::DatabaseError);
    }
    // A list whose last lines could not reach the disk is not a complete job.
    if (!engine_.CloseLists(run_)) {
        run_.Stop(StopReason::FileError);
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
    outcome_.End = JobEnd::Completed;
    outcome_.Reason = StopReason::None;
}

StopReason JobRun::ReportUnexpected(const odbc::DatabaseError& error) {
    try {
        run_.StopOnDatabaseError("The database did not allow the job to go on.", error);
    } catch (const JobStopped& stopped) {
        return stopped.Reason();
    }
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
            run_.Stop(StopReason::Refused);
        }
        run_.AddMessage("Processing Input Table " + table + ". This table has " +
                        std::to_string(outcome_.RowsCounted) + " records.");
        observer_.ProgressRange(outcome_.RowsCounted);
        run_.CheckCancel();
        ReadRows();
        FinishNormally();
    } catch (const JobStopped& stopped) {
        EndJob(stopped.Reason());
    } catch (const odbc::DatabaseError& error) {
        // Every step above reports its own failures; a database failure that reaches here is still the
        // job's end, with the database's lines, never an escape from the run.
        EndJob(ReportUnexpected(error));
    }
    observer_.Ended(outcome_);
    return outcome_;
}

} // namespace qeltraq
