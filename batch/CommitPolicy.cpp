/*
 * Groups one run's writes into transactions. Begin keeps the connection only when the driver
 * accepts manual commit, so a null connection_ means auto-commit, and every other call then
 * returns true at once.
 */
#include "batch/CommitPolicy.h"

namespace qeltraq {

void CommitPolicy::Begin(const odbc::Connection& connection) {
    connection_ = nullptr;
    pending_ = 0;
    odbc::Diagnostic ignored;
    if (connection.SetAutoCommit(false, ignored)) {
        connection_ = &connection;
        groupStart_ = std::chrono::steady_clock::now();
    }
}

bool CommitPolicy::RowWritten(odbc::Diagnostic& diag) {
    if (connection_ == nullptr) {
        return true;
    }
    ++pending_;
    // The group's age is checked only when a row is written, so a group older than a second waits
    // for the next row, a Commit or End.
    if (pending_ < MaxRowsPerCommit && std::chrono::steady_clock::now() - groupStart_ < MaxTimePerCommit) {
        return true;
    }
    return Commit(diag);
}

bool CommitPolicy::Commit(odbc::Diagnostic& diag) {
    if (connection_ == nullptr) {
        return true;
    }
    pending_ = 0;
    groupStart_ = std::chrono::steady_clock::now();
    return connection_->Commit(diag);
}

bool CommitPolicy::End(odbc::Diagnostic& diag) {
    if (connection_ == nullptr) {
        return true;
    }
    // Auto-commit is restored even when this commit fails, and the failure still reaches the
    // caller.
    const bool committed = Commit(diag);
    odbc::Diagnostic ignored;
    connection_->SetAutoCommit(true, ignored);
    connection_ = nullptr;
    return committed;
}

} // namespace qeltraq
