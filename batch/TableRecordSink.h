#pragma once
// The output and error tables: dropped and created at the start of a run, then one INSERT per record,
// prepared once and executed with bound parameters.

#include "odbc/Odbc.h"
#include "batch/RecordSink.h"

#include <string>
#include <vector>

namespace qeltraq {

class BatchRun;

class TableRecordSink : public RecordSink {
  public:
    explicit TableRecordSink(BatchRun& run) : run_(run) {}

    bool Prepare() override;
    bool WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) override;
    bool WriteError(const Function& function, const Row& row, std::uint32_t recordId) override;
    void Close() override {}

  private:
    bool DropIfFlagged(bool exists, const std::string& name);
    bool CreateOutputTable();
    bool CreateErrorTable();
    bool ExecuteCreate(const std::string& statement, bool echoStatement);
    void ReportInsertFailure(const std::string& firstLine, const odbc::Diagnostic& diag);

    BatchRun& run_;
    bool errorTableHasSecondCodes_ = false;
    odbc::PreparedStatement outputInsert_;
    odbc::PreparedStatement errorInsert_;
    std::vector<odbc::Parameter> parameters_;
    std::string recordIdText_;
};

} // namespace qeltraq
