#include "job/JobRerun.h"

#include "batch/FunctionFacts.h"
#include "job/ErrorRecords.h"
#include "job/IsolatedEngine.h"
#include "job/Job.h"
#include "odbc/FetchValue.h"
#include "sinks/TextLines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace qeltraq {

namespace {

constexpr const char* ReturnedLine = "Here is the error message that it returned:";
// Rows read from the error table at a time, so that a table of any size needs little memory.
constexpr std::size_t PageRows = odbc::TransactionGroup::MaxRowsPerCommit;

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

} // namespace

JobRerun::JobRerun(RunContext& context, const OutputConfiguration& output, Function& engine,
                   JobObserver& observer)
    : run_(context), output_(output), engine_(engine), observer_(observer) {}

std::vector<std::string> JobRerun::Problems(const odbc::Connection& connection, const Configuration& config,
                                            const OutputConfiguration& output) {
    std::vector<std::string> problems;
    if (output.OutputType == output_type::ErrorsOnly) {
        problems.push_back(
            "The job's output type is \"Errors Only\": it writes no output, so the rows that "
            "now pass would have nowhere to go. Give the job an output type with output fields "
            "to re-run its rejects.");
        return problems;
    }
    const std::string& errors = output.ErrorTableName;
    if (output.WriteToTextFiles != 0) {
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(errors, ignored)) {
            problems.push_back("The error file " + errors + " does not exist; run the job first.");
        }
        return problems;
    }
    const std::vector<std::string> tables = odbc::ListTables(connection);
    const auto exists = [&](const std::string& name) {
        return std::find(tables.begin(), tables.end(), name) != tables.end();
    };
    if (!exists(errors)) {
        problems.push_back("The error table " + errors + " does not exist; run the job first.");
    }
    if (!exists(output.OutputTableName)) {
        problems.push_back("The output table " + output.OutputTableName +
                           " does not exist; run the job first.");
    }
    if (!problems.empty()) {
        return problems;
    }
    std::vector<odbc::ColumnInfo> columns;
    try {
        columns = odbc::ListColumns(connection, errors);
    } catch (const odbc::DatabaseError& error) {
        problems.push_back("The columns of error table " + errors +
                           " cannot be listed: " + odbc::StateLine(error.First(), false) + " " +
                           odbc::ErrorLine(error.First(), false));
        return problems;
    }
    // The input columns follow the code columns by position: a run may have renamed one that clashed.
    const std::vector<std::string> codes = ErrorCodeColumnNames(config);
    const bool codesMatch = columns.size() >= codes.size() &&
                            std::equal(codes.begin(), codes.end(), columns.begin(),
                                       [](const std::string& name, const odbc::ColumnInfo& column) {
                                           return name == column.Name;
                                       });
    if (!codesMatch) {
        problems.push_back("The table " + errors +
                           " is not an error table of this job: its first columns are not " + Joined(codes) +
                           ".");
        return problems;
    }
    const std::vector<odbc::ColumnInfo> inputColumns =
        odbc::ListColumns(connection, config.InputTableName.Value);
    if (columns.size() - codes.size() != inputColumns.size()) {
        problems.push_back("The error table " + errors + " holds " +
                           std::to_string(columns.size() - codes.size()) +
                           " input columns, but input table " + config.InputTableName.Value + " has " +
                           std::to_string(inputColumns.size()) + "; it was written for another table.");
    }
    return problems;
}

std::string JobRerun::Elapsed() {
    outcome_.ElapsedSeconds = std::time(nullptr) - startTime_;
    return ElapsedTimeText(outcome_.ElapsedSeconds);
}

void JobRerun::AddCounts() {
    run_.AddMessage(std::to_string(outcome_.RowsProcessed) + " rows re-run, " +
                    std::to_string(outcome_.RowsProcessed - outcome_.RowsRejected) + " now accepted, " +
                    std::to_string(outcome_.RowsRejected) + " still rejected.");
}

void JobRerun::ReportDatabaseFailure(const std::string& firstLine, const odbc::Diagnostic& diag) {
    run_.AddMessage(firstLine);
    run_.AddMessage(ReturnedLine);
    run_.AddDiagnostic(diag, false);
}

// ---- Table mode ----

