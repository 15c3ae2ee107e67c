#pragma once
// One batch job: the only thing a front end touches. It owns its engine (made from the input
// configuration's function identifier), checks itself before a run, and runs: prepares the sinks and the
// engine's lists, counts and reads every row of the input table, hands each row to the engine, honours
// cancel and the maximum number of rejects, and reports through an observer. It ends in one place.
//
//   Job job(connection, config, output, prompter);          // engine call: Qelgeo of the engine library
//   JobCheck check = job.Check();                          // problems, tables that would be replaced, ...
//   if (check.CanRun()) { JobOutcome outcome = job.Run(observer, cancel); }
//
// Several jobs may live in one process, each with its own engine object and engine call.

#include "batch/EngineCall.h"
#include "batch/Function.h"
#include "batch/JobObserver.h"
#include "batch/JobOutcome.h"
#include "batch/Prompter.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "job/ProgressState.h"
#include "job/Rejects.h"
#include "job/RowRange.h"
#include "odbc/Odbc.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qeltraq {

// What keeps a job from running, so that a front end picks its way of saying it without reading the text.
enum class ProblemCode {
    UnknownFunction,
    DatabaseUnreadable,
    MissingInputTable,
    InputColumnsUnlisted,
    ColumnOutsideTable,
    FieldOutsideTable,
    NoOutputFields,
    NoOutputFile,
    NoErrorFile,
    NoListFile,
    NoOutputTable,
    NoErrorTable,
    OutputIsInputTable,
    ErrorIsInputTable,
    NoListTable,
    SinkConflict,
    // A text file in a folder that is missing or no folder; the run reports it as the open that fails.
    UnopenableFile,
    DatabaseRefusesWrites,
};

struct Problem {
    ProblemCode Code;
    std::string Text;

    friend bool operator==(const Problem& problem, std::string_view text) { return problem.Text == text; }
    friend std::ostream& operator<<(std::ostream& out, const Problem& problem) { return out << problem.Text; }
};

// What the checks before a run found, and so the plan the run carries out: the problems that keep it from
// starting, the tables or files it replaces, the settled fields, the input columns.
struct JobCheck {
    // Each with its message; the job cannot run while any is left.
    std::vector<Problem> Problems;
    // Notes that do not stop the job (kind codes the function does not name, output fields of a loaded
    // "Custom" list that were dropped); never part of the run's own messages.
    std::vector<std::string> Warnings;
    // The output, error and list tables (or files) that exist now and that a run would replace.
    std::vector<std::string> Existing;
    // Whether the output and error tables are among them (tables only; the run drops them first).
    bool OutputTableExists = false;
    bool ErrorTableExists = false;
    // The list tables (or files) the job writes.
    std::vector<std::string> ListNames;
    // The output fields as settled: the available fields of the output type, or the matched "Custom" list.
    OutputFieldList Fields;
    // The input table's columns, in the column order of the run (empty when the table does not exist).
    std::vector<odbc::ColumnInfo> InputColumns;

    bool CanRun() const { return Problems.empty(); }

    // The first problem a front end must refuse the job for before its run; null when the run may start.
    // A text file that cannot be opened is not one: the run itself reports it, in its message list with the
    // lines of the open that fails, before anything is created or emptied.
    const Problem* Blocking() const {
        for (const Problem& problem : Problems) {
            if (problem.Code != ProblemCode::UnopenableFile) {
                return &problem;
            }
        }
        return nullptr;
    }
};

// One input row as the engine answered it, without anything written.
struct PreviewRow {
    std::uint32_t RecordId = 0;
    Row Values;
    std::string ReturnCode;
    std::string ReasonCode;
    std::string Text; // the engine's message, blanks removed
    bool Accepted = false;
};

// Whether the stopped run of a job can be taken up where its last commit ended, so that the tables or
// files end as one uninterrupted run would leave them.
struct ResumeCheck {
    enum class Status {
        Ready,
        // No record of a run of this job (its tables were never written, or a new run was stopped before
        // its first record).
        NothingToResume,
        // The last run completed: a resumption would write nothing.
        Completed,
        // The record is there, but something changed since that would make the result differ.
        Refused,
    };
    Status State = Status::NothingToResume;
    // Why not, in one sentence; for Ready, where the run goes on.
    std::string Text;
    // The stopped run's record (for Ready, Completed and Refused).
    ProgressState Progress;

    bool CanResume() const { return State == Status::Ready; }
};

class Job {
  public:
    // Makes the engine of the configuration's function identifier. The engine call defaults to Qelgeo of
    // the engine library.
    Job(const odbc::Connection& connection, const Configuration& config, OutputConfiguration& output,
        Prompter& prompter, EngineCall engineCall = nullptr);
    // Runs an engine that the caller keeps (the wizard's current engine, tests).
    Job(const odbc::Connection& connection, const Configuration& config, OutputConfiguration& output,
        Prompter& prompter, Function& engine, EngineCall engineCall = nullptr);
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // The job's engine; null when the function identifier is unknown (Check then says so).
    Function* Engine() { return engine_; }
    const Function* Engine() const { return engine_; }

    // The fields an output record can be made of for an output type, in the order the output page lists
    // them: the input columns ("Custom" only), the Work Area 1 catalogue, the engine's Work Area 2 catalogue.
    OutputFieldList AvailableFields(std::int32_t outputType) const;
    // The same for a function identifier alone, without a job or its input table: the Work Area 1 and Work
    // Area 2 catalogues ("Custom" adds the input columns, which only a job with its table knows). Empty for
    // an unknown identifier.
    static OutputFieldList FunctionFields(const std::string& functionId, std::int32_t outputType);

