/*
 * Runs one job as N slices that share one database. Prepare makes the job's tables with a run that
 * answers no row, and records the input's row count. Each slice run answers only its share of rows
 * into staging tables of its own, then moves them into the job's tables at its end. Summary reads
 * back what the slices recorded. The three commands meet only through the records JobSlices keeps
 * in the database, so prepare must come first, and a slice refuses to start when the input's count
 * or the number of slices no longer matches the records.
 */
#include "cli/SliceCommands.h"

#include "batch/FunctionFacts.h"
#include "cli/JobLoading.h"
#include "cli/Summary.h"
#include "cli/TerminalObserver.h"
#include "config/SettingAccess.h"
#include "job/Job.h"
#include "job/JobSlices.h"
#include "odbc/Odbc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace qeltraq::cli {

namespace {

// Prefix of every error line these commands write to err.
constexpr const char* Program = "qeltraq-batch: ";

// The messages of a run that prints only when it fails (the preparation's run, which answers no row).
class KeptMessages : public JobObserver {
  public:
    // Lines are kept in order and printed only when the run fails; MessagesCleared drops them, so
    // only the messages since the last clear would be shown.
    void Message(const std::string& text) override { lines.push_back(text); }
    void MessagesCleared() override { lines.clear(); }
    std::vector<std::string> lines;
};

// Slices meet in the tables of one database; text files on every node's own disk would not.
bool RefuseTextFiles(const OutputConfiguration& output, std::ostream& err) {
    // Any nonzero value means text files, so only 0 lets a slice command go on; on refusal the
    // caller returns status 2.
    if (output.WriteToTextFiles == 0) {
        return true;
    }
    err << Program
        << "this job writes text files; a job runs as slices only into the tables of a database, where the "
           "slices' rows meet (make the .TQO with \"WriteToTextFiles\": 0)\n";
    return false;
}

// The error_code overload throws nothing; when it cannot resolve the path it gives an empty one,
// and the path is then kept as given, so the recorded job files are absolute whenever they can be
// made so.
std::string Absolute(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.string();
}

// {"A", "B", "C"} gives "A, B, C"; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// The job's tables: output (unless errors only), error, and the list the engine writes.
std::vector<std::string> JobTables(const OutputConfiguration& output, const JobCheck& check) {
    // Prepare records this list, each slice checks that its tables exist and messages name it, so
    // all three see the same tables in the same order: output, error, lists.
    std::vector<std::string> tables;
    if (output.OutputType != output_type::ErrorsOnly) {
        tables.push_back(output.OutputTableName);
    }
    tables.push_back(output.ErrorTableName);
    tables.insert(tables.end(), check.ListNames.begin(), check.ListNames.end());
    return tables;
}

// Points the job's output, error and list tables at slice K's staging tables; the pairs of job table and
// staging table, for the move at the slice's end.
std::vector<SliceTable> UseStagingTables(Configuration& config, OutputConfiguration& output,
                                         const JobCheck& check, std::uint32_t k) {
    // Changes config and output in place, so every later Check and Run of this job uses the
    // staging names; each returned pair also carries the record id column ("RecordId",
    // "BadRecordId", or empty for a list) for the move. It must come before the staging check at
    // the slice's start.
    std::vector<SliceTable> tables;
    if (output.OutputType != output_type::ErrorsOnly) {
        tables.push_back({output.OutputTableName, StagingName(output.OutputTableName, k), "RecordId"});
        output.OutputTableName = tables.back().Staging;
    }
    tables.push_back({output.ErrorTableName, StagingName(output.ErrorTableName, k), "BadRecordId"});
    output.ErrorTableName = tables.back().Staging;
    // The engine reads its list's name from the configuration whenever it opens the list.
    const FunctionFacts* facts = FindFunction(config.FunctionId.Value);
    // A list is staged only when the function is known, reads a list, and the check found list
    // names; an unknown function id leaves any list under its job name.
    if (facts != nullptr && facts->List.Kind != ListKind::None && !check.ListNames.empty()) {
        StringSetting& name = TextSettingNamed(config, facts->List.NameSetting);
        // A list row's record id is its first column.
        tables.push_back({name.Value, StagingName(name.Value, k), ""});
        name.Value = tables.back().Staging;
    }
    return tables;
}

// "records 1 to 250 (250)" for a share of places [First, End).
std::string Records(const RowRange& rows) {
    // First is a zero-based place and End is exclusive: {250, 500} gives "records 251 to 500
    // (250)"; an empty or inverted range gives "no records".
    if (rows.End <= rows.First) {
        return "no records";
    }
    return "records " + std::to_string(rows.First + 1) + " to " + std::to_string(rows.End) + " (" +
           std::to_string(rows.End - rows.First) + ")";
}

} // namespace

