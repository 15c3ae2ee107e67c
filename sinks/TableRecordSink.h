#pragma once
// The output and error tables: dropped and created at the start of a run (kept when it resumes a stopped
// one), then one row per record, written through the run's write groups with bound parameters.

#include "batch/RecordSink.h"
#include "batch/RunContext.h"
#include "odbc/Odbc.h"
#include "odbc/TableInsert.h"

#include <optional>
#include <string>
#include <vector>

namespace qeltraq {

class TableRecordSink : public RecordSink {
  public:
    explicit TableRecordSink(RunContext& run) : run_(run) {}

    void Prepare(const SinkPlan& plan) override;
    void WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) override;
    void WriteError(const Function& function, const Row& row, std::uint32_t recordId) override;
    void Close() override {}
    // Writes output records to the output table as it is, without Prepare (a re-run of rejects adds to the
    // output of an earlier run).
    void UseExistingOutputTable();

  private:
    void UseExistingErrorTable();
    // A resumed run keeps the tables and removes what the stopped run wrote beyond its recorded progress.
    void TakeUpTables(const AppendPoint& point);
    void CreateOutputTable();
    void CreateErrorTable();

    RunContext& run_;
    bool errorTableHasSecondCodes_ = false;
    std::optional<odbc::TableInsert> outputInsert_;
    std::optional<odbc::TableInsert> errorInsert_;
    std::vector<odbc::Parameter> parameters_;
    std::string recordIdText_;
};

} // namespace qeltraq
