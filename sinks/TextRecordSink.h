#pragma once
// The output and error text files: comma-separated, every field in double quotes, no header, one line feed
// after each record. The run holds the files' lock (TextJobLock) from before it empties them to its end, and
// keeps the codes of each row whose record is not yet in its file, so that the outcome can count only the
// rows whose records were written.

#include "batch/RecordSink.h"
#include "batch/RunContext.h"
#include "sinks/TextFile.h"
#include "sinks/TextJobLock.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace qeltraq {

class TextRecordSink : public RecordSink {
  public:
    explicit TextRecordSink(RunContext& run) : run_(run) {}

    void Prepare(const SinkPlan& plan) override;
    void WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) override;
    void WriteError(const Function& function, const Row& row, std::uint32_t recordId) override;
    // Closes both files; false after reporting a write that failed on the way to the disk.
    bool Finish() override;
    void Close() override;
    void TakeBackUnwritten(JobOutcome& outcome) const override;

  private:
    using Codes = std::pair<std::string, std::string>;
    // A file and the codes of the rows whose records it was given and does not hold yet.
    struct Records {
        TextFile File;
        std::deque<Codes> Unwritten;
        // The records of rows the file holds, as far as Unwritten has been settled; and its header lines.
        std::uint64_t Settled = 0;
        std::uint64_t Headers = 0;
        bool Rejects = false;
    };

    void TakeLock();
    void OpenFile(TextFile& file, const std::string& path, const char* failure, const char* opened);
    // A resumed run's file: cut back to the stopped run's recorded progress and added to.
    void TakeUpFile(TextFile& file, const std::string& path, const AppendPoint& point, const char* failure,
                    const char* opened);
    // The run's progress record waits for the file's lines to be on the disk.
    void KeepInStep(TextFile& file);
    void WriteLine(TextFile& file);
    void WriteRecord(Records& records, const Function& function);
    void WriteHeaders(const std::vector<odbc::ColumnInfo>& columns);
    void ReportWriteFailure(const TextFile& file, int error);
    // Drops the codes of the rows whose records the file now holds.
    static void Settle(Records& records);

    RunContext& run_;
    TextJobLock lock_;
    Records output_;
    Records errors_;
    std::string line_;
};

} // namespace qeltraq
