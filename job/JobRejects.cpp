// The job's side of the rejects grid: the error records read in slices, rows tried against the engine without
// anything written, corrections written back. The rules are those of the re-run (job/JobRerun.cpp): which
// error sink belongs to the job, how its records are laid out, how a row is judged.

#include "job/ErrorFile.h"
#include "job/ErrorRecords.h"
#include "job/IsolatedEngine.h"
#include "job/Job.h"
#include "odbc/FetchValue.h"
#include "odbc/TableReader.h"
#include "odbc/ValueKinds.h"
#include "sinks/SqlValue.h"
#include "sinks/TextFile.h"

#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>

namespace qeltraq {

namespace {

// A combination of codes whose rows answer otherwise this many times (corrected since the run) gets no text.
constexpr int TrialsPerCode = 3;

// Strips spaces only, not tabs, from both ends; text that is empty or all spaces gives an empty
// string. For "  E1 " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2
// and the result is "E1".
std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Only the first diagnostic of the error is used: its state line, a space, then its message line.
std::string DatabaseText(const odbc::DatabaseError& error) {
    return odbc::StateLine(error.First(), false) + " " + odbc::ErrorLine(error.First(), false);
}

// Per input column: whether the engine reads it for the job's settings.
std::vector<bool> ColumnsRead(const Function& engine, std::size_t columns) {
    // Every column starts unread, so an input column that no setting names stays false.
    std::vector<bool> read(columns, false);
    for (const ColumnSetting& setting : engine.ColumnSettings()) {
        // A setting whose Value is negative or not below the column count marks nothing. With 5
        // columns, Value 2 marks index 2, and Value 5 is skipped.
        if (setting.Value >= 0 && static_cast<std::size_t>(setting.Value) < columns) {
            read[static_cast<std::size_t>(setting.Value)] = true;
        }
    }
    return read;
}

// Swallows each message of a trial run; any other notice is left to JobObserver's own version.
class SilentObserver : public JobObserver {
  public:
    void Message(const std::string&) override {}
};

// The column types cover every column of the error table in order: the code columns, then the
// record id, then the input columns.
class TableRejectReader : public RejectReader {
  public:
    TableRejectReader(Job& job, RejectLayout layout, std::vector<std::int32_t> columnTypes)
        : RejectReader(job, std::move(layout)), columnTypes_(std::move(columnTypes)) {}

    // The table name is kept only for the texts of later read failures.
    void Open(const odbc::Connection& connection, const std::string& table) {
        table_ = table;
        // On a connection of the reader's own where the database allows it, so that the job's connection is
        // free between two slices.
        reader_.Open(connection, table, columnTypes_.size());
    }

  protected:
    // Reads one error table row into RECORD; false at the end of the rows or on a problem, and
    // only problem_ tells the two apart.
    bool Next(RejectRecord& record) override {
        const std::size_t codes = Layout().CodeNames.size();
        record.Codes.assign(codes, {});
        // Values get one slot per input column: with 2 code columns and 10 columns in all, 10 - 2
        // - 1 = 7.
        record.Values.assign(columnTypes_.size() - codes - 1, {});
        std::string idText;
        try {
            if (!reader_.Fetch()) {
                return false;
            }
            for (std::size_t i = 0; i < columnTypes_.size(); ++i) {
                // Column i fills a code while i is below the code count; the column right after
                // the codes is the record id's text, and later columns shift down by codes + 1.
                std::string& value = i < codes    ? record.Codes[i]
                                     : i == codes ? idText
                                                  : record.Values[i - codes - 1];
                // ODBC numbers columns from 1, hence i + 1.
                odbc::FetchValue(reader_.Get(), static_cast<SQLUSMALLINT>(i + 1), columnTypes_[i], value);
            }
        } catch (const odbc::DatabaseError& error) {
            // A fetch failure ends the reading with this text in problem_; the records already
            // returned stay valid.
            problem_ = "the rows of error table " + table_ + " cannot be read: " + DatabaseText(error);
            return false;
        }
        // A row whose id does not parse ends the reading, because corrections and re-runs find
        // rows by their record id.
        if (!ParseRecordId(idText, record.RecordId)) {
            problem_ =
                "the error table " + table_ + " holds a row whose record id (" + idText + ") is no record id";
            return false;
        }
        return true;
    }

