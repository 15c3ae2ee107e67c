/*
 * Writes a run's records as text lines to an output file and an error file, with the job lock
 * taken before either is touched. Prepare either takes up both files at a stopped run's recorded
 * lengths, or opens, empties and heads them; WriteOutput and WriteError then build a line and hand
 * it to the file. Each record's codes stay in Unwritten until the file counts it as written, so
 * TakeBackUnwritten can remove from the outcome the rows that never reached a file. Finish closes
 * both files and reports the first failure.
 */
#include "sinks/TextRecordSink.h"

#include "batch/FunctionFacts.h"
#include "sinks/SqlValue.h"
#include "sinks/TextCutBack.h"
#include "sinks/TextLines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace qeltraq {

void TextRecordSink::OpenFile(TextFile& file, const std::string& path, const char* failure,
                              const char* opened) {
    int error = 0;
    // Opens without emptying; Prepare empties both files only after both have opened.
    if (!file.OpenKeeping(path, error)) {
        run_.AddMessage(failure);
        run_.AddMessage(OctalCause(error));
        run_.AddMessage(CauseText(error));
        run_.Stop(StopReason::FileError);
    }
    run_.AddMessage(opened + path);
    run_.AddMessage("");
}

void TextRecordSink::TakeLock() {
    const std::string& errorFile = run_.Output().ErrorTableName;
    // Errors written to a device or a pipe are nothing a re-run could take up, and a device's folder is no
    // place for a lock file.
    struct stat status {};
    // Only an existing error file that is not regular skips the lock; a missing one, or one stat
    // cannot examine, goes on to take it.
    if (::stat(errorFile.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return;
    }
    TakeJobLockOrStop(lock_, errorFile, run_);
    int error = 0;
    // A re-run that did not end left its note and its new error file: the run empties both files, so
    // nothing of the re-run is to be mended, only forgotten.
    if (!lock_.ClearNote(error)) {
        run_.AddMessage("Could not write to file " + lock_.Path() + ".");
        run_.AddMessage(std::string("Error:") + std::strerror(error));
        run_.Stop(StopReason::FileError);
    }
    ::unlink(RerunErrorFilePath(errorFile).c_str());
}

void TextRecordSink::KeepInStep(TextFile& file) {
    // The lambda holds a reference to the file, so the file must outlive the run's use of it; a
    // closed file counts as kept.
    run_.AddKeptFile({file.Path(), [&file](int& error) { return !file.IsOpen() || file.Sync(error); }});
}

void TextRecordSink::TakeUpFile(TextFile& file, const std::string& path, const AppendPoint& point,
                                const char* failure, const char* opened) {
    const auto length = point.FileLengths.find(path);
    // Starts as ENOENT so that a path missing from the recorded lengths is reported with that
    // cause.
    int error = ENOENT;
    if (length == point.FileLengths.end() || !CutBackAndAppend(file, path, length->second, error)) {
        run_.AddMessage(failure);
        run_.AddMessage(OctalCause(error));
        run_.AddMessage(CauseText(error));
        run_.Stop(StopReason::FileError);
    }
    run_.AddMessage(opened + path);
    run_.AddMessage("");
    KeepInStep(file);
}

void TextRecordSink::Prepare(const SinkPlan& plan) {
    const OutputConfiguration& output = run_.Output();
    TakeLock();
    errors_.Rejects = true;
    if (plan.Append != nullptr) {
        // The lines of the stopped run up to its recorded progress stay, its field names line with them.
        TakeUpFile(output_.File, output.OutputTableName, *plan.Append, "Could not open output file.",
                   "Opened output file ");
        TakeUpFile(errors_.File, output.ErrorTableName, *plan.Append, "Could not open error file.",
                   "Opened error file ");
        // TakeUpFile already made both files kept, and no headers are written for a resumed run.
        return;
    }
    OpenFile(output_.File, output.OutputTableName, "Could not open output file.", "Opened output file ");
    OpenFile(errors_.File, output.ErrorTableName, "Could not open error file.", "Opened error file ");
    // Emptied only once both could be opened, so that a job that cannot start destroys no old results.
    for (TextFile* file : {&output_.File, &errors_.File}) {
        int error = 0;
        if (!file->Truncate(error)) {
            ReportWriteFailure(*file, error);
            run_.Stop(StopReason::FileError);
        }
    }
    const std::vector<odbc::ColumnInfo>& columns = run_.InputColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        run_.CheckCancel();
    }
    // The user may also cancel before the fetch that finds no more columns.
    run_.CheckCancel();
    KeepInStep(output_.File);
    KeepInStep(errors_.File);
    if (run_.CsvHeaders()) {
        WriteHeaders(columns);
    }
}

