#pragma once
// What the engines and the sinks see of a running job: the connection and the two configurations, the
// message list, the cancel check, the user's answers, the engine call and the record sink. A failure is
// reported here (its message lines) and then thrown as JobStopped; the job catches it and ends in one place.

#include "batch/AppendPoint.h"
#include "batch/EngineCall.h"
#include "batch/JobObserver.h"
#include "batch/JobOutcome.h"
#include "batch/Prompter.h"
#include "batch/RowWriter.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "odbc/Odbc.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qeltraq {

class RecordSink;

// Thrown once a failure's lines are in the message list, or on a cancel; the job then ends the run.
class JobStopped : public std::exception {
  public:
    explicit JobStopped(StopReason reason) : reason_(reason) {}
    const char* what() const noexcept override { return "the job was stopped"; }
    StopReason Reason() const { return reason_; }

  private:
    StopReason reason_;
};

// The SQL data type code of each input column, in the column order of the input table.
using ColumnTypes = std::vector<std::int32_t>;

// A text file a run writes, as the run's progress record sees it: the lines written so far are put on the
// disk before a record of progress says they are there.
struct KeptFile {
    std::string Path;
    // Writes what is gathered and waits for the disk; false with the cause.
    std::function<bool(int& error)> Sync;
};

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
    // FIRSTLINE and the two lines of ERROR's first record, each ended by a line feed; then the run stops.
    [[noreturn]] void StopOnDatabaseError(const std::string& firstLine, const odbc::DatabaseError& error);
    // Ends the run after the failure's lines were added.
    [[noreturn]] void Stop(StopReason reason) { throw JobStopped(reason); }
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

    void CallEngine(char* workArea1, char* workArea2) const {
        if (isolatedCall_) {
            isolatedCall_(workArea1, workArea2);
        } else {
            engineCall_(workArea1, workArea2);
        }
    }
    // A call that stands in for the engine call: the engine in a process of its own, for the callers that
    // answer row by row (a re-run, a trial), so that an engine that crashes on a row ends the re-run and not
    // the program. It reports a failure and stops the run itself. Empty: the engine call.
    using IsolatedCall = std::function<void(char* workArea1, char* workArea2)>;
    void SetIsolatedCall(IsolatedCall call) { isolatedCall_ = std::move(call); }
    // The record id of the row being answered, for a failure's message; 0 when the row has none.
    void SetAnswering(std::uint32_t recordId) { answering_ = recordId; }
    std::uint32_t Answering() const { return answering_; }

    // Where accepted and rejected rows go; set by the job before the first row.
    RecordSink& Records() { return *records_; }
    void SetRecords(RecordSink* records) { records_ = records; }

    // The input table's columns, read by the job before the sinks are prepared, and their SQL types.
    const std::vector<odbc::ColumnInfo>& InputColumns() const { return inputColumns_; }
    const ColumnTypes& InputColumnTypes() const { return inputColumnTypes_; }
    void SetInputColumns(std::vector<odbc::ColumnInfo> columns);

    // Where table rows go; set by the job before the first row is written, and cleared (null) at its end.
    void SetWriter(RowWriter* writer) { writer_ = writer; }
    // Writes a row to a table through the job's writer. A refused row is reported (at once, or once its
    // group was sent) and stops the run.
    void WriteRow(odbc::TableInsert& table, std::span<const odbc::Parameter> values) {
        writer_->Write(table, values);
    }
    // Sends the rows kept so far and waits for them; reports and stops when a row is refused.
    void FlushWrites() {
        if (writer_ != nullptr) {
            writer_->Flush();
        }
    }

    // The input row whose answer is being written now, by its record id: its fingerprint is kept for the
    // run's progress record, with the previous row's, so that a resumed run can tell whether the input table
    // changed under the rows already done.
    void NoteRow(std::span<const std::string> values, std::uint32_t recordId);
    // The fingerprint of the row of RECORDID when it is one of the last two noted; empty otherwise.
    std::string NotedRowFingerprint(std::uint32_t recordId) const;

    // Set while a run takes up the tables and files of a stopped one (see AppendPoint); null otherwise.
    void SetAppending(const AppendPoint* point) { appending_ = point; }
    const AppendPoint* Appending() const { return appending_; }

    // The text files the run writes, each added by the sink that opens it.
    void AddKeptFile(KeptFile file) { keptFiles_.push_back(std::move(file)); }
    const std::vector<KeptFile>& KeptFiles() const { return keptFiles_; }

    // Called wherever the run looks at its cancel token, while set: the run's progress record of text files
    // is written from there.
    void SetCheckpoint(std::function<void()> checkpoint) { checkpoint_ = std::move(checkpoint); }

  private:
    struct NotedRow {
        std::uint32_t RecordId = 0;
        std::uint64_t Fingerprint = 0;
    };

    const odbc::Connection& connection_;
    const Configuration& config_;
    const OutputConfiguration& output_;
    JobObserver& observer_;
    Prompter& prompter_;
    const CancelToken& cancel_;
    EngineCall engineCall_;
    IsolatedCall isolatedCall_;
    std::uint32_t answering_ = 0;
    RecordSink* records_ = nullptr;
    RowWriter* writer_ = nullptr;
    std::vector<odbc::ColumnInfo> inputColumns_;
    ColumnTypes inputColumnTypes_;
    bool cancelRequested_ = false;
    bool csvHeaders_ = false;
    NotedRow noted_;
    NotedRow notedBefore_;
    const AppendPoint* appending_ = nullptr;
    std::vector<KeptFile> keptFiles_;
    std::function<void()> checkpoint_;
};

} // namespace qeltraq