  private:
    std::vector<std::int32_t> columnTypes_;
    std::string table_;
    odbc::TableReader reader_;
};

// Parses the error file's whole text from memory, one record per call, with the same layout as the
// re-run's file mode.
class FileRejectReader : public RejectReader {
  public:
    FileRejectReader(Job& job, RejectLayout layout, std::string path, std::string text)
        : RejectReader(job, std::move(layout)), path_(std::move(path)), parser_(std::move(text)) {}

  protected:
    bool Next(RejectRecord& record) override {
        const std::size_t codes = Layout().CodeNames.size();
        // Codes, then the record id, then one field per input column: 2 codes and 7 input columns
        // make 10 fields.
        const std::size_t fields = codes + 1 + Layout().InputNames.size();
        while (!parser_.AtEnd()) {
            ErrorFileRecord read;
            if (!parser_.Next(read, problem_)) {
                problem_ = "the error file " + path_ + " cannot be read: " + problem_;
                return false;
            }
            // Blank lines are skipped before first_ is cleared, so a blank line ahead of a header
            // does not use up the header's place.
            if (IsBlankLine(read.Raw)) {
                continue;
            }
            // A record id counts only when there is a field past the codes and that field parses
            // as an id.
            const bool hasId =
                read.Fields.size() > codes && ParseRecordId(read.Fields[codes], record.RecordId);
            // A header line names the fields; as the re-run does, only the first line may be one.
            const bool first = first_;
            first_ = false;
            // Only the first non-blank line may lack an id; a later line without one falls through
            // to the check below and ends the reading.
            if (first && !hasId) {
                continue;
            }
            // A line with an id but the wrong field count belongs to another layout and is refused
            // with its line number.
            if (!hasId || read.Fields.size() != fields) {
                problem_ = "line " + std::to_string(read.Line) + " of error file " + path_ +
                           " is not an error record of this job";
                return false;
            }
            record.Codes.clear();
            for (std::size_t i = 0; i < codes; ++i) {
                record.Codes.push_back(Trimmed(read.Fields[i]));
            }
            // The input values are moved out of the parsed fields, from the field after the id to
            // the end.
            record.Values.assign(
                std::make_move_iterator(read.Fields.begin() + static_cast<std::ptrdiff_t>(codes + 1)),
                std::make_move_iterator(read.Fields.end()));
            return true;
        }
        // The end of the text with no further record returns false and leaves problem_ as it was.
        return false;
    }

  private:
    std::string path_;
    ErrorFileParser parser_;
    bool first_ = true;
};

// Takes back what an unfinished set of corrections wrote. The failure that stopped it is the one reported.
void GiveUp(std::optional<odbc::TransactionGroup>& group) {
    // No group means nothing was begun, so there is nothing to take back.
    if (!group) {
        return;
    }
    // A rollback failure is dropped so that the problem already set stays the one reported.
    try {
        group->Rollback();
        group->End();
    } catch (const odbc::DatabaseError&) {
    }
}

// The line of an error file with FIELDS in place of its values, ended as RAW was.
std::string ErrorFileLine(const std::vector<std::string>& fields, const std::string& raw) {
    // Each field goes through AppendQuoted and the fields are joined by commas; the ending is
    // copied from RAW, so a last line without one stays without one.
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        AppendQuoted(line, fields[i]);
    }
    if (raw.ends_with("\r\n")) {
        line += "\r\n";
    } else if (raw.ends_with('\n')) {
        line += '\n';
    }
    return line;
}

} // namespace

// Appends up to ROWS records and counts them in read_; false as soon as Next gives none, even when
// some records were appended by this call.
bool RejectReader::Read(std::size_t rows, std::vector<RejectRecord>& records) {
    for (std::size_t i = 0; i < rows; ++i) {
        RejectRecord record;
        if (!Next(record)) {
            return false;
        }
        for (std::string& code : record.Codes) {
            code = Trimmed(code);
        }
        // The codes are trimmed before LearnText, so they match the trimmed codes of TryRows.
        LearnText(record);
        records.push_back(std::move(record));
        ++read_;
    }
    return true;
}