// Status 2 for anything found before the tables are touched, the empty run's own status when it
// fails, and 1 when the tables were made but the job could not be recorded.
int PrepareCommand(const RunOptions& options, std::ostream& out, std::ostream& err) {
    OpenedJob opened;
    if (!OpenJob(options.Tqi, options.Tqo, options.Connect, opened, err)) {
        return 2;
    }
    if (!RefuseTextFiles(opened.Output, err)) {
        return 2;
    }
    Job& job = *opened.Made;
    // The check is made against the job's real table names; ReportExisting is given
    // options.Replace, so --replace decides whether tables that already exist stop prepare.
    const JobCheck check = job.Check(true, options.Tqo);
    if (!ReportCheck(check, err) || !ReportExisting(check, opened.Output, options.Replace, err)) {
        return 2;
    }
    // A run that answers no row: it makes the tables as a run makes them, and counts the input.
    job.SetRowRange(RowRange{0, 0});
    // The run's messages are held back: on success prepare prints only its own two lines below, on
    // failure every kept line goes to err.
    KeptMessages messages;
    CancelToken cancel;
    const JobOutcome outcome = job.Run(check, messages, cancel);
    if (outcome.End != JobEnd::Completed) {
        for (const std::string& line : messages.lines) {
            err << line << "\n";
        }
        return ExitStatus(outcome);
    }
    const std::string& input = opened.Config.InputTableName.Value;
    try {
        // The record holds the input table, the absolute job file paths, the count the empty run
        // made and the time, with the job's tables; slices later compare that count with the table
        // and check that these tables exist.
        JobSlices(opened.Connection, opened.Output)
            .RecordPrepared(
                {input, Absolute(options.Tqi), Absolute(options.Tqo), outcome.RowsCounted, UtcNow()},
                JobTables(opened.Output, check));
    } catch (const odbc::DatabaseError& error) {
        err << Program << "the tables were made, but the job could not be recorded: " << error.what() << "\n";
        return 1;
    }
    out << "Prepared: input table " << input << " has " << outcome.RowsCounted << " records; made "
        << Joined(JobTables(opened.Output, check)) << ".\n"
        << "Run each slice K of N (0 <= K < N) with: qeltraq-batch run ... --slice K/N\n";
    return 0;
}

