#include "odbc/TransactionGroup.h"

namespace qeltraq::odbc {

TransactionGroup::TransactionGroup(const Connection& connection) {
    Diagnostic ignored;
    if (connection.SetAutoCommit(false, ignored)) {
        connection_ = &connection;
        groupStart_ = std::chrono::steady_clock::now();
    }
}

TransactionGroup::~TransactionGroup() {
    Diagnostic ignored;
    End(ignored);
}

bool TransactionGroup::RowWritten(Diagnostic& diag) {
    if (connection_ == nullptr) {
        return true;
    }
    ++pending_;
    if (pending_ < MaxRowsPerCommit && std::chrono::steady_clock::now() - groupStart_ < MaxTimePerCommit) {
        return true;
    }
    return Commit(diag);
}

bool TransactionGroup::Commit(Diagnostic& diag) {
    if (connection_ == nullptr) {
        return true;
    }
    pending_ = 0;
    groupStart_ = std::chrono::steady_clock::now();
    return connection_->Commit(diag);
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