// Keeps one message text per combination of codes by trying a record's own values again; the text
// is taken only when the engine answers with the same codes.
void RejectReader::LearnText(const RejectRecord& record) {
    if (texts_.contains(record.Codes)) {
        return;
    }
    // operator[] starts a new combination at 0 misses. After the third miss (TrialsPerCode), for
    // example a row corrected so that it now passes, the combination is never tried again.
    int& misses = misses_[record.Codes];
    if (misses >= TrialsPerCode) {
        return;
    }
    std::vector<RejectTrial> trials;
    std::string ignored;
    // TryRows gives one trial per row when it succeeds, so front() exists here; its problem text
    // is not used.
    if (job_.TryRows({record.Values}, trials, ignored) && trials.front().Codes == record.Codes) {
        texts_[record.Codes] = trials.front().Text;
    } else {
        ++misses;
    }
}

// Returns nullptr with PROBLEM set on any failure. Otherwise a reader for the error file or table
// that CheckRerun accepts.
std::unique_ptr<RejectReader> Job::ReadRejects(std::string& problem) {
    if (engine_ == nullptr) {
        problem = "The job's function identifier \"" + config_.FunctionId.Value + "\" is unknown.";
        return nullptr;
    }
    // The error sink a re-run would take, and no other.
    const std::vector<std::string> problems = CheckRerun();
    if (!problems.empty()) {
        problem = problems.front();
        return nullptr;
    }
    RejectLayout layout;
    layout.CodeNames = ErrorCodeColumnNames(config_);
    // The last name is the record id column, so CodeNames holds the codes alone and leading counts
    // the codes plus the id.
    layout.CodeNames.pop_back(); // BadRecordId
    const std::size_t leading = layout.CodeNames.size() + 1;
    std::vector<odbc::ColumnInfo> columns;
    const std::string& errors = output_.ErrorTableName;
    try {
        // In text mode the columns come from the input table, since a file carries no column
        // types; in table mode they come from the error table itself.
        columns = odbc::ListColumns(connection_,
                                    output_.WriteToTextFiles != 0 ? config_.InputTableName.Value : errors);
    } catch (const odbc::DatabaseError& error) {
        problem = "The columns of the rejected rows cannot be listed: " + DatabaseText(error);
        return nullptr;
    }
    if (output_.WriteToTextFiles != 0) {
        for (const odbc::ColumnInfo& column : columns) {
            layout.InputNames.push_back(column.Name);
            layout.InputTypes.push_back(column.DataType);
        }
        layout.Read = ColumnsRead(*engine_, layout.InputNames.size());
        std::string text;
        std::string why;
        // The whole error file is read into memory at once and handed to the reader.
        if (!ReadWholeFile(errors, text, why)) {
            problem = "The error file " + errors + " " + why + ".";
            return nullptr;
        }
        return std::make_unique<FileRejectReader>(*this, std::move(layout), errors, std::move(text));
    }
    std::vector<std::int32_t> types;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        types.push_back(columns[i].DataType);
        // Every column gets a type for fetching, but only those past the codes and the id become
        // input names.
        if (i >= leading) {
            layout.InputNames.push_back(columns[i].Name);
            layout.InputTypes.push_back(columns[i].DataType);
        }
    }
    // The error table's input columns are those of the input table, by position (the re-run's check says so).
    layout.Read = ColumnsRead(*engine_, layout.InputNames.size());
    // If Open throws, the reader is destroyed on return and nothing is kept open.
    auto reader = std::make_unique<TableRejectReader>(*this, std::move(layout), std::move(types));
    try {
        reader->Open(connection_, errors);
    } catch (const odbc::DatabaseError& error) {
        problem = "The rows of error table " + errors + " cannot be read: " + DatabaseText(error);
        return nullptr;
    }
    return reader;
}

// One name per selected output field, in the order TryRows fills each trial's Fields.
std::vector<std::string> Job::TrialFieldNames() const {
    std::vector<std::string> names;
    for (const OutputFieldPtr& field : output_.SelectedFields) {
        names.push_back(field->Name);
    }
    return names;
}

