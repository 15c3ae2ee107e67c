#include "job/JobRun.h"

#include "job/Job.h"
#include "job/SinkRules.h"

#include "job/EngineWorkers.h"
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
               JobObserver& observer, RowRange rows, WorkerOptions workers,
               std::optional<RunProgress> progress)
    : run_(context), plan_(plan), output_(output), engine_(engine), observer_(observer), rows_(rows),
      workers_(workers), direct_(context), progressPlan_(std::move(progress)) {}

JobRun::~JobRun() {
    run_.SetWriter(nullptr);
    run_.SetAppending(nullptr);
    run_.SetCheckpoint(nullptr);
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
    run_.SetCheckpoint(nullptr);
    if (progress_) {
        // Text files: what was written up to the last whole row is recorded, so a resumption redoes less.
        progress_->CheckpointQuietly();
    }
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
    const bool resuming = progressPlan_ && progressPlan_->Resuming;
    if (progressPlan_) {
        progress_.emplace(run_, outcome_, progressPlan_->Base);
    }
    if (resuming) {
        // Before anything can take a snapshot of them.
        TakeUpFigures();
        // The tables or files are taken up where the stopped run's record ends, lists included.
        appendPoint_ = AppendPoint{progressPlan_->Base.RowsDone, progressPlan_->Base.FileLengths};
        run_.SetAppending(&appendPoint_);
    } else if (progress_) {
        progress_->Forget();
    }
    if (run_.TextMode()) {
        records_ = std::make_unique<TextRecordSink>(run_);
    } else {
        records_ = std::make_unique<TableRecordSink>(run_);
    }
    run_.SetRecords(records_.get());
    run_.SetWriter(&direct_);
    records_->Prepare(
        SinkPlan{plan_.OutputTableExists, plan_.ErrorTableExists, resuming ? &appendPoint_ : nullptr});
    CheckColumnSettings();
    engine_.OpenLists(run_);
    if (progress_) {
        progress_->Begin(resuming);
    }
    // Rows written to tables are kept and committed in groups from here on.
    writes_ = std::make_unique<WriteGroup>(run_);
    run_.SetWriter(writes_.get());
    if (progress_ && !run_.TextMode()) {
        writes_->SetProgress(&*progress_);
    }
    if (progress_ && run_.TextMode()) {
        run_.SetCheckpoint([this] { progress_->CheckpointIfDue(); });
    }
}

void JobRun::TakeUpFigures() {
    const ProgressState& base = progressPlan_->Base;
    outcome_.RowsProcessed = base.RowsDone;
    outcome_.RowsBefore = base.RowsDone;
    outcome_.RowsRejected = base.RowsRejected;
    outcome_.RowsByCode = base.RowsByCode;
    outcome_.RejectedByCode = base.RejectedByCode;
    outcome_.ReasonTexts = base.ReasonTexts;
}

void JobRun::ReportResumption() {
    const ProgressState& base = progressPlan_->Base;
    observer_.ProgressPosition(base.RowsDone);
    run_.AddMessage("Resuming the stopped job after record " + std::to_string(base.RowsDone) + ": " +
                    std::to_string(base.RowsDone) + " rows were done, " + std::to_string(base.RowsRejected) +
                    " of them rejected.");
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
    const auto readRow = [&reader, &types](Row& row) { return reader.FetchRow(types, row); };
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
    std::uint64_t place = 0;
    const NextRow next = [&](std::uint32_t& recordId) -> const Row* {
        for (;;) {
            if (place >= rows_.End) {
                return nullptr;
            }
            const Row* row = &own;
            if (ahead) {
                row = ahead->Next();
                if (row == nullptr) {
                    return nullptr;
                }
            } else if (!readRow(own)) {
                return nullptr;
            }
            // A row's record id is its place in the whole table, also for rows read past.
            ++place;
            if (place > rows_.First) {
                recordId = static_cast<std::uint32_t>(place);
                return row;
            }
        }
    };
    if (workers_.Count > 1 && workers_.OnlyIfSlow) {
        // An engine whose calls cost less than this leaves the job to the database: workers would add
        // their messages and processes to every row and gain nothing.
        constexpr std::chrono::microseconds WorthAWorker{10};
        constexpr std::uint64_t TimedRows = 200;
        // An engine's first calls load what it answers from (the reference engine builds its city): they
        // are answered first and not timed.
        constexpr std::uint64_t WarmingRows = 16;
        std::chrono::steady_clock::duration callTime{};
        if (!AnswerHere(next, WarmingRows) || !AnswerHere(next, TimedRows, &callTime)) {
            return;
        }
        if (callTime < WorthAWorker * TimedRows) {
            AnswerHere(next);
            return;
        }
    }
    if (workers_.Count > 1 && AnswerInWorkers(next)) {
        return;
    }
    AnswerHere(next);
}