void JobRerun::ReadTableLayout() {
    std::vector<odbc::ColumnInfo> columns;
    try {
        columns = odbc::ListColumns(run_.Connection(), output_.ErrorTableName);
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't get source table fields.", error);
    }
    codeColumns_ = ErrorCodeColumnNames(run_.Config()).size() - 1;
    errorColumnTypes_.clear();
    for (const odbc::ColumnInfo& column : columns) {
        errorColumnTypes_.push_back(column.DataType);
    }
}

std::vector<std::uint32_t> JobRerun::ReadRecordIds() {
    odbc::Statement statement;
    const std::string table = odbc::QuoteIdentifier(output_.ErrorTableName);
    try {
        statement = run_.Connection().NewStatement();
        statement.ExecuteDirect("SELECT \"BadRecordId\" FROM " + table + " ORDER BY \"BadRecordId\"");
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't retrieve records from table.", error);
    }
    std::vector<std::uint32_t> ids;
    std::string text;
    for (;;) {
        run_.CheckCancel();
        try {
            if (!statement.Fetch()) {
                break;
            }
            odbc::FetchValue(statement.Get(), 1, errorColumnTypes_[codeColumns_], text);
        } catch (const odbc::DatabaseError& error) {
            run_.StopOnDatabaseError("Couldn't retrieve records from table.", error);
        }
        std::uint32_t id = 0;
        if (!ParseRecordId(text, id)) {
            run_.AddMessage(
                "The error table " + output_.ErrorTableName + " holds a row whose record id (" + text +
                ") is no record id; a re-run moves rows by their record id, so every row needs one.");
            run_.Stop(StopReason::Refused);
        }
        if (!ids.empty() && ids.back() == id) {
            run_.AddMessage(
                "The error table " + output_.ErrorTableName + " holds record id " + text +
                " more than once; a re-run moves rows by their record id, so every row needs its own.");
            run_.Stop(StopReason::Refused);
        }
        ids.push_back(id);
    }
    return ids;
}

void JobRerun::CountCommitted() {
    outcome_.RowsProcessed += pendingRerun_;
    outcome_.RowsRejected += pendingRerun_ - pendingAccepted_;
    pendingRerun_ = 0;
    pendingAccepted_ = 0;
}

bool JobRerun::RemoveErrorRow(const std::string& idText) {
    const odbc::Parameter id[] = {{idText, false, SQL_INTEGER}};
    try {
        errorDelete_.Execute(id);
        return errorDelete_.RowsAffected() > 0;
    } catch (const odbc::DatabaseError& error) {
        ReportDatabaseFailure("The database did not allow the removal of a record from the error table.",
                              error.First());
        run_.Stop(StopReason::DatabaseError);
    }
}

void JobRerun::RerunTableRow(const Row& row, std::uint32_t recordId) {
    const std::string idText = std::to_string(recordId);
    run_.SetAnswering(recordId);
    if (engine_.Answer(run_, row)) {
        if (group_->Grouping()) {
            // The removal first, as the row's claim: a re-run of the job at the same time that has moved the
            // row already leaves nothing to remove (and the database holds this one until that one has
            // committed), and the row must not reach the output a second time. Both writes are committed
            // together.
            if (!RemoveErrorRow(idText)) {
                ++movedElsewhere_;
                return;
            }
            outputTable_->WriteOutput(engine_, row, recordId);
        } else {
            // Each write stays at once: the output record first, so that a crash in between leaves the row in
            // both places rather than in none.
            outputTable_->WriteOutput(engine_, row, recordId);
            if (!RemoveErrorRow(idText)) {
                run_.AddMessage("The error record " + idText + " was gone from Error Table " +
                                output_.ErrorTableName +
                                " when it was to be removed: another re-run of this job at the same time "
                                "has moved it, and its output record may now be in Output Table " +
                                output_.OutputTableName + " twice.");
                run_.Stop(StopReason::DatabaseError);
            }
        }
        ++pendingAccepted_;
    } else {
        std::vector<odbc::Parameter> codes = {{engine_.Field1(wa1::GRC), false, SQL_VARCHAR},
                                              {engine_.Field1(wa1::ReasonCode), false, SQL_VARCHAR}};
        if (codeColumns_ == 4) {
            codes.push_back({engine_.Field1(wa1::GRC_2), false, SQL_VARCHAR});
            codes.push_back({engine_.Field1(wa1::ReasonCode_2), false, SQL_VARCHAR});
        }
        codes.push_back({idText, false, SQL_INTEGER});
        try {
            errorUpdate_.Execute(codes);
            if (errorUpdate_.RowsAffected() == 0) {
                // Moved to the output by a re-run at the same time: nothing of it is left here.
                ++movedElsewhere_;
                return;
            }
        } catch (const odbc::DatabaseError& error) {
            ReportDatabaseFailure("The database did not allow the update of an error record.", error.First());
            run_.Stop(StopReason::DatabaseError);
        }
    }
    ++pendingRerun_;
    try {
        group_->RowWritten();
    } catch (const odbc::DatabaseError& error) {
        ReportDatabaseFailure("The database did not allow the written records to be committed.",
                              error.First());
        run_.Stop(StopReason::DatabaseError);
    }
    if (group_->Pending() == 0) {
        CountCommitted();
    }
}

