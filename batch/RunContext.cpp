/*
 * Holds the run context's reporting of database failures and its cancel check, which also drives
 * group flushes and progress records. It also keeps the fingerprints of the last two input rows
 * noted.
 */
#include "batch/RunContext.h"

#include "batch/Fingerprint.h"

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

void RunContext::StopOnDatabaseError(const std::string& firstLine, const odbc::DatabaseError& error) {
    AddMessage(firstLine);
    AddDiagnostic(error.First(), true);
    Stop(StopReason::DatabaseError);
}

void RunContext::CheckCancel() {
    observer_.Pump();
    if (cancel_.Requested()) {
        // The rows before the cancel come first: a refused one among them ends the run as a failure.
        FlushWrites();
        // Set only once the flush went through: a refused row stops the run from inside
        // FlushWrites, and the run then ends as a failure, not a cancel.
        cancelRequested_ = true;
        Stop(StopReason::Cancelled);
    }
    // Reached only when no cancel was asked for, since Stop throws.
    if (writer_ != nullptr) {
        writer_->FlushIfDue();
    }
    if (checkpoint_) {
        checkpoint_();
    }
}

void RunContext::NoteRow(std::span<const std::string> values, std::uint32_t recordId) {
    // The swap moves the latest row into the older slot and reuses the other slot. After rows 7, 8
    // and 9 are noted, the slots hold 9 and 8, and 7 is no longer found.
    std::swap(notedBefore_, noted_);
    noted_.RecordId = recordId;
    noted_.Fingerprint = RowFingerprint(values);
}

std::string RunContext::NotedRowFingerprint(std::uint32_t recordId) const {
    // Record id 0 never matches, so a slot never filled, whose id stays 0, gives no fingerprint.
    if (recordId != 0 && noted_.RecordId == recordId) {
        return Fingerprint::Text(noted_.Fingerprint);
    }
    if (recordId != 0 && notedBefore_.RecordId == recordId) {
        return Fingerprint::Text(notedBefore_.Fingerprint);
    }
    return {};
}

void RunContext::SetInputColumns(std::vector<odbc::ColumnInfo> columns) {
    inputColumns_ = std::move(columns);
    // Cleared first so that a second call rebuilds the types rather than appending to them; the
    // types keep the columns' order.
    inputColumnTypes_.clear();
    for (const odbc::ColumnInfo& column : inputColumns_) {
        inputColumnTypes_.push_back(column.DataType);
    }
}

} // namespace qeltraq