bool JobRun::AnswerHere(const NextRow& next, std::uint64_t limit,
                        std::chrono::steady_clock::duration* callTime) {
    for (std::uint64_t answered = 0; answered < limit; ++answered) {
        run_.CheckCancel();
        std::uint32_t recordId = 0;
        const Row* row = nullptr;
        try {
            row = next(recordId);
        } catch (const odbc::DatabaseError& error) {
            // The rows before the failing one were answered and are kept; the job ends as aborted.
            run_.StopOnDatabaseError("Couldn't retrieve records from table.", error);
        }
        if (row == nullptr) {
            return false;
        }
        ++outcome_.RowsProcessed;
        if (callTime == nullptr) {
            RowDone(engine_.ProcessRecord(run_, *row, recordId));
            continue;
        }
        engine_.FillWorkArea1(*row);
        const auto start = std::chrono::steady_clock::now();
        run_.CallEngine(engine_.WorkArea1(), engine_.PassWorkArea2() ? engine_.WorkArea2() : nullptr);
        *callTime += std::chrono::steady_clock::now() - start;
        RowDone(engine_.ProcessAnswered(run_, *row, recordId));
    }
    return true;
}

namespace {

// The engine's work areas point into a worker's slot while the run uses the workers, and back at the
// engine's own buffers however the run leaves.
class SlotAreas {
  public:
    explicit SlotAreas(Function& engine) : engine_(engine) {}
    ~SlotAreas() { engine_.UseWorkAreas(nullptr, nullptr); }
    SlotAreas(const SlotAreas&) = delete;
    SlotAreas& operator=(const SlotAreas&) = delete;

  private:
    Function& engine_;
};

// A row's values on one line, for the message that names the row an engine worker failed on.
std::string RowText(const Row& row) {
    constexpr std::size_t Longest = 200;
    std::string text;
    for (const std::string& value : row) {
        if (!text.empty()) {
            text += " | ";
        }
        text += value;
        if (text.size() > Longest) {
            text.resize(Longest);
            text += "...";
            break;
        }
    }
    return text;
}

} // namespace

