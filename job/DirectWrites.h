#pragma once
// Rows written to their tables at once, each under the connection's own commit mode: for a re-run of the
// rejects, which groups its writes itself, and for anything written before a run's groups begin.

#include "batch/RowWriter.h"
#include "batch/RunContext.h"

namespace qeltraq {

class DirectWrites : public RowWriter {
  public:
    explicit DirectWrites(RunContext& run) : run_(run) {}
    void Write(odbc::TableInsert& table, std::span<const odbc::Parameter> values) override;
    void Flush() override {}
    void FlushIfDue() override {}

  private:
    RunContext& run_;
};

// The report of a refused row: the first line, "Here is the error message that it returned:" and the two
// diagnostic lines; then the run stops.
[[noreturn]] void ReportRefusedRow(RunContext& run, const odbc::InsertTexts& texts,
                                   odbc::TableInsert::Result result, const odbc::Diagnostic& diag);

} // namespace qeltraq
