#pragma once
// The rows a run writes to its tables, held in groups: every output, error and list row is kept, in the
// order the run made them, until the group is due (at most 1,000 rows or one second), until a message is
// about to follow them, or until the run ends. Then each table gets its rows in statements of many rows and
// the group is committed as one transaction. While the run has a write worker, a due group is sent
// there and the run keeps the next one meanwhile; two groups at most are on their way. After a group fails,
// the worker sends nothing more, and the run reports the failure when it next hands a group over, before
// any message, and at its end.
//
// When a statement fails, the whole group is rolled back, because some drivers roll back the whole
// transaction on an error and others only the failed statement. The group is then written again row by row
// in the run's order; at the first row that is refused, the group is rolled back once more, the rows before
// it are written again and committed, and the refused row is reported as a single INSERT would have been.
// So every row before a refused one stays, on every driver, and a crash loses at most the open group and
// the groups on their way.
//
// With a progress record (JobProgress), each group is committed together with the figures of the rows it
// completes, taken when it is handed over; a group whose commit holds only some of its rows (before a
// refused one) leaves the record as it was, so the record never counts a row whose records are not all in.
//
// On PostgreSQL a group goes to the server with COPY on a libpq connection of the same user, in one
// transaction; when that fails for any reason it is given up and the group is written through ODBC as
// above, so a refused row is found and reported the same way.

#include "batch/RowWriter.h"
#include "batch/RunContext.h"
#include "job/JobProgress.h"
#include "job/WriteWorker.h"
#include "odbc/TableInsert.h"
#include "sinks/PostgresCopy.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qeltraq {

class WriteGroup : public RowWriter {
  public:
    explicit WriteGroup(RunContext& run);
    // Kept rows that were never sent are given up; what was committed stays.
    ~WriteGroup() = default;
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;

    // Keeps a row for TABLE; hands the group over when it is due.
    void Write(odbc::TableInsert& table, std::span<const odbc::Parameter> values) override;
    // Hands the kept rows over to be sent and committed: to the write worker when there is one (the run
    // goes on meanwhile), else at once. When a group handed over before has failed (a refused row or a
    // failed commit), the rows kept since are given up, and the failure is reported and stops the run.
    void HandOver();
    // HandOver, then waits for the group: every row kept so far is committed, or its refusal reported.
    void Flush() override;
    // Hands the group over when its first row is a second old, also while no row is being added.
    void FlushIfDue() override {
        if (Due()) {
            HandOver();
        }
    }
    // The thread that sends the groups while the run goes on, if there is one; it alone uses the
    // connection while it is set. Set by the run for its row loop only.
    void SetWorker(WriteWorker* worker) { worker_ = worker; }
    // The run's progress record, committed with each group from now on; none by default.
    void SetProgress(JobProgress* progress) { progress_ = progress; }
    // Commits and returns the connection to auto-commit; the group must have been flushed and waited for.
    // Throws DatabaseError when the commit fails.
    void End();

  private:
    struct KeptRow {
        odbc::TableInsert* Table;
        std::size_t Row;
    };
    // How the last group handed over ended, when not written: a refused row or a failed commit.
    struct Failure {
        enum class Kind { None, Refused, Commit } What = Kind::None;
        odbc::InsertTexts Texts;
        odbc::TableInsert::Result Result = odbc::TableInsert::Result::Written;
        odbc::Diagnostic Diag;
    };

    bool Due() const;
    // The group's commit and rollback; false with record 1 of the failure.
    bool Commit(odbc::Diagnostic& diag);
    bool Rollback(odbc::Diagnostic& diag);
    // The run's side: when a group has failed, waits for the worker, gives up the rows kept since, and
    // reports the failure.
    void ReportFailure();

    // A group handed over: its rows in the run's order and the tables that hold them, in a slot of its own
    // in each table.
    struct Group {
        std::vector<KeptRow> Rows;
        std::vector<odbc::TableInsert*> Tables;
        // The figures the group completes, committed with it.
        std::optional<ProgressState> Progress;
    };

    // The sending side, on the worker or at once: writes and commits the group of SLOT, and notes a failure.
    void Send(std::size_t slot);
    // Sends the rows of GROUP one by one from FIRST; the place of the first refused row, or END.
    std::size_t SendOneByOne(std::size_t slot, std::size_t first, std::size_t end,
                             odbc::TableInsert::Result& result, odbc::Diagnostic& diag);
    // Copies the rows of SLOT through libpq and commits; false when the group has to go through ODBC.
    bool Copied(std::size_t slot, const std::optional<ProgressState>& progress);
    void SendThroughOdbc(std::size_t slot, const std::optional<ProgressState>& progress);
    void ForgetHandedOff(std::size_t slot);
    void NoteRefusal(const KeptRow& row, odbc::TableInsert::Result result, const odbc::Diagnostic& diag);
    void NoteCommitFailure(const odbc::Diagnostic& diag);

    RunContext& run_;
    WriteWorker* worker_ = nullptr;
    JobProgress* progress_ = nullptr;
    // The run's side: the rows kept, in the run's order, and the tables that hold some.
    std::vector<KeptRow> kept_;
    std::vector<odbc::TableInsert*> tables_;
    std::chrono::steady_clock::time_point firstKept_;
    // The slot of the next group handed over.
    std::size_t nextSlot_ = 0;
    // The sending side.
    odbc::TransactionGroup transaction_;
    std::unique_ptr<PostgresCopy> copy_;
    std::array<Group, odbc::TableInsert::Slots> handedOff_;
    // Set by the sending side when a group failed; read by the run once the worker has stopped sending.
    std::atomic<bool> failed_ = false;
    Failure failure_;
};

} // namespace qeltraq