void JobRerun::RerunTablePage(std::uint32_t firstId, std::uint32_t lastId) {
    const std::string first = std::to_string(firstId);
    const std::string last = std::to_string(lastId);
    const odbc::Parameter range[] = {{first, false, SQL_INTEGER}, {last, false, SQL_INTEGER}};
    // The page is read whole before anything is written, so no cursor stays open over the table it changes.
    std::vector<std::pair<std::uint32_t, Row>> rows;
    std::string idText;
    try {
        pageSelect_.ExecuteQuery(range);
        while (pageSelect_.Fetch()) {
            const std::size_t columns = errorColumnTypes_.size();
            Row row(columns - codeColumns_ - 1);
            odbc::FetchValue(pageSelect_.Get(), static_cast<SQLUSMALLINT>(codeColumns_ + 1),
                             errorColumnTypes_[codeColumns_], idText);
            for (std::size_t i = codeColumns_ + 1; i < columns; ++i) {
                odbc::FetchValue(pageSelect_.Get(), static_cast<SQLUSMALLINT>(i + 1), errorColumnTypes_[i],
                                 row[i - codeColumns_ - 1]);
            }
            std::uint32_t id = 0;
            ParseRecordId(idText, id);
            rows.emplace_back(id, std::move(row));
        }
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't retrieve records from table.", error);
    }
    pageSelect_.CloseCursor();
    // The page's read ends its transaction before the writes: a transaction that began with a read cannot
    // take SQLite's write lock once another job has committed. The rows written so far are whole.
    try {
        group_->Commit();
    } catch (const odbc::DatabaseError& error) {
        ReportDatabaseFailure("The database did not allow the written records to be committed.",
                              error.First());
        run_.Stop(StopReason::DatabaseError);
    }
    CountCommitted();
    for (const auto& [id, row] : rows) {
        run_.CheckCancel();
        RerunTableRow(row, id);
        observer_.ProgressStep();
    }
}

void JobRerun::IndexRecordIds() {
    // Every row of a re-run is found by its record id: read in pages, then removed or updated. Without an
    // index each of those finds reads the whole table, and a re-run takes a time that grows with the square
    // of its rows. The index is kept: the next re-run needs it too.
    try {
        run_.Connection().Execute("CREATE INDEX IF NOT EXISTS " +
                                  odbc::QuoteIdentifier(output_.ErrorTableName + "_BadRecordId") + " ON " +
                                  odbc::QuoteIdentifier(output_.ErrorTableName) + " (\"BadRecordId\")");
    } catch (const odbc::DatabaseError&) {
        // A database that knows no such statement, or a name taken by something else: the re-run does the
        // same, only more slowly.
    }
}

