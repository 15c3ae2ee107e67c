#pragma once
// One batch job: prepares the sinks and the engine's lists, counts and reads every row of the input table,
// hands each row to the engine, honours Cancel and the maximum number of rejects, and reports through the
// monitor. Engines and sinks report their failures here and end the job through EndJob.

#include "batch/BatchMonitor.h"
#include "batch/CommitPolicy.h"
#include "batch/Function.h"
#include "odbc/Odbc.h"
#include "batch/Prompter.h"
#include "batch/RecordSink.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace qeltraq {

class BatchRun {
  public:
    BatchRun(const odbc::Connection& connection, const Configuration& config, OutputConfiguration& output,
             BatchMonitor& monitor, Prompter& prompter);
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // Runs the whole job with the given engine. True when the job completed, false when it was aborted.
    bool Start(Function& function);

    // Ends an aborted job: the abort lines, the files and lists closed, the elapsed time.
    void EndJob();
    void AddMessage(const std::string& text) { monitor_.AddMessage(text); }
    // The two diagnostic lines of a database failure, bare or each ended by a line feed.
    void AddDiagnostic(const odbc::Diagnostic& diag, bool lineFeed);
    // Lets the user interface run; on a cancel ends the job and returns false.
    bool ContinueUnlessCancelled();
    // Tells the commit policy that one row was written to a table.
    bool RowWritten();

    bool JobAborted() const { return jobAborted_; }
    bool CancelRequested() const { return cancelRequested_; }
    const odbc::Connection& Connection() const { return connection_; }
    const Configuration& Config() const { return config_; }
    OutputConfiguration& Output() { return output_; }
    const OutputConfiguration& Output() const { return output_; }
    BatchMonitor& Monitor() { return monitor_; }
    Prompter& Prompts() { return prompter_; }
    RecordSink& Records() { return *records_; }
    Function* CurrentEngine() { return function_; }

    // The input columns, learnt while the sinks are prepared.
    std::uint32_t InputColumnCount() const { return static_cast<std::uint32_t>(inputColumnTypes_.size()); }
    const ColumnTypes& InputColumnTypes() const { return inputColumnTypes_; }
    // Forgets the input columns and runs the column query of the input table; on failure it has reported
    // and ended the job. The caller learns each column with AddInputColumn.
    bool QueryInputColumns(std::vector<odbc::ColumnInfo>& columns);
    void AddInputColumn(std::int32_t sqlType) { inputColumnTypes_.push_back(sqlType); }

    // Sets the table-exists flags from the tables the database now lists.
    void RefreshTableFlags();

    // "Elapsed time is ..." for a number of seconds.
    static std::string ElapsedTimeText(std::int64_t seconds);

  private:
    bool CheckColumnSettings(const Function& function);
    bool Count(std::uint32_t& count);
    bool ReadRows(std::uint32_t count);
    void FinishNormally(std::uint32_t count, std::uint32_t rejects);
    void CloseFilesAndLists();

    const odbc::Connection& connection_;
    const Configuration& config_;
    OutputConfiguration& output_;
    BatchMonitor& monitor_;
    Prompter& prompter_;
    std::unique_ptr<RecordSink> records_;
    CommitPolicy commits_;
    Function* function_ = nullptr;
    ColumnTypes inputColumnTypes_;
    std::time_t startTime_ = 0;
    bool cancelRequested_ = false;
    bool jobAborted_ = false;
};

} // namespace qeltraq
