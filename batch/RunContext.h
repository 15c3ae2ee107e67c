#pragma once
// What the engines and the sinks see of a running job: the connection and the two configurations, the
// message list, the cancel check, the user's answers, the engine call and the record sink. A failure is
// reported here (its message lines) and then thrown as JobStopped; the job catches it and ends in one place.

#include "batch/EngineCall.h"
#include "batch/JobObserver.h"
#include "batch/Prompter.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "odbc/Odbc.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qeltraq {

class WriteWorker;
class RecordSink;
class TableInsert;
class WriteGroup;

// Thrown once a failure's lines are in the message list, or on a cancel; the job then ends the run.
class JobStopped : public std::exception {
  public:
    const char* what() const noexcept override { return "the job was stopped"; }
};

// The SQL data type code of each input column, in the column order of the input table.
using ColumnTypes = std::vector<std::int32_t>;

class RunContext {
  public:
    RunContext(const odbc::Connection& connection, const Configuration& config,
               const OutputConfiguration& output, JobObserver& observer, Prompter& prompter,
               const CancelToken& cancel, EngineCall engineCall);
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    const odbc::Connection& Connection() const { return connection_; }
    const Configuration& Config() const { return config_; }
    const OutputConfiguration& Output() const { return output_; }
    bool TextMode() const { return output_.WriteToTextFiles != 0; }
    // Text files start with a line of field names (not part of the files' standard form).
    bool CsvHeaders() const { return csvHeaders_; }
    void SetCsvHeaders(bool on) { csvHeaders_ = on; }

    // Rows waiting in the open write group are written first, so that a message never comes before the
    // report of an earlier row that was refused.
    void AddMessage(const std::string& text) {
        FlushWrites();
        observer_.Message(text);
    }
    // The two diagnostic lines of a database failure, bare or each ended by a line feed.
    void AddDiagnostic(const odbc::Diagnostic& diag, bool lineFeed);
    // Ends the run after the failure's lines were added.
    [[noreturn]] void Stop() { throw JobStopped(); }
    // Lets the front end run, then stops the run if the user asked to cancel.
    void CheckCancel();
    bool CancelRequested() const { return cancelRequested_; }

    void Alert(const std::string& text, const std::string& caption) {
        FlushWrites();
        observer_.Alert(text, caption);
    }
    std::optional<std::string> ChooseSaveFile(const std::string& filter, const std::string& defaultExtension,
                                              const std::string& suggested) {
        return prompter_.ChooseSaveFile(filter, defaultExtension, suggested);
    }

    void CallEngine(char* workArea1, char* workArea2) const { engineCall_(workArea1, workArea2); }

    // Where accepted and rejected rows go; set by the job before the first row.
    RecordSink& Records() { return *records_; }
    void SetRecords(RecordSink* records) { records_ = records; }

    // The input columns, learnt while the sinks are prepared.
    const ColumnTypes& InputColumnTypes() const { return inputColumnTypes_; }
    // Forgets the input columns and runs the column query of the input table; on failure reports and stops.
    std::vector<odbc::ColumnInfo> QueryInputColumns();
    void AddInputColumn(std::int32_t sqlType) { inputColumnTypes_.push_back(sqlType); }

    // Rows written to tables are kept and committed in groups from here on.
    void BeginCommits();
    // Writes a row to a table: kept in the open group once commits are grouped, else sent at once. A refused
    // row is reported (at once, or once its group was sent) and stops the run.
    void WriteRow(TableInsert& table, std::span<const odbc::Parameter> values);
    // Sends and commits the rows kept so far and waits for them; reports and stops when a row is refused.
    void FlushWrites();
    // The thread that writes the groups of rows while the run goes on, if there is one; it alone uses the
    // connection while it is set. Set by the run for its row loop only.
    WriteWorker* Worker() const { return worker_; }
    void SetWorker(WriteWorker* worker) { worker_ = worker; }
    // Commits what was written and returns to auto-commit; false with the cause when the commit fails. Rows
    // still kept must have been flushed; any left are given up.
    bool EndCommits(odbc::Diagnostic& diag);

  private:
    const odbc::Connection& connection_;
    const Configuration& config_;
    const OutputConfiguration& output_;
    JobObserver& observer_;
    Prompter& prompter_;
    const CancelToken& cancel_;
    EngineCall engineCall_;
    RecordSink* records_ = nullptr;
    std::unique_ptr<WriteGroup> writes_;
    WriteWorker* worker_ = nullptr;
    ColumnTypes inputColumnTypes_;
    bool cancelRequested_ = false;
    bool csvHeaders_ = false;
};

} // namespace qeltraq