void JobRerun::RerunTable() {
    ReadTableLayout();
    IndexRecordIds();
    const std::vector<std::uint32_t> ids = ReadRecordIds();
    run_.AddMessage("Re-running the rejected records of Error Table " + output_.ErrorTableName +
                    ". This table has " + std::to_string(ids.size()) + " records.");
    outcome_.RowsCounted = static_cast<std::uint32_t>(ids.size());
    observer_.ProgressRange(outcome_.RowsCounted);
    if (ids.empty()) {
        return;
    }

    const std::string table = odbc::QuoteIdentifier(output_.ErrorTableName);
    std::string update = "UPDATE " + table + " SET \"GRC\" = ?, \"ReasonCode\" = ?";
    if (codeColumns_ == 4) {
        update += ", \"GRC2\" = ?, \"ReasonCode2\" = ?";
    }
    update += " WHERE \"BadRecordId\" = ?";
    try {
        pageSelect_.Prepare(
            run_.Connection(),
            "SELECT * FROM " + table +
                " WHERE \"BadRecordId\" >= ? AND \"BadRecordId\" <= ? ORDER BY \"BadRecordId\"");
        errorDelete_.Prepare(run_.Connection(), "DELETE FROM " + table + " WHERE \"BadRecordId\" = ?");
        errorUpdate_.Prepare(run_.Connection(), update);
    } catch (const odbc::DatabaseError& error) {
        ReportDatabaseFailure("The database did not allow the statements of the re-run.", error.First());
        run_.Stop(StopReason::DatabaseError);
    }
    outputTable_ = std::make_unique<TableRecordSink>(run_);
    outputTable_->UseExistingOutputTable();
    run_.SetWriter(&direct_);
    group_ = std::make_unique<odbc::TransactionGroup>(run_.Connection());
    for (std::size_t first = 0; first < ids.size(); first += PageRows) {
        const std::size_t last = std::min(first + PageRows, ids.size()) - 1;
        RerunTablePage(ids[first], ids[last]);
    }
}

bool JobRerun::EndTable(bool keep) {
    if (!group_) {
        return true;
    }
    bool committed = true;
    if (keep) {
        try {
            group_->End();
            CountCommitted();
        } catch (const odbc::DatabaseError& error) {
            committed = false;
            ReportDatabaseFailure("The database did not allow the written records to be committed.",
                                  error.First());
        }
    } else {
        // A failure may have come between a row's output record and the removal of its error row: the whole
        // group goes back, so that every row of it is in the error table alone. The failure that stopped the
        // re-run is the one reported; should the rollback fail too, the connection's end gives the
        // transaction up all the same.
        try {
            group_->Rollback();
            group_->End();
        } catch (const odbc::DatabaseError&) {
        }
    }
    group_.reset();
    pendingRerun_ = 0;
    pendingAccepted_ = 0;
    return committed;
}

// ---- File mode ----

void JobRerun::ReadErrorRecords() {
    const std::string& path = output_.ErrorTableName;
    std::string problem;
    std::vector<ErrorFileRecord> read;
    if (!ReadErrorFile(path, read, problem)) {
        run_.AddMessage("The error file " + path + " cannot be re-run: " + problem + ".");
        run_.Stop(StopReason::Refused);
    }
    std::size_t inputColumns = 0;
    try {
        inputColumns = odbc::ListColumns(run_.Connection(), run_.Config().InputTableName.Value).size();
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("Couldn't get source table fields.", error);
    }
    codeColumns_ = ErrorCodeColumnNames(run_.Config()).size() - 1;
    const std::size_t fields = codeColumns_ + 1 + inputColumns;
    records_.clear();
    hasHeader_ = false;
    for (ErrorFileRecord& record : read) {
        if (IsBlankLine(record.Raw)) {
            continue;
        }
        std::uint32_t id = 0;
        const bool hasId =
            record.Fields.size() > codeColumns_ && ParseRecordId(record.Fields[codeColumns_], id);
        // A header line names the fields; it stays the first line.
        if (records_.empty() && !hasId) {
            hasHeader_ = true;
        } else if (!hasId || record.Fields.size() != fields) {
            run_.AddMessage("Line " + std::to_string(record.Line) + " of error file " + path +
                            " is not an error record of this job: an error record has " +
                            std::to_string(fields) + " fields, the record id in field " +
                            std::to_string(codeColumns_ + 1) + ".");
            run_.Stop(StopReason::Refused);
        }
        records_.push_back(std::move(record));
    }
}

void JobRerun::LockFiles() {
    TakeJobLockOrStop(lock_, output_.ErrorTableName, run_);
    MendTornRerun();
    // A run or re-run killed in the middle of a write can leave part of a record at the end of the output
    // file: cut away before anything is added to it. The error file is only ever replaced whole by a
    // re-run; a run killed in the middle leaves part of a record there, which its reader refuses with its
    // line (the run did not end, and is to be run again). It is the user's file to correct: nothing of it
    // is cut.
    std::uintmax_t removed = 0;
    int error = 0;
    const std::string& path = output_.OutputTableName;
    if (!CutToWholeRecords(path, removed, error)) {
        run_.AddMessage("Could not write to file " + path + ".");
        run_.AddMessage(std::string("Error:") + std::strerror(error));
        run_.Stop(StopReason::FileError);
    }
    if (removed > 0) {
        run_.AddMessage("The file " + path + " ended in an unfinished record of " + std::to_string(removed) +
                        " bytes, left by a run that was stopped in the middle of a write; it was removed.");
    }
}