// Answers each row with the engine and records its codes, message and output fields, writing
// nothing. A failure returns false with PROBLEM set.
bool Job::TryRows(const std::vector<Row>& rows, std::vector<RejectTrial>& trials, std::string& problem) {
    trials.clear();
    if (engine_ == nullptr) {
        problem = "The job's function identifier \"" + config_.FunctionId.Value + "\" is unknown.";
        return false;
    }
    // A new token that is never cancelled, and a context of this call alone, so the trial cannot
    // stop or report through the job's own run.
    SilentObserver observer;
    CancelToken cancel;
    RunContext context(connection_, config_, output_, observer, prompter_, cancel, engineCall_);
    // In a process of its own, as a re-run's: an engine that crashes on a corrected row ends the trial with
    // a message, not the program holding the person's corrections.
    const std::unique_ptr<IsolatedEngine> isolated =
        engineCall_ == QelgeoCall()
            ? IsolatedEngine::StartFor(context, engine_->WorkArea2Size(), workers_.Hang)
            : nullptr;
    Function& engine = *engine_;
    // Five names are four code columns plus the record id, so the second pair of codes and its
    // message are read too.
    const bool twoCodes = ErrorCodeColumnNames(config_).size() == 5;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        RejectTrial trial;
        try {
            // An input column setting beyond the row makes Answer throw out_of_range, which is
            // reported as a setting outside the input table.
            trial.Accepted = engine.Answer(context, row);
        } catch (const std::out_of_range&) {
            problem =
                "A column setting of the job lies outside the rows of " + config_.InputTableName.Value + ".";
            return false;
        } catch (const JobStopped&) {
            problem = isolated->FailureText("tried row " + std::to_string(i + 1)) +
                      " Nothing was written; the rows are as they were.";
            trials.clear();
            return false;
        }
        // Trimmed, as Read trims the stored codes, so that LearnText can compare them.
        trial.Codes = {Trimmed(engine.Field1(wa1::GRC)), Trimmed(engine.Field1(wa1::ReasonCode))};
        trial.Text = Trimmed(engine.Field1(wa1::Message));
        if (twoCodes) {
            trial.Codes.push_back(Trimmed(engine.Field1(wa1::GRC_2)));
            trial.Codes.push_back(Trimmed(engine.Field1(wa1::ReasonCode_2)));
            const std::string second = Trimmed(engine.Field1(wa1::Message_2));
            // The second message is added only when it is non-empty and differs: "A" and "B" give
            // "A / B", "" and "B" give "B", and "A" and "A" give "A".
            if (!second.empty() && second != trial.Text) {
                trial.Text += trial.Text.empty() ? second : " / " + second;
            }
        }
        for (const OutputFieldPtr& field : output_.SelectedFields) {
            // Work area 1 or 2 gives the field's bytes at its offset, with work area 2 empty when
            // the engine has none; any other work area takes input column ColumnNumber counted
            // from 1.
            switch (field->WorkArea) {
            case 1:
                trial.Fields.emplace_back(WorkAreaText(engine.WorkArea1(), field->Offset, field->Length));
                break;
            case 2:
                trial.Fields.emplace_back(
                    engine.WorkArea2() == nullptr
                        ? std::string_view()
                        : WorkAreaText(engine.WorkArea2(), field->Offset, field->Length));
                break;
            default: {
                // ColumnNumber 3 reads row[2]. A number of 0 wraps to a huge index, and like any
                // column past the row it gives empty text.
                const auto column = static_cast<std::size_t>(field->ColumnNumber - 1);
                trial.Fields.push_back(column < row.size() ? row[column] : std::string());
                break;
            }
            }
        }
        trials.push_back(std::move(trial));
    }
    return true;
}