// Status 2 for every refusal before the slice is recorded as running, 1 when recording it as
// running or moving its rows fails, and otherwise the run's own status.
int SliceRunCommand(const RunOptions& options, std::uint32_t k, std::uint32_t n, std::ostream& out,
                    std::ostream& err, bool showProgress) {
    OpenedJob opened;
    if (!OpenJob(options.Tqi, options.Tqo, options.Connect, opened, err)) {
        return 2;
    }
    if (!RefuseTextFiles(opened.Output, err)) {
        return 2;
    }
    Job& job = *opened.Made;
    // Label for messages, such as "2/4".
    const std::string slice = std::to_string(k) + "/" + std::to_string(n);
    const std::string& input = opened.Config.InputTableName.Value;
    JobSlices records(opened.Connection, opened.Output);
    std::optional<PreparedJob> prepared;
    std::vector<SliceRecord> started;
    std::optional<std::string> rowsNow;
    // The three reads share one handler: any database error ends with status 2, before anything is
    // written.
    try {
        prepared = records.Prepared();
        started = records.Slices();
        rowsNow = odbc::QueryValue(opened.Connection, "SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(input));
    } catch (const odbc::DatabaseError& error) {
        err << Program << UnreadableDatabaseText(error) << "\n";
        return 2;
    }
    if (!prepared) {
        err << Program << "the job of error table " << opened.Output.ErrorTableName
            << " was not prepared in this database; run qeltraq-batch prepare first\n";
        return 2;
    }
    // Every slice takes its share of the count made by prepare: a table that has changed since would
    // leave rows to no slice, or to two.
    if (rowsNow.value_or("") != std::to_string(prepared->Rows)) {
        err << Program << "input table " << input << " has " << rowsNow.value_or("no") << " records now, but "
            << prepared->Rows << " when the job was prepared; prepare it again\n";
        return 2;
    }
    // A run of 0/4 is refused once any slice of the job was recorded as started with a count of 3.
    for (const SliceRecord& other : started) {
        if (other.Count != n) {
            err << Program << "slices of this job were started as " << other.Index << "/" << other.Count
                << "; every slice of a job is one of the same number (prepare it again to split it anew)\n";
            return 2;
        }
    }
    const JobCheck check = job.Check(true, options.Tqo);
    if (!ReportCheck(check, err)) {
        return 2;
    }
    // Finish moves rows into these tables, so each must be among those the check found existing.
    for (const std::string& table : JobTables(opened.Output, check)) {
        if (std::find(check.Existing.begin(), check.Existing.end(), table) == check.Existing.end()) {
            err << Program << "the table " << table
                << " of the prepared job does not exist; run qeltraq-batch prepare again\n";
            return 2;
        }
    }
    // From here opened.Config and opened.Output name the staging tables, while tables keeps the
    // pairs of job table and staging table for Finish.
    const std::vector<SliceTable> tables = UseStagingTables(opened.Config, opened.Output, check, k);
    // The staging tables are the slice's own: left over from an earlier try, they are replaced.
    const JobCheck staging = job.Check();
    if (!ReportCheck(staging, err)) {
        return 2;
    }

    SliceRecord record;
    record.Index = k;
    record.Count = n;
    // The share is cut from the count recorded by prepare, which was checked above to equal the
    // table's count now.
    record.Rows = SliceShare(prepared->Rows, k, n);
    try {
        // The slice is recorded as running before any row is answered; if that fails nothing has
        // run, and the status is 1.
        records.Begin(record);
    } catch (const odbc::DatabaseError& error) {
        err << Program << "slice " << slice << " could not be recorded as running: " << error.what() << "\n";
        return 1;
    }
    out << "Slice " << slice << " of input table " << input << ": " << Records(record.Rows) << ".\n";

    // Installed only here, just before the run; from then on the observer's Pump turns an
    // interrupt into a cancel request on this token.
    InstallInterruptHandler();
    CancelToken cancel;
    // Restricts the answered rows to the slice's share; the run still reads the whole table.
    job.SetRowRange(record.Rows);
    JobOutcome outcome;
    {
        TerminalObserver observer(out, err, showProgress, cancel);
        outcome = job.Run(staging, observer, cancel);
    }
    // A slice reads the whole table but answers its share: its figures are of the rows it answered.
    JobOutcome shown = outcome;
    // For a slice that answered 250 of 1000 rows, RowsCounted 1000 against RowsProcessed 250 would
    // make a completed slice's summary report a count mismatch; setting both to 250 leaves that
    // note out.
    shown.RowsCounted = shown.RowsProcessed;
    PrintSummary(shown, out);
    // A summary file that cannot be written is reported but leaves the exit status as it is.
    if (!options.Summary.empty()) {
        std::ofstream file(options.Summary, std::ios::binary | std::ios::trunc);
        file << SummaryJson(shown).dump(2) << '\n';
        if (!file) {
            err << Program << "could not write the summary to " << options.Summary << "\n";
        }
    }
    // A stopped run is recorded as failed with its stop reason; if even that record fails, it is
    // only reported and the status stays the run's.
    if (outcome.End != JobEnd::Completed) {
        try {
            records.Fail(k, outcome, StopReasonName(outcome.Reason));
        } catch (const odbc::DatabaseError& error) {
            err << Program << "slice " << slice << " could not be recorded as failed: " << error.what()
                << "\n";
        }
        return ExitStatus(outcome);
    }
    try {
        // Finish moves the staging rows into the job's tables, using the pairs UseStagingTables
        // returned.
        records.Finish(k, record.Rows, tables, outcome);
    } catch (const odbc::DatabaseError& error) {
        err << Program << "slice " << slice << " answered its rows, but they could not be moved into "
            << Joined(JobTables(opened.Output, check)) << ": " << error.what() << "\n";
        // The slice is then recorded as failed, with the move's error as its note.
        try {
            records.Fail(k, outcome, std::string("move failed: ") + error.what());
        } catch (const odbc::DatabaseError&) {
            // The first failure is the one reported.
        }
        return 1;
    }
    out << "Slice " << slice << " done: its rows are in the job's tables.\n";
    return 0;
}

// Reads only the records and runs no engine; text-file jobs are not refused here. Status 2 only
// when reading fails or the job was never prepared.
int SliceSummaryCommand(const RunOptions& options, std::ostream& out, std::ostream& err) {
    OpenedJob opened;
    if (!OpenJob(options.Tqi, options.Tqo, options.Connect, opened, err)) {
        return 2;
    }
    JobSlices records(opened.Connection, opened.Output);
    std::optional<PreparedJob> prepared;
    std::vector<SliceRecord> started;
    try {
        prepared = records.Prepared();
        started = records.Slices();
    } catch (const odbc::DatabaseError& error) {
        err << Program << UnreadableDatabaseText(error) << "\n";
        return 2;
    }
    if (!prepared) {
        err << Program << "the job of error table " << opened.Output.ErrorTableName
            << " was not prepared in this database\n";
        return 2;
    }
    out << "Job of input table " << prepared->InputTable << ", " << prepared->Rows << " records, prepared "
        << prepared->Prepared << ".\n";
    // A prepared job whose slices have not begun is no error: status 0.
    if (started.empty()) {
        out << "No slice has started.\n";
        return 0;
    }
    // N is taken from the first record; slice runs refuse any other count, so every record agrees
    // on it.
    const std::uint32_t n = started.front().Count;
    // One counter for each of the four states the final line reports, indexed by the state's
    // value.
    std::uint32_t counts[4] = {};
    // Walking every index from 0 to N-1, rather than the records, lists slices that never began as
    // well; for those a default SliceRecord stands in, given only its share of rows.
    for (std::uint32_t k = 0; k < n; ++k) {
        const auto found = std::find_if(started.begin(), started.end(),
                                        [k](const SliceRecord& slice) { return slice.Index == k; });
        SliceRecord slice;
        if (found != started.end()) {
            slice = *found;
        } else {
            slice.Rows = SliceShare(prepared->Rows, k, n);
        }
        ++counts[static_cast<int>(slice.State)];
        out << "  slice " << k << "/" << n << "  " << SliceStateName(slice.State) << "  "
            << Records(slice.Rows);
        // Answered and rejected counts are shown only for slices that ended, done or failed.
        if (slice.State == SliceState::Done || slice.State == SliceState::Failed) {
            out << ", " << slice.Processed << " answered, " << slice.Rejected << " rejected";
        }
        if (slice.State != SliceState::NotStarted) {
            out << ", started " << slice.Started;
            if (!slice.Ended.empty()) {
                out << ", ended " << slice.Ended;
            }
            out << " on " << slice.Host;
        }
        if (slice.State == SliceState::Failed && !slice.Note.empty()) {
            out << " (" << slice.Note << ")";
        }
        out << "\n";
    }
    out << "Slices: " << counts[static_cast<int>(SliceState::Done)] << " done, "
        << counts[static_cast<int>(SliceState::Running)] << " running, "
        << counts[static_cast<int>(SliceState::Failed)] << " failed, "
        << counts[static_cast<int>(SliceState::NotStarted)] << " not started, of " << n << ".\n";
    // Totals are read only once all N slices are done; until then the status is still 0.
    if (counts[static_cast<int>(SliceState::Done)] != n) {
        return 0;
    }
    JobOutcome totals;
    try {
        totals = records.Totals();
    } catch (const odbc::DatabaseError& error) {
        err << Program << UnreadableDatabaseText(error) << "\n";
        return 2;
    }
    out << "All slices are done: " << totals.RowsProcessed << " records answered, " << totals.RowsRejected
        << " rejected.\n";
    PrintSummary(totals, out);
    return 0;
}

} // namespace qeltraq::cli