void JobRerun::MendTornRerun() {
    std::optional<RerunNote> note;
    std::string problem;
    if (!lock_.ReadNote(note, problem)) {
        run_.AddMessage("The lock file " + lock_.Path() + " of this job's files cannot be used: " + problem +
                        ". Check the output and error files, then remove it.");
        run_.Stop(StopReason::Refused);
    }
    if (!note) {
        return;
    }
    const std::string& outputPath = output_.OutputTableName;
    const std::string& errorPath = output_.ErrorTableName;
    struct stat error {};
    const bool sameErrorFile = ::stat(errorPath.c_str(), &error) == 0 &&
                               static_cast<std::uint64_t>(error.st_dev) == note->ErrorDevice &&
                               static_cast<std::uint64_t>(error.st_ino) == note->ErrorInode;
    if (sameErrorFile) {
        // The re-run did not replace the error file: the records it added to the output are still there too.
        struct stat output {};
        if (::stat(outputPath.c_str(), &output) != 0 ||
            static_cast<std::uintmax_t>(output.st_size) < note->OutputLength) {
            run_.AddMessage(
                "A re-run of this job did not end, and output file " + outputPath +
                " is now shorter than when it began, so the records it added cannot be told apart. "
                "Check the output and error files, then empty lock file " +
                lock_.Path() + ".");
            run_.Stop(StopReason::Refused);
        }
        const std::uintmax_t added = static_cast<std::uintmax_t>(output.st_size) - note->OutputLength;
        if (::truncate(outputPath.c_str(), static_cast<off_t>(note->OutputLength)) != 0) {
            const int cause = errno;
            run_.AddMessage("Could not write to file " + outputPath + ".");
            run_.AddMessage(std::string("Error:") + std::strerror(cause));
            run_.Stop(StopReason::FileError);
        }
        if (added > 0) {
            run_.AddMessage("A re-run of this job did not end: the " + std::to_string(added) +
                            " bytes of records it had added to output file " + outputPath +
                            " are still in error file " + errorPath +
                            ", and were taken out of the output file.");
        }
    }
    ::unlink(RerunErrorFilePath(errorPath).c_str());
    int cause = 0;
    if (!lock_.ClearNote(cause)) {
        run_.AddMessage("Could not write to file " + lock_.Path() + ".");
        run_.AddMessage(std::string("Error:") + std::strerror(cause));
        run_.Stop(StopReason::FileError);
    }
}

