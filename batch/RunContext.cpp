#include "batch/RunContext.h"

#include "sinks/TableInsert.h"
#include "sinks/WriteGroup.h"

namespace qeltraq {

RunContext::RunContext(const odbc::Connection& connection, const Configuration& config,
                       const OutputConfiguration& output, JobObserver& observer, Prompter& prompter,
                       const CancelToken& cancel, EngineCall engineCall)
    : connection_(connection), config_(config), output_(output), observer_(observer), prompter_(prompter),
      cancel_(cancel), engineCall_(engineCall) {}

RunContext::~RunContext() = default;

void RunContext::AddDiagnostic(const odbc::Diagnostic& diag, bool lineFeed) {
    AddMessage(odbc::StateLine(diag, lineFeed));
    AddMessage(odbc::ErrorLine(diag, lineFeed));
}

void RunContext::CheckCancel() {
    observer_.Pump();
    if (cancel_.Requested()) {
        // The rows before the cancel come first: a refused one among them ends the run as a failure.
        FlushWrites();
        cancelRequested_ = true;
        Stop();
    }
    if (writes_) {
        writes_->FlushIfDue();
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

void RunContext::BeginCommits() {
    writes_ = std::make_unique<WriteGroup>(*this);
}

void RunContext::WriteRow(TableInsert& table, std::span<const odbc::Parameter> values) {
    if (writes_) {
        writes_->Add(table, values);
        return;
    }
    odbc::Diagnostic diag;
    const TableInsert::Result result = table.Send(connection_, values, diag);
    if (result != TableInsert::Result::Written) {
        ReportRefusedRow(*this, table.Texts(), result, diag);
    }
}

void RunContext::FlushWrites() {
    if (writes_) {
        writes_->FlushAndWait();
    }
}

bool RunContext::EndCommits(odbc::Diagnostic& diag) {
    if (!writes_) {
        return true;
    }
    const bool committed = writes_->End(diag);
    writes_.reset();
    return committed;
}

} // namespace qeltraq
