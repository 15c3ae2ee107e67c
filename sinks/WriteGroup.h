#pragma once
// The rows a run writes to its tables, held in groups: every output, error and list row is kept, in the
// order the run made them, until the group is due (at most 1,000 rows or one second), until a message is
// about to follow them, or until the run ends. Then each table gets its rows in statements of many rows and
// the group is committed as one transaction.
//
// When a statement fails, the whole group is rolled back, because some drivers roll back the whole
// transaction on an error and others only the failed statement. The group is then written again row by row
// in the run's order; at the first row that is refused, the group is rolled back once more, the rows before
// it are written again and committed, and the refused row is reported as a single INSERT would have been.
// So every row before a refused one stays, on every driver, and a crash loses at most the open group.
//
// On PostgreSQL a group goes to the server with COPY on a libpq connection of the same user, in one
// transaction; when that fails for any reason it is given up and the group is written through ODBC as
// above, so a refused row is found and reported the same way.

#include "batch/RunContext.h"
#include "sinks/PostgresCopy.h"
#include "sinks/TableInsert.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace qeltraq {

class WriteGroup {
  public:
    explicit WriteGroup(RunContext& run);
    // Kept rows that were never sent are given up; what was committed stays.
    ~WriteGroup() = default;
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;

    // Keeps a row for TABLE; sends and commits the group when it is due.
    void Add(TableInsert& table, std::span<const odbc::Parameter> values);
    // Sends and commits the kept rows. A refused row is reported and stops the run, after the rows before
    // it were committed.
    void Flush();
    bool HasKept() const { return !kept_.empty(); }
    // Flushes when the group's first row is a second old, also while no row is being added.
    void FlushIfDue() {
        if (transaction_.Due()) {
            Flush();
        }
    }
    // Commits and returns the connection to auto-commit; kept rows must have been flushed.
    bool End(odbc::Diagnostic& diag) { return transaction_.End(diag); }

  private:
    struct KeptRow {
        TableInsert* Table;
        std::size_t Row;
    };

    // Sends the kept rows one by one from FIRST on; the place of the first refused row, or kept_.size().
    std::size_t SendOneByOne(std::size_t first, std::size_t end, TableInsert::Result& result,
                             odbc::Diagnostic& diag);
    // Copies the kept rows through libpq and commits; false when the group has to go through ODBC.
    bool Copied();
    void SendThroughOdbc();
    void Forget();
    [[noreturn]] void ReportRefusal(const KeptRow& row, TableInsert::Result result,
                                    const odbc::Diagnostic& diag);
    [[noreturn]] void ReportCommitFailure(const odbc::Diagnostic& diag);

    RunContext& run_;
    odbc::TransactionGroup transaction_;
    std::unique_ptr<PostgresCopy> copy_;
    std::vector<KeptRow> kept_;
    std::vector<TableInsert*> tables_;
};

// The report of a refused row: the first line, "Here is the error message that it returned:" and the two
// diagnostic lines; then the run stops.
[[noreturn]] void ReportRefusedRow(RunContext& run, const InsertTexts& texts, TableInsert::Result result,
                                   const odbc::Diagnostic& diag);

} // namespace qeltraq