void JobRerun::RerunFile() {
    LockFiles();
    ReadErrorRecords();
    const std::size_t count = records_.size() - (hasHeader_ ? 1 : 0);
    run_.AddMessage("Re-running the rejected records of Error File " + output_.ErrorTableName +
                    ". This file has " + std::to_string(count) + " records.");
    outcome_.RowsCounted = static_cast<std::uint32_t>(count);
    observer_.ProgressRange(outcome_.RowsCounted);

    const std::string& outputPath = output_.OutputTableName;
    int error = 0;
    // Noted before the first record is added: a re-run killed from here on is mended by the next one.
    struct stat output {};
    struct stat errors {};
    outputSizeBefore_ =
        ::stat(outputPath.c_str(), &output) == 0 ? static_cast<std::uintmax_t>(output.st_size) : 0;
    if (::stat(output_.ErrorTableName.c_str(), &errors) != 0) {
        error = errno;
        run_.AddMessage("Could not open error file.");
        run_.AddMessage(OctalCause(error));
        run_.AddMessage(CauseText(error));
        run_.Stop(StopReason::FileError);
    }
    if (!lock_.WriteNote({outputSizeBefore_, static_cast<std::uint64_t>(errors.st_dev),
                          static_cast<std::uint64_t>(errors.st_ino)},
                         error)) {
        run_.AddMessage("Could not write to file " + lock_.Path() + ".");
        run_.AddMessage(std::string("Error:") + std::strerror(error));
        run_.Stop(StopReason::FileError);
    }
    if (!outputFile_.OpenAppending(outputPath, error)) {
        run_.AddMessage("Could not open output file.");
        run_.AddMessage(OctalCause(error));
        run_.AddMessage(CauseText(error));
        run_.Stop(StopReason::FileError);
    }
    if (!newErrorFile_.Open(RerunErrorFilePath(output_.ErrorTableName), error)) {
        outputFile_.Close(error);
        run_.AddMessage("Could not open error file.");
        run_.AddMessage(OctalCause(error));
        run_.AddMessage(CauseText(error));
        run_.Stop(StopReason::FileError);
    }
    filesOpen_ = true;

    const auto write = [&](TextFile& file, const std::string& lines) {
        int cause = 0;
        if (!file.Write(lines, cause)) {
            run_.AddMessage("Could not write to file " + file.Path() + ".");
            run_.AddMessage(std::string("Error:") + std::strerror(cause));
            run_.Stop(StopReason::FileError);
        }
    };
    nextRecord_ = 0;
    if (hasHeader_) {
        line_ = records_.front().Raw;
        if (line_.empty() || line_.back() != '\n') {
            line_ += '\n';
        }
        write(newErrorFile_, line_);
        nextRecord_ = 1;
    }
    for (; nextRecord_ < records_.size(); ++nextRecord_) {
        run_.CheckCancel();
        const ErrorFileRecord& record = records_[nextRecord_];
        std::uint32_t id = 0;
        ParseRecordId(record.Fields[codeColumns_], id);
        const Row row(record.Fields.begin() + static_cast<std::ptrdiff_t>(codeColumns_ + 1),
                      record.Fields.end());
        run_.SetAnswering(id);
        const bool passes = engine_.Answer(run_, row);
        if (passes) {
            MakeOutputLine(line_, engine_, output_.SelectedFields, row, id);
        } else {
            MakeErrorLine(line_, engine_, row, id);
        }
        line_ += '\n';
        write(passes ? outputFile_ : newErrorFile_, line_);
        ++outcome_.RowsProcessed;
        outcome_.RowsRejected += passes ? 0 : 1;
        observer_.ProgressStep();
    }
}

bool JobRerun::FinishFiles() {
    // Records not re-run (after a cancel) go back into the error file as they were.
    for (std::size_t i = nextRecord_; i < records_.size(); ++i) {
        line_ = records_[i].Raw;
        if (line_.empty() || line_.back() != '\n') {
            line_ += '\n';
        }
        int error = 0;
        if (!newErrorFile_.Write(line_, error)) {
            run_.AddMessage("Could not write to file " + newErrorFile_.Path() + ".");
            run_.AddMessage(std::string("Error:") + std::strerror(error));
            UndoFiles();
            return false;
        }
    }
    // The moved rows are on the disk in the output before the error file that no longer holds them replaces
    // the old one: a crash in between leaves a row in both files, never in none.
    for (TextFile* file : {&outputFile_, &newErrorFile_}) {
        int error = 0;
        if (!file->Sync(error) || !file->Close(error)) {
            run_.AddMessage("Could not write to file " + file->Path() + ".");
            run_.AddMessage(std::string("Error:") + std::strerror(error));
            UndoFiles();
            return false;
        }
    }
    std::error_code failure;
    // The new file takes the old one's permissions, so that replacing it opens it to no one new.
    const std::filesystem::file_status old = std::filesystem::status(output_.ErrorTableName, failure);
    if (!failure) {
        std::filesystem::permissions(RerunErrorFilePath(output_.ErrorTableName), old.permissions(), failure);
    }
    std::filesystem::rename(RerunErrorFilePath(output_.ErrorTableName), output_.ErrorTableName, failure);
    if (failure) {
        run_.AddMessage("Could not replace error file " + output_.ErrorTableName + ".");
        run_.AddMessage("Error:" + failure.message());
        UndoFiles();
        return false;
    }
    filesOpen_ = false;
    // The files are whole again. A note left behind (the lock file cannot be written) only makes the next
    // re-run see that the error file was replaced.
    int ignored = 0;
    lock_.ClearNote(ignored);
    return true;
}

