#include "sinks/TextRecordSink.h"

#include "batch/FunctionFacts.h"
#include "sinks/SqlValue.h"
#include "sinks/TextCutBack.h"
#include "sinks/TextLines.h"

#include <cerrno>
#include <cstring>

namespace qeltraq {

void TextRecordSink::OpenFile(TextFile& file, const std::string& path, const char* failure,
                              const char* opened) {
    int error = 0;
    if (!file.OpenKeeping(path, error)) {
        run_.AddMessage(failure);
        run_.AddMessage(OctalCause(error));
        run_.AddMessage(CauseText(error));
        run_.Stop(StopReason::FileError);
    }
    run_.AddMessage(opened + path);
    run_.AddMessage("");
}

void TextRecordSink::KeepInStep(TextFile& file) {
    run_.AddKeptFile({file.Path(), [&file](int& error) { return !file.IsOpen() || file.Sync(error); }});
}

void TextRecordSink::TakeUpFile(TextFile& file, const std::string& path, const AppendPoint& point,
                                const char* failure, const char* opened) {
    const auto length = point.FileLengths.find(path);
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
    if (plan.Append != nullptr) {
        // The lines of the stopped run up to its recorded progress stay, its field names line with them.
        TakeUpFile(outputFile_, output.OutputTableName, *plan.Append, "Could not open output file.",
                   "Opened output file ");
        TakeUpFile(errorFile_, output.ErrorTableName, *plan.Append, "Could not open error file.",
                   "Opened error file ");
        return;
    }
    OpenFile(outputFile_, output.OutputTableName, "Could not open output file.", "Opened output file ");
    OpenFile(errorFile_, output.ErrorTableName, "Could not open error file.", "Opened error file ");
    // Emptied only once both could be opened, so that a job that cannot start destroys no old results.
    for (TextFile* file : {&outputFile_, &errorFile_}) {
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
    KeepInStep(outputFile_);
    KeepInStep(errorFile_);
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
    WriteLine(outputFile_);
    line_.clear();
    std::vector<std::string> names = {"GRC", "ReasonCode"};
    const FunctionFacts* facts = FindFunction(run_.Config().FunctionId.Value);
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
    WriteLine(errorFile_);
}

void TextRecordSink::ReportWriteFailure(const TextFile& file, int error) {
    run_.AddMessage("Could not write to file " + file.Path() + ".");
    run_.AddMessage(std::string("Error:") + std::strerror(error));
}

void TextRecordSink::WriteLine(TextFile& file) {
    line_ += '\n';
    int error = 0;
    if (!file.Write(line_, error)) {
        ReportWriteFailure(file, error);
        run_.Stop(StopReason::FileError);
    }
}

void TextRecordSink::WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) {
    MakeOutputLine(line_, function, run_.Output().SelectedFields, row, recordId);
    WriteLine(outputFile_);
}

void TextRecordSink::WriteError(const Function& function, const Row& row, std::uint32_t recordId) {
    MakeErrorLine(line_, function, row, recordId);
    WriteLine(errorFile_);
}

bool TextRecordSink::Finish() {
    for (TextFile* file : {&outputFile_, &errorFile_}) {
        int error = 0;
        if (!file->Close(error)) {
            Close();
            ReportWriteFailure(*file, error);
            return false;
        }
    }
    return true;
}

void TextRecordSink::Close() {
    int ignored = 0;
    outputFile_.Close(ignored);
    errorFile_.Close(ignored);
}

} // namespace qeltraq