bool JobRun::AnswerInWorkers(const NextRow& next) {
    const std::string program = EngineWorkers::FindProgram();
    if (program.empty()) {
        outcome_.WorkerNote =
            "the engine worker program (qeltraq-engine-worker) was not found beside the engine "
            "library; the rows were answered in one process";
        return false;
    }
    std::optional<EngineWorkers> workers;
    try {
        const std::uint64_t end = std::min<std::uint64_t>(rows_.End, outcome_.RowsCounted);
        const std::uint64_t rows = end > rows_.First ? end - rows_.First : 0;
        workers.emplace(program, workers_.Count, engine_.WorkArea2Size(), static_cast<std::size_t>(rows),
                        workers_.Hang);
    } catch (const WorkerStartFailure& failure) {
        outcome_.WorkerNote = std::string(failure.what()) + "; the rows were answered in one process";
        return false;
    }
    outcome_.Workers = workers->Count();
    SlotAreas areas(engine_);

    // One block of rows per slot: the rows themselves stay here, for the records written once answered.
    struct Block {
        std::vector<Row> Rows;
        std::size_t Count = 0;
        std::uint32_t FirstRecordId = 0;
    };
    const std::size_t slots = workers->Slots();
    // Blocks grow to about a tenth of a second of calls, up to what a slot holds: large enough that their
    // messages cost nothing beside the calls, small enough that a slow engine's rows reach the tables (and
    // the progress bar) steadily from the start.
    constexpr std::chrono::milliseconds BlockTime{100};
    constexpr std::size_t FirstBlockRows = 16;
    std::size_t blockRows = std::min(workers->RowsPerSlot(), FirstBlockRows);
    std::vector<Block> blocks(slots);
    std::vector<std::chrono::steady_clock::time_point> sentAt(slots);
    std::size_t sent = 0;
    std::size_t written = 0;
    bool ended = false;
    std::optional<odbc::DatabaseError> readFailure;
    for (;;) {
        // Every slot busy, as far as the rows go.
        while (!ended && sent - written < slots) {
            run_.CheckCancel();
            const std::size_t slot = sent % slots;
            Block& block = blocks[slot];
            block.Count = 0;
            while (block.Count < blockRows) {
                std::uint32_t recordId = 0;
                const Row* row = nullptr;
                try {
                    row = next(recordId);
                } catch (const odbc::DatabaseError& error) {
                    // The rows read before it are answered and written first, as in one process.
                    readFailure = error;
                }
                if (row == nullptr) {
                    ended = true;
                    break;
                }
                if (block.Count == 0) {
                    block.FirstRecordId = recordId;
                }
                if (block.Rows.size() <= block.Count) {
                    block.Rows.emplace_back();
                }
                Row& kept = block.Rows[block.Count];
                kept = *row;
                engine_.UseWorkAreas(workers->WorkArea1(slot, block.Count),
                                     workers->WorkArea2(slot, block.Count));
                engine_.FillWorkArea1(kept);
                ++block.Count;
            }
            if (block.Count == 0) {
                break;
            }
            workers->Send(slot, block.Count, engine_.PassWorkArea2());
            sentAt[slot] = std::chrono::steady_clock::now();
            ++sent;
        }
        if (written == sent) {
            break;
        }
        const std::size_t slot = written % slots;
        const Block& block = blocks[slot];
        const EngineWorkers::State state = workers->Wait(slot, std::chrono::milliseconds(100));
        if (state == EngineWorkers::State::Waiting) {
            run_.CheckCancel();
            continue;
        }
        if (state == EngineWorkers::State::Answered) {
            const auto took = std::chrono::steady_clock::now() - sentAt[slot];
            const auto perRow = std::max<std::chrono::steady_clock::duration>(took / block.Count,
                                                                              std::chrono::microseconds(1));
            blockRows = std::clamp<std::size_t>(static_cast<std::size_t>(BlockTime / perRow), 1,
                                                workers->RowsPerSlot());
        }
        const std::size_t answered =
            state == EngineWorkers::State::Answered ? block.Count : workers->FailedRow(slot);
        for (std::size_t i = 0; i < answered; ++i) {
            engine_.UseWorkAreas(workers->WorkArea1(slot, i), workers->WorkArea2(slot, i));
            ++outcome_.RowsProcessed;
            RowDone(engine_.ProcessAnswered(run_, block.Rows[i],
                                            block.FirstRecordId + static_cast<std::uint32_t>(i)));
        }
        if (state == EngineWorkers::State::Failed) {
            const std::uint32_t recordId = block.FirstRecordId + static_cast<std::uint32_t>(answered);
            if (workers->FailureWasHang()) {
                run_.AddMessage("The geocoding engine did not answer record " + std::to_string(recordId) +
                                " within " + std::to_string(workers_.Hang.count()) +
                                " seconds; its worker process was stopped.");
            } else {
                run_.AddMessage("The geocoding engine failed on record " + std::to_string(recordId) +
                                ": its worker process " + workers->FailureCause() + ".");
            }
            run_.AddMessage("Record " + std::to_string(recordId) + ": " + RowText(block.Rows[answered]));
            run_.Stop(StopReason::EngineError);
        }
        ++written;
    }
    if (readFailure) {
        run_.StopOnDatabaseError("Couldn't retrieve records from table.", *readFailure);
    }
    return true;
}

void JobRun::RowDone(bool accepted) {
    CountCodes(accepted);
    if (!accepted) {
        ++outcome_.RowsRejected;
    }
    observer_.ProgressStep();
    if (output_.EnableMaxRejects != 0 &&
        outcome_.RowsRejected >= static_cast<std::uint32_t>(output_.MaxRejects)) {
        run_.AddMessage("Maximum number (" + std::to_string(outcome_.RowsRejected) +
                        ") of rejected records reached!");
        run_.AddMessage("Correct rejects or uncheck the ENABLE MAX REJECTS button and re-run");
        run_.Stop(StopReason::MaxRejects);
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
    run_.SetCheckpoint(nullptr);
    if (progress_) {
        // Text files: every line is on the disk before the files close and the record says so.
        progress_->CheckpointNow();
    }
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
    if (progress_) {
        progress_->Complete();
    }
    run_.AddMessage("");
    run_.AddMessage("Job complete!");
    // A run of a share of the rows (a slice of a job) processed those alone, not the table's count.
    run_.AddMessage(std::to_string(rows_.Whole() ? outcome_.RowsCounted : outcome_.RowsProcessed) +
                    " records were processed.");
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
        if (progressPlan_ && progressPlan_->Resuming) {
            ReportResumption();
        }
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
