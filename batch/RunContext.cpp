#include "batch/RunContext.h"

namespace qeltraq {

RunContext::RunContext(const odbc::Connection& connection, const Configuration& config,
                       const OutputConfiguration& output, JobObserver& observer, Prompter& prompter,
                       const CancelToken& cancel, EngineCall engineCall)
    : connection_(connection), config_(config), output_(output), observer_(observer), prompter_(prompter),
      cancel_(cancel), engineCall_(engineCall) {}

void RunContext::AddDiagnostic(const odbc::Diagnostic& diag, bool lineFeed) {
    AddMessage(odbc::StateLine(diag, lineFeed));
    AddMessage(odbc::ErrorLine(diag, lineFeed));
}

void RunContext::CheckCancel() {
    observer_.Pump();
    if (cancel_.Requested()) {
        cancelRequested_ = true;
        Stop();
    }
}

std::vector<odbc::ColumnInfo> RunContext::QueryInputColumns() {
    inputColumnTypes_.clear();
    std::vector<odbc::ColumnInfo> columns;
    odbc::Diagnostic diag;
    if (!odbc::ListColumns(connection_, config_.InputTableName.Value, columns, diag)) {
        AddMessage("Couldn't get source table fields.");
        AddDiagnostic(diag, true);
        Stop();
    }
    return columns;
}

void RunContext::RowWritten() {
    odbc::Diagnostic diag;
    if (!commits_ || commits_->RowWritten(diag)) {
        return;
    }
    AddMessage("The database did not allow the written records to be committed.");
    AddMessage("Here is the error message that it returned:");
    AddDiagnostic(diag, false);
    Stop();
}

} // namespace qeltraq