// Writes each edit's values over the matching error record, by record id, in the table or the
// file; all of them or none. An empty list changes nothing and succeeds.
bool Job::SaveRejectEdits(const std::vector<RejectEdit>& edits, std::string& problem) {
    if (edits.empty()) {
        return true;
    }
    const std::string& errors = output_.ErrorTableName;
    // Here leading includes the record id column, so edit column 0 is the first input column: with
    // 2 codes, table column 3.
    const std::size_t leading = ErrorCodeColumnNames(config_).size();
    if (output_.WriteToTextFiles == 0) {
        std::vector<odbc::ColumnInfo> columns;
        try {
            columns = odbc::ListColumns(connection_, errors);
        } catch (const odbc::DatabaseError& error) {
            problem = "The columns of error table " + errors + " cannot be listed: " + DatabaseText(error);
            return false;
        }
        const std::string table = odbc::QuoteIdentifier(errors);
        std::optional<odbc::TransactionGroup> group;
        try {
            // All corrections or none: a half-saved set would be re-run as if it were whole.
            group.emplace(connection_);
            // Each edit gets its own statement, since each may set a different set of columns.
            for (const RejectEdit& edit : edits) {
                std::string sql = "UPDATE " + table + " SET ";
                std::vector<odbc::Parameter> values;
                for (const auto& [column, value] : edit.Values) {
                    // A column past the table throws out_of_range, which the handler below turns
                    // into a rollback.
                    if (leading + column >= columns.size()) {
                        throw std::out_of_range("column outside the error table");
                    }
                    const odbc::ColumnInfo& info = columns[leading + column];
                    sql += (values.empty() ? "" : ", ") + odbc::QuoteIdentifier(info.Name) + " = ?";
                    values.push_back(odbc::ParameterFor(value, info.DataType));
                }
                // An edit with no values writes nothing.
                if (values.empty()) {
                    continue;
                }
                // The record id is bound last, as an integer, matching the order of the question
                // marks.
                sql += " WHERE \"BadRecordId\" = ?";
                const std::string id = std::to_string(edit.RecordId);
                values.push_back({id, false, SQL_INTEGER});
                odbc::PreparedStatement update;
                update.Prepare(connection_, sql);
                update.Execute(values);
            }
            // Reached only when every update ran; any throw before it leaves the group to GiveUp.
            group->End();
        } catch (const odbc::DatabaseError& error) {
            problem = "The database did not allow the corrections to be written to error table " + errors +
                      ": " + DatabaseText(error);
            GiveUp(group);
            return false;
        } catch (const std::out_of_range&) {
            problem = "The error table " + errors + " has fewer columns than the corrections.";
            GiveUp(group);
            return false;
        }
        return true;
    }

    // A file is written anew beside the old one and replaces it in one step: a failure leaves it as it was.
    std::vector<ErrorFileRecord> records;
    std::string why;
    if (!ReadErrorFile(errors, records, why)) {
        problem = "The error file " + errors + " cannot be read: " + why + ".";
        return false;
    }
    // For a record id edited twice, the later edit wins.
    std::map<std::uint32_t, const RejectEdit*> byId;
    for (const RejectEdit& edit : edits) {
        byId[edit.RecordId] = &edit;
    }
    std::string text;
    std::size_t applied = 0;
    for (const ErrorFileRecord& record : records) {
        std::uint32_t id = 0;
        // The record id is the last of the leading fields. A line too short to hold it, such as a
        // header, matches no edit.
        const auto edit = record.Fields.size() > leading - 1 && ParseRecordId(record.Fields[leading - 1], id)
                              ? byId.find(id)
                              : byId.end();
        // Lines without an edit, blank lines among them, are copied byte for byte.
        if (edit == byId.end() || IsBlankLine(record.Raw)) {
            text += record.Raw;
            continue;
        }
        std::vector<std::string> fields = record.Fields;
        // A line too short for an edited column fails the save before anything is written.
        for (const auto& [column, value] : edit->second->Values) {
            if (leading + column >= fields.size()) {
                problem = "Line " + std::to_string(record.Line) + " of error file " + errors +
                          " has fewer fields than the corrections.";
                return false;
            }
            fields[leading + column] = value;
        }
        // An edited line is quoted anew field by field, so its other fields may come out quoted
        // differently than before.
        text += ErrorFileLine(fields, record.Raw);
        ++applied;
    }
    // Each edit must have been applied exactly once: 3 edits with only 2 of their ids in the file
    // give 2 ≠ 3, and the file is left untouched.
    if (applied != byId.size()) {
        problem = "The error file " + errors +
                  " no longer holds every corrected record; it was changed "
                  "since it was read.";
        return false;
    }
    const std::string temporary = errors + ".edit";
    TextFile file;
    int error = 0;
    // Open, write, sync and close run in order, the first failure stops the chain, and error then
    // holds its cause.
    if (!file.Open(temporary, error) || !file.Write(text, error) || !file.Sync(error) || !file.Close(error)) {
        problem = "Could not write to file " + temporary + ": " + std::strerror(error) + ".";
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    std::error_code failure;
    // The new file takes the old one's permissions, so that replacing it opens it to no one new.
    const std::filesystem::file_status old = std::filesystem::status(errors, failure);
    if (!failure) {
        // A failed status or permissions call is not reported: rename's result overwrites failure.
        std::filesystem::permissions(temporary, old.permissions(), failure);
    }
    // The rename replaces the old file in one step; on failure the temporary copy is removed and
    // the old file stays as it was.
    std::filesystem::rename(temporary, errors, failure);
    if (failure) {
        problem = "Could not replace error file " + errors + ": " + failure.message() + ".";
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace qeltraq
