#include "odbc/TransactionGroup.h"

#include "odbc/DatabaseError.h"

#include <utility>

namespace qeltraq::odbc {

TransactionGroup::TransactionGroup(const Connection& connection) {
    try {
        connection.SetAutoCommit(false);
        connection_ = &connection;
    } catch (const DatabaseError&) {
        // The driver knows no manual commit: every statement stays as it runs, which keeps every row too.
    }
    Restart();
}

TransactionGroup::~TransactionGroup() {
    try {
        End();
    } catch (const DatabaseError&) {
        // See the declaration: the failure that ended the job early is the one reported.
    }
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
    return Due(pending_, groupStart_);
}

void TransactionGroup::Commit() {
    Restart();
    if (connection_ != nullptr) {
        connection_->Commit();
    }
}

void TransactionGroup::Rollback() {
    if (connection_ != nullptr) {
        connection_->Rollback();
    }
}

void TransactionGroup::End() {
    if (connection_ == nullptr) {
        return;
    }
    const Connection* connection = std::exchange(connection_, nullptr);
    Restart();
    try {
        connection->Commit();
    } catch (const DatabaseError&) {
        // The connection goes back to auto-commit all the same, for whatever the caller does next with it;
        // the commit's failure is what the caller learns.
        try {
            connection->SetAutoCommit(true);
        } catch (const DatabaseError&) {
        }
        throw;
    }
    connection->SetAutoCommit(true);
}

} // namespace qeltraq::odbc