    // The checks made before a run, without writing anything. With `settleFields` the selected fields are
    // first settled as after loading a .TQO file (`tqoPath` names it in the warning). A database that
    // cannot answer is a problem with its message.
    JobCheck Check(bool settleFields = false, const std::string& tqoPath = {});

    // The first `rows` rows of the input table sent through the engine, judged as a run judges them; nothing
    // is written. False with the reason in `failure` when the rows cannot be read.
    bool Preview(std::size_t rows, std::vector<PreviewRow>& preview, std::string& failure);
    // The input row of record id ID (its place in the table, as a run counts it), answered as Preview
    // answers rows, and the names of its columns: a front end shows what the job made of one row. False
    // with the reason in `failure` when the table has no such row or it cannot be read.
    bool LookUpRow(std::uint32_t id, PreviewRow& row, std::vector<std::string>& columns,
                   std::string& failure);

    // Runs the job; every message in order through the observer. The cancel token may be set from any
    // thread; the observer and the prompter are called on the thread that runs the job. The plan is a check
    // made just before, or, without one, made now.
    JobOutcome Run(const JobCheck& plan, JobObserver& observer, const CancelToken& cancel);
    JobOutcome Run(JobObserver& observer, const CancelToken& cancel);

    // Reads the record a stopped run of this job left (every run of the whole table keeps one) and checks,
    // without writing anything, that taking it up would be exact: the same settings (the maximum of
    // rejects aside), the input table's count and the last row done unchanged, and the tables or files as
    // the record left them. PLAN is a check made just before.
    ResumeCheck CheckResume(const JobCheck& plan);
    // Takes up the stopped run of RESUME (which must be Ready): the rows after its record are answered and
    // added to its tables or files, anything written after its record having been removed first. The
    // outcome counts the whole job; RowsBefore says how many rows the stopped run had done.
    JobOutcome Resume(const JobCheck& plan, const ResumeCheck& resume, JobObserver& observer,
                      const CancelToken& cancel);

    // Problems that keep a re-run of the rejects from starting (besides those of Check): an output type that
    // writes no output, an error or output table (or error file) that is missing or not this job's.
    std::vector<std::string> CheckRerun() const;
    // Sends the rows of the error table (or error file) through the engine again, as the user corrected them:
    // rows that now pass are appended to the output with their original record ids and leave the error sink;
    // the others stay with their new codes. RowsProcessed counts the rows re-run, RowsRejected those still
    // rejected.
    JobOutcome Rerun(JobObserver& observer, const CancelToken& cancel);

    // The rejects of the error table (or error file), for a front end that shows them: a reader that gives
    // them a slice at a time. Null with the reason in `problem` when there are none to read (no error table
    // or file, or one that is not this job's).
    std::unique_ptr<RejectReader> ReadRejects(std::string& problem);
    // Rows sent through the engine as a run and a re-run judge them, nothing written: for each its codes,
    // the engine's text and the values of the selected output fields. False with the reason in `problem`
    // when they cannot be tried (an unknown function, a column setting outside the rows).
    bool TryRows(const std::vector<Row>& rows, std::vector<RejectTrial>& trials, std::string& problem);
    // The names of the fields TryRows gives, in order.
    std::vector<std::string> TrialFieldNames() const;
    // Writes corrected values into the error table (or error file), all of them or, on a failure, none.
    // False with the reason in `problem`.
    bool SaveRejectEdits(const std::vector<RejectEdit>& edits, std::string& problem);

    // The output and error text files begin with a line of field names (off by default: the standard files
    // have none).
    void SetCsvHeaders(bool on) { csvHeaders_ = on; }

    // The rows a run answers (the whole table by default); rows outside it are read past, unanswered.
    void SetRowRange(RowRange range) { rowRange_ = range; }
    const RowRange& Rows() const { return rowRange_; }
    // Worker processes for the engine calls (one, the job's own process, by default). Only the engine
    // library can be called in a worker; a job with another engine call answers in its own process.
    void SetWorkers(WorkerOptions workers) { workers_ = workers; }
    // The cores this process may use: the front ends' number of workers unless the person picks one.
    static std::size_t UsableCores();

    const Configuration& Config() const { return config_; }
    const OutputConfiguration& Output() const { return output_; }
    const odbc::Connection& Connection() const { return connection_; }

  private:
    JobCheck CheckOnDatabase(bool settleFields, const std::string& tqoPath);
    ResumeCheck CheckResumeOnDatabase(const JobCheck& plan);
    // Up to COUNT rows from record id FIRST on, read past the rows before it, answered and judged.
    bool PreviewRows(std::uint32_t first, std::size_t count, std::vector<PreviewRow>& preview,
                     std::vector<std::string>& columns, std::string& failure);
    JobOutcome RunRows(const JobCheck& plan, JobObserver& observer, const CancelToken& cancel, RowRange rows,
                       bool resuming, const ProgressState& base);

    const odbc::Connection& connection_;
    const Configuration& config_;
    OutputConfiguration& output_;
    Prompter& prompter_;
    EngineCall engineCall_;
    std::unique_ptr<Function> ownedEngine_;
    Function* engine_ = nullptr;
    bool csvHeaders_ = false;
    RowRange rowRange_;
    WorkerOptions workers_;
};

// "The database cannot be read: " and the database's state and text: what the job's check and the command
// line say of a database that cannot answer.
std::string UnreadableDatabaseText(const odbc::DatabaseError& error);

// "Elapsed time is ..." for a number of seconds.
std::string ElapsedTimeText(std::int64_t seconds);

} // namespace qeltraq