void JobRerun::UndoFiles() {
    int ignored = 0;
    outputFile_.Close(ignored);
    newErrorFile_.Close(ignored);
    std::error_code failure;
    std::filesystem::resize_file(output_.OutputTableName, outputSizeBefore_, failure);
    if (failure) {
        // The note stays: the next re-run takes them out.
        run_.AddMessage("Could not take the re-run records back out of output file " +
                        output_.OutputTableName + ": " + failure.message() +
                        ". They are also in the error file; the next re-run takes them out.");
    }
    std::filesystem::remove(RerunErrorFilePath(output_.ErrorTableName), failure);
    if (!failure) {
        int ignored = 0;
        lock_.ClearNote(ignored);
    }
    filesOpen_ = false;
    outcome_.RowsProcessed = 0;
    outcome_.RowsRejected = 0;
}

// ---- The re-run ----

JobOutcome JobRerun::Run() {
    startTime_ = std::time(nullptr);
    outcome_ = JobOutcome{};
    observer_.Started();
    observer_.MessagesCleared();
    observer_.ProgressPosition(0);
    try {
        std::vector<std::string> problems;
        try {
            problems = Problems(run_.Connection(), run_.Config(), output_);
        } catch (const odbc::DatabaseError& error) {
            run_.StopOnDatabaseError("Couldn't get source table fields.", error);
        }
        for (const std::string& problem : problems) {
            run_.AddMessage(problem);
        }
        if (!problems.empty()) {
            run_.Stop(StopReason::Refused);
        }
        if (run_.TextMode()) {
            RerunFile();
            if (!FinishFiles()) {
                run_.Stop(StopReason::FileError);
            }
        } else {
            RerunTable();
            if (!EndTable(true)) {
                run_.Stop(StopReason::DatabaseError);
            }
        }
        if (outcome_.RowsCounted == 0) {
            run_.AddMessage("There are no rejected records to re-run.");
        }
        if (movedElsewhere_ > 0) {
            run_.AddMessage(std::to_string(movedElsewhere_) +
                            " records were re-run at the same time by another re-run of this job, and left "
                            "to it.");
        }
        run_.AddMessage("");
        run_.AddMessage("Re-run complete!");
        AddCounts();
        run_.AddMessage(Elapsed());
        outcome_.End = JobEnd::Completed;
        outcome_.Reason = StopReason::None;
    } catch (const JobStopped& stopped) {
        // Rows done before a cancel are whole and kept; after a failure the unfinished group goes back.
        const bool keep = run_.CancelRequested();
        if (run_.TextMode()) {
            if (filesOpen_ && keep) {
                FinishFiles();
            } else if (filesOpen_) {
                UndoFiles();
            }
        } else {
            EndTable(keep);
        }
        outcome_.End = keep ? JobEnd::Cancelled : JobEnd::Aborted;
        outcome_.Reason = keep ? StopReason::Cancelled : stopped.Reason();
        run_.AddMessage("");
        run_.AddMessage(keep ? "The batch job was aborted by the user."
                             : "The batch job was aborted before having completed.");
        AddCounts();
        run_.AddMessage(Elapsed());
    }
    observer_.Ended(outcome_);
    return outcome_;
}

// ---- The job's side ----

std::vector<std::string> Job::CheckRerun() const {
    try {
        return JobRerun::Problems(connection_, config_, output_);
    } catch (const odbc::DatabaseError& error) {
        return {odbc::StateLine(error.First(), false) + " " + odbc::ErrorLine(error.First(), false)};
    }
}

JobOutcome Job::Rerun(JobObserver& observer, const CancelToken& cancel) {
    if (engine_ == nullptr) {
        JobOutcome outcome;
        observer.Started();
        observer.Message("The job's function identifier \"" + config_.FunctionId.Value + "\" is unknown.");
        observer.Ended(outcome);
        return outcome;
    }
    RunContext context(connection_, config_, output_, observer, prompter_, cancel, engineCall_);
    // The engine library answers in a process of its own: a row it crashes on ends the re-run, whose group
    // goes back, and not the program. Without the worker program it answers here, as a run's first rows do.
    const std::unique_ptr<IsolatedEngine> isolated =
        engineCall_ == QelgeoCall()
            ? IsolatedEngine::StartFor(context, engine_->WorkArea2Size(), workers_.Hang)
            : nullptr;
    JobRerun rerun(context, output_, *engine_, observer);
    return rerun.Run();
}

} // namespace qeltraq