void TextRecordSink::WriteHeaders(const std::vector<odbc::ColumnInfo>& columns) {
    line_.clear();
    AppendQuoted(line_, "RecordId");
    for (const OutputFieldPtr& field : run_.Output().SelectedFields) {
        line_ += ',';
        AppendQuoted(line_, field->Name);
    }
    WriteLine(output_.File);
    // Set to 1 so that Settle and TakeBackUnwritten leave the header line out of the rows written.
    output_.Headers = 1;
    line_.clear();
    std::vector<std::string> names = {"GRC", "ReasonCode"};
    const FunctionFacts* facts = FindFunction(run_.Config().FunctionId.Value);
    // The second code pair appears only when the configured function is known and has two return
    // codes.
    if (facts != nullptr && facts->TwoReturnCodes()) {
        names.insert(names.end(), {"GRC2", "ReasonCode2"});
    }
    names.push_back("BadRecordId");
    for (const odbc::ColumnInfo& column : columns) {
        names.push_back(column.Name);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            line_ += ',';
        }
        AppendQuoted(line_, names[i]);
    }
    WriteLine(errors_.File);
    errors_.Headers = 1;
}

void TextRecordSink::ReportWriteFailure(const TextFile& file, int error) {
    run_.AddMessage("Could not write to file " + file.Path() + ".");
    run_.AddMessage(std::string("Error:") + std::strerror(error));
}

void TextRecordSink::WriteLine(TextFile& file) {
    // The shared line_ gets its line feed here, since MakeOutputLine and MakeErrorLine leave it
    // off.
    line_ += '\n';
    int error = 0;
    if (!file.Write(line_, error)) {
        ReportWriteFailure(file, error);
        run_.Stop(StopReason::FileError);
    }
}

void TextRecordSink::WriteRecord(Records& records, const Function& function) {
    WriteLine(records.File);
    // Kept only once the file took the record: a row whose record it refused was never counted.
    records.Unwritten.emplace_back(function.Field1(wa1::GRC), function.Field1(wa1::ReasonCode));
    Settle(records);
}

void TextRecordSink::Settle(Records& records) {
    const std::uint64_t held = records.File.RecordsWritten();
    // Rows are the records written less the header: with a header, 1,001 records written are 1,000
    // rows, and the oldest entries of Unwritten are dropped until Settled reaches that or the list
    // is empty.
    const std::uint64_t rows = held > records.Headers ? held - records.Headers : 0;
    while (records.Settled < rows && !records.Unwritten.empty()) {
        records.Unwritten.pop_front();
        ++records.Settled;
    }
}

void TextRecordSink::WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) {
    MakeOutputLine(line_, function, run_.Output().SelectedFields, row, recordId);
    WriteRecord(output_, function);
}

void TextRecordSink::WriteError(const Function& function, const Row& row, std::uint32_t recordId) {
    MakeErrorLine(line_, function, row, recordId);
    WriteRecord(errors_, function);
}

void TextRecordSink::TakeBackUnwritten(JobOutcome& outcome) const {
    for (const Records* records : {&output_, &errors_}) {
        const std::uint64_t held = records->File.RecordsWritten();
        const std::uint64_t rows = held > records->Headers ? held - records->Headers : 0;
        // Rows counted but not yet settled are the first entries of Unwritten; the rest never
        // reached the file. Example: Settled 10 and 14 records written with a header give 13 rows
        // and settling 3; with 5 entries, the last 2 are taken back.
        const std::uint64_t settling = rows > records->Settled ? rows - records->Settled : 0;
        // The records after those the file holds were never written: the last ones given.
        for (std::size_t i =
                 static_cast<std::size_t>(std::min<std::uint64_t>(settling, records->Unwritten.size()));
             i < records->Unwritten.size(); ++i) {
            const Codes& codes = records->Unwritten[i];
            // Lowers a code's count by one and drops the key at zero; a missing or zero count is
            // left alone.
            const auto takeOne = [&codes](auto& counts) {
                const auto found = counts.find(codes);
                if (found != counts.end() && found->second > 0 && --found->second == 0) {
                    counts.erase(found);
                }
            };
            takeOne(outcome.RowsByCode);
            // A reason text goes with the last row of its codes.
            if (!outcome.RowsByCode.contains(codes)) {
                outcome.ReasonTexts.erase(codes);
            }
            outcome.RowsProcessed -= outcome.RowsProcessed > 0 ? 1 : 0;
            // Only the error file's records, marked as rejects in Prepare, were counted as
            // rejected.
            if (records->Rejects) {
                takeOne(outcome.RejectedByCode);
                outcome.RowsRejected -= outcome.RowsRejected > 0 ? 1 : 0;
            }
        }
    }
}

bool TextRecordSink::Finish() {
    for (TextFile* file : {&output_.File, &errors_.File}) {
        int error = 0;
        if (!file->Close(error)) {
            // On a failure both files are closed so neither stays open, and the failing file's
            // cause is the one reported.
            Close();
            ReportWriteFailure(*file, error);
            return false;
        }
    }
    return true;
}

// Failures are ignored here; closing a closed file succeeds, so this has no effect after Finish.
void TextRecordSink::Close() {
    int ignored = 0;
    output_.File.Close(ignored);
    errors_.File.Close(ignored);
}

} // namespace qeltraq
