#pragma once
// The output and error text files: comma-separated, every field in double quotes, no header, one line feed
// after each record.

#include "batch/RecordSink.h"
#include "batch/TextFile.h"

#include <string>

namespace qeltraq {

class BatchRun;

class TextRecordSink : public RecordSink {
  public:
    explicit TextRecordSink(BatchRun& run) : run_(run) {}

    bool Prepare() override;
    bool WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) override;
    bool WriteError(const Function& function, const Row& row, std::uint32_t recordId) override;
    // Closes both files; false after reporting a write that failed on the way to the disk.
    bool Finish() override;
    void Close() override;

  private:
    bool OpenFile(TextFile& file, const std::string& path, const char* failure, const char* opened);
    bool WriteLine(TextFile& file);
    void ReportWriteFailure(const TextFile& file, int error);

    BatchRun& run_;
    TextFile outputFile_;
    TextFile errorFile_;
    std::string line_;
};

} // namespace qeltraq
