#pragma once
// A re-run of a job's rejects: the rows of its error table (or error file), as the user corrected them, go
// through the engine again. Rows that now pass are appended to the output with their original record ids and
// leave the error sink; rows that still fail stay there with the engine's new codes.
//
// Nothing is lost when a re-run stops. In table mode each row's output record and the removal of its error
// row are committed together, in groups (at most 1,000 rows or one second): a cancel commits the rows done,
// a failure rolls back the open group. In file mode the output lines are appended and kept on the disk first,
// then the remaining error records are written to a new file beside the old one, which replaces it in one
// step; a failure leaves both files as they were. A re-run killed before that step leaves its rows in both
// files; the note it keeps in the files' lock (TextJobLock) lets the next one take them back out of the
// output. The lock also keeps a second run or re-run of the job away from the files until this one ends.

#include "batch/Function.h"
#include "batch/JobObserver.h"
#include "batch/JobOutcome.h"
#include "batch/RunContext.h"
#include "config/OutputConfiguration.h"
#include "job/DirectWrites.h"
#include "job/ErrorFile.h"
#include "odbc/Odbc.h"
#include "sinks/TableRecordSink.h"
#include "sinks/TextFile.h"
#include "sinks/TextJobLock.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace qeltraq {

class JobRerun {
  public:
    JobRerun(RunContext& context, const OutputConfiguration& output, Function& engine, JobObserver& observer);

    // Problems that keep a re-run from starting, each a message; none when it can start.
    static std::vector<std::string> Problems(const odbc::Connection& connection, const Configuration& config,
                                             const OutputConfiguration& output);

    JobOutcome Run();

  private:
    // Table mode.
    void ReadTableLayout();
    std::vector<std::uint32_t> ReadRecordIds();
    void RerunTable();
    void RerunTablePage(std::uint32_t firstId, std::uint32_t lastId);
    void IndexRecordIds();
    void RerunTableRow(const Row& row, std::uint32_t recordId);
    // Removes the error row of the record id; false when there was none to remove.
    bool RemoveErrorRow(const std::string& idText);
    void CountCommitted();
    // Commits the open group (keep) or rolls it back; false after reporting a commit that failed.
    bool EndTable(bool keep);

    // File mode.
    // Takes the files' lock, mends what a re-run that did not end left, and cuts unfinished records away.
    void LockFiles();
    void MendTornRerun();
    void ReadErrorRecords();
    void RerunFile();
    bool FinishFiles();
    void UndoFiles();

    void ReportDatabaseFailure(const std::string& firstLine, const odbc::Diagnostic& diag);
    void AddCounts();
    std::string Elapsed();

    RunContext& run_;
    // Rows go to their tables at once: the re-run commits them in groups of its own.
    DirectWrites direct_{run_};
    const OutputConfiguration& output_;
    Function& engine_;
    JobObserver& observer_;
    JobOutcome outcome_;
    std::time_t startTime_ = 0;
    // The code columns before BadRecordId: 2, or 4 for the two-code function.
    std::size_t codeColumns_ = 2;
    std::vector<std::int32_t> errorColumnTypes_;
    // Rows re-run and rows accepted since the last commit, counted only once committed.
    std::uint32_t pendingRerun_ = 0;
    std::uint32_t pendingAccepted_ = 0;
    // Rows that another re-run of the job at the same time moved first.
    std::uint32_t movedElsewhere_ = 0;
    odbc::PreparedStatement pageSelect_;
    odbc::PreparedStatement errorDelete_;
    odbc::PreparedStatement errorUpdate_;
    std::unique_ptr<TableRecordSink> outputTable_;
    std::unique_ptr<odbc::TransactionGroup> group_;

    TextJobLock lock_;
    std::vector<ErrorFileRecord> records_;
    bool hasHeader_ = false;
    std::size_t nextRecord_ = 0;
    TextFile outputFile_;
    TextFile newErrorFile_;
    std::uintmax_t outputSizeBefore_ = 0;
    bool filesOpen_ = false;
    std::string line_;
};

} // namespace qeltraq
