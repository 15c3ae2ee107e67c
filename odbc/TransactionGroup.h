#pragma once
// Groups the writes of a run into transactions: a commit after at most 1,000 rows or one second, whichever
// comes first, and whenever asked. Committing every INSERT on its own costs a disk flush per row on most
// databases. The group's scope is the transaction: it switches the connection to manual commit when it
// starts and commits and returns to auto-commit when it ends, so that every written row stays. A driver that
// refuses manual commit keeps auto-commit; the group then still says when a group is due, but its commits
// and rollbacks do nothing.

#include "odbc/Connection.h"
#include "odbc/Diagnostic.h"

#include <chrono>
#include <cstdint>

namespace qeltraq::odbc {

class TransactionGroup {
  public:
    static constexpr std::uint32_t MaxRowsPerCommit = 1000;
    static constexpr std::chrono::milliseconds MaxTimePerCommit{1000};

    explicit TransactionGroup(const Connection& connection);
    // Ends the group when End was not called: a job that stops on a failure keeps what it wrote, and its
    // report is the failure that stopped it, not this commit's.
    ~TransactionGroup();
    TransactionGroup(const TransactionGroup&) = delete;
    TransactionGroup& operator=(const TransactionGroup&) = delete;

    // Counts one row of the open group; true when the group is due.
    bool RowAdded();
    // Counts one row written at once (not kept for later); commits when the group is due.
    void RowWritten() {
        if (RowAdded()) {
            Commit();
        }
    }
    // True when the open group is full, or its first row is a second old.
    bool Due() const;
    // The rule itself, for anything that keeps rows of its own: ROWS kept, the first of them kept at FIRST.
    static bool Due(std::size_t rows, std::chrono::steady_clock::time_point first) {
        return rows >= MaxRowsPerCommit ||
               (rows > 0 && std::chrono::steady_clock::now() - first >= MaxTimePerCommit);
    }
    // Commits what has been written so far and opens the next group.
    // Throws DatabaseError, as do Rollback and End.
    void Commit();
    // Gives up what was written since the last commit.
    void Rollback();
    // Commits and returns the connection to auto-commit; later calls do nothing.
    void End();

    // True while writes are held in a transaction; false under auto-commit, where every statement stays.
    bool Grouping() const { return connection_ != nullptr; }
    // The rows written since the last commit; 0 right after one, and always 0 without grouping.
    std::uint32_t Pending() const { return pending_; }

  private:
    void Restart();

    const Connection* connection_ = nullptr;
    std::uint32_t pending_ = 0;
    std::chrono::steady_clock::time_point groupStart_;
};

} // namespace qeltraq::odbc
