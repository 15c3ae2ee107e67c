#pragma once
// Groups the writes of a run into transactions: a commit after at most 1,000 rows or one second, whichever
// comes first, and whenever the run asks for one (at its end, also an aborted end). Committing every INSERT
// on its own costs a disk flush per row on most databases. A driver that refuses manual commit keeps
// auto-commit, and then every call here is a no-op.

#include "odbc/Odbc.h"

#include <chrono>
#include <cstdint>

namespace qeltraq {

class CommitPolicy {
  public:
    static constexpr std::uint32_t MaxRowsPerCommit = 1000;
    static constexpr std::chrono::milliseconds MaxTimePerCommit{1000};

    // Switches the connection to manual commit.
    void Begin(const odbc::Connection& connection);
    // Counts one written row; commits when the group is full or old enough.
    bool RowWritten(odbc::Diagnostic& diag);
    // Commits what has been written so far.
    bool Commit(odbc::Diagnostic& diag);
    // Commits and returns the connection to auto-commit.
    bool End(odbc::Diagnostic& diag);

    bool Grouping() const { return connection_ != nullptr; }

  private:
    const odbc::Connection* connection_ = nullptr;
    std::uint32_t pending_ = 0;
    std::chrono::steady_clock::time_point groupStart_;
};

} // namespace qeltraq
