#pragma once
// The output and error text files: comma-separated, every field in double quotes, no header, one line feed
// after each record.

#include "batch/RecordSink.h"
#include "batch/RunContext.h"
#include "sinks/TextFile.h"

#include <string>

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

  private:
    void OpenFile(TextFile& file, const std::string& path, const char* failure, const char* opened);
    // A resumed run's file: cut back to the stopped run's recorded progress and added to.
    void TakeUpFile(TextFile& file, const std::string& path, const AppendPoint& point, const char* failure,
                    const char* opened);
    // The run's progress record waits for the file's lines to be on the disk.
    void KeepInStep(TextFile& file);
    void WriteLine(TextFile& file);
    void WriteHeaders(const std::vector<odbc::ColumnInfo>& columns);
    void ReportWriteFailure(const TextFile& file, int error);

    RunContext& run_;
    TextFile outputFile_;
    TextFile errorFile_;
    std::string line_;
};

} // namespace qeltraq
