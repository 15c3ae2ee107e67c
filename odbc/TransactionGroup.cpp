#include "odbc/TransactionGroup.h"

namespace qeltraq::odbc {

TransactionGroup::TransactionGroup(const Connection& connection) {
    Diagnostic ignored;
    if (connection.SetAutoCommit(false, ignored)) {
        connection_ = &connection;
    }
    Restart();
}

TransactionGroup::~TransactionGroup() {
    Diagnostic ignored;
    End(ignored);
}

void TransactionGroup::Restart() {
    pending_ = 0;
    groupStart_ = std::chrono::steady_clock::now();
}

bool TransactionGroup::RowAdded() {
    if (pending_++ == 0) {
        groupStart_ = std::chrono::steady_clock::now();
    }
    return Due();
}

bool TransactionGroup::Due() const {
    return pending_ >= MaxRowsPerCommit ||
           (pending_ > 0 && std::chrono::steady_clock::now() - groupStart_ >= MaxTimePerCommit);
}

bool TransactionGroup::Commit(Diagnostic& diag) {
    Restart();
    return connection_ == nullptr || connection_->Commit(diag);
}

bool TransactionGroup::Rollback(Diagnostic& diag) {
    return connection_ == nullptr || connection_->Rollback(diag);
}

bool TransactionGroup::End(Diagnostic& diag) {
    if (connection_ == nullptr) {
        return true;
    }
    const bool committed = Commit(diag);
    Diagnostic ignored;
    connection_->SetAutoCommit(true, ignored);
    connection_ = nullptr;
    return committed;
}

} // namespace qeltraq::odbc
