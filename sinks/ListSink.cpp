/*
 * Writes an engine's secondary list either to a database table or to a text file of quoted lines,
 * chosen by the run's text mode when Open is called. Every open path starts with Reset, which
 * closes any earlier file and drops the earlier insert, then records the new ListDefinition in
 * list_. mode_ then steers WriteRow to the table path, which goes through the prepared TableInsert
 * in insert_, or to the text path, which goes through file_. When a stopped run is resumed, the
 * table loses the rows past the recorded progress and the file is cut back to its recorded length,
 * and both are then appended to. Close clears mode_ and insert_ before closing the file.
 */
#include "sinks/ListSink.h"

#include "odbc/Catalog.h"
#include "odbc/DatabaseError.h"
#include "odbc/Identifier.h"
#include "sinks/SqlValue.h"
#include "sinks/TableMaker.h"
#include "sinks/TextCutBack.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qeltraq {

namespace {

constexpr const char* ReturnedText = "Here is the error message that it returned:";

// Compares names exactly as ListTables returns them, so a difference in case between the two names
// counts as a missing table.
bool TableExists(const odbc::Connection& connection, const std::string& name) {
    // A table list that fails counts as "no such table"; CREATE then says what the database thinks.
    const std::vector<std::string> tables = odbc::ListTables(connection);
    return std::find(tables.begin(), tables.end(), name) != tables.end();
}

} // namespace

// Column names go in unquoted and the type follows its tabs. For example, {"InputTableRecord", 1,
// "INTEGER"} and {"Name", 2, "CHAR(10)"} give (InputTableRecord\tINTEGER,Name\t\tCHAR(10)).
std::string CreateListTableText(const ListDefinition& list) {
    std::string text = "CREATE TABLE " + odbc::QuoteIdentifier(list.Name) + " (";
    bool first = true;
    for (const ListColumn& column : list.Columns) {
        if (!first) {
            text += ',';
        }
        first = false;
        text += column.Name;
        // A negative tab count is clamped to zero, so the name and the type then run together.
        text.append(static_cast<std::size_t>(std::max(column.Tabs, 0)), '\t');
        text += column.Type;
    }
    text += ')';
    return text;
}

// With three columns this gives VALUES (?, ?, ?); with none it gives VALUES ().
std::string InsertListRowText(const ListDefinition& list) {
    std::string text = "INSERT INTO " + odbc::QuoteIdentifier(list.Name) + " VALUES (";
    for (std::size_t i = 0; i < list.Columns.size(); ++i) {
        text += i == 0 ? "?" : ", ?";
    }
    text += ')';
    return text;
}

// An empty span still yields a single line feed.
std::string ListLine(std::span<const std::string_view> values) {
    std::string line;
    bool first = true;
    for (std::string_view value : values) {
        if (!first) {
            line += ',';
        }
        first = false;
        AppendQuoted(line, value);
    }
    line += '\n';
    return line;
}

// Examples: ("  42x", 100) gives 42, and ("", 100) gives 0. With ("999", 50) the second digit
// makes 99, which is at least 50, so the function returns 50 at once, and no later digit can
// overflow the count.
std::size_t ListCount(std::string_view text, std::size_t room) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    std::size_t count = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        count = count * 10 + static_cast<std::size_t>(text[i] - '0');
        if (count >= room) {
            // Further digits can only make it larger.
            return room;
        }
    }
    // Here the count is below room whenever any digit was read, so min only matters when room is
    // 0.
    return std::min(count, room);
}

// Close errors are dropped, because a file left from an earlier list no longer has anyone to
// report them to.
void ListSink::Reset(ListDefinition list) {
    int ignored = 0;
    file_.Close(ignored);
    insert_.reset();
    mode_ = Mode::Closed;
    list_ = std::move(list);
}

void ListSink::Open(RunContext& run, ListDefinition list) {
    if (run.TextMode()) {
        OpenListFile(run, std::move(list));
    } else {
        CreateListTable(run, std::move(list));
    }
}

void ListSink::CreateListTable(RunContext& run, ListDefinition list) {
    Reset(std::move(list));
    // The earlier rows are only trimmed when there is a first column to hold the record id.
    if (const AppendPoint* point = run.Appending(); point != nullptr && !list_.Columns.empty()) {
        // A resumed run adds to the stopped run's list; the record id is the first column.
        DeleteRowsAfter(run, list_.Name, list_.Columns.front().Name, point->RowsDone);
    } else if (TableExists(run.Connection(), list_.Name)) {
        DropTable(run, list_.Name);
    }
    // A resumed run keeps the existing table and creates nothing.
    if (run.Appending() == nullptr) {
        if (!list_.CreatingMessage.empty()) {
            run.AddMessage(list_.CreatingMessage);
        }
        CreateTable(run, CreateListTableText(list_), {.Created = "Table Created."});
    }
    const std::string failure = "The database did not allow the addition of a record.";
    // The insert is built for the table in both cases, with one parameter per list column and the
    // same message for both of its failures.
    insert_.emplace(list_.Name, list_.Columns.size(), odbc::InsertTexts{failure, failure});
    mode_ = Mode::Table;
}

void ListSink::OpenListFile(RunContext& run, ListDefinition list) {
    Reset(std::move(list));
    if (!list_.AlertText.empty()) {
        run.Alert(list_.AlertText, list_.AlertCaption);
    }
    const std::optional<std::string> path =
        run.ChooseSaveFile("Text Files (*.txt)|*.txt||", "*.txt", list_.Name);
    if (!path) {
        run.Stop(StopReason::Cancelled);
    }
    int error = 0;
    // OpenFile either opens a new file or takes up the file of the stopped run.
    if (!OpenFile(run, *path, error)) {
        ReportFileFailure(run, "Could not open " + list_.FunctionId + " " + list_.FileKind + ".", error);
        run.Stop(StopReason::FileError);
    }
    run.AddMessage("Opened " + list_.FunctionId + " " + list_.FileKind + " " + *path);
    run.AddMessage("");
    mode_ = Mode::Text;
    // The kept file reports success once the sink has closed its file. Otherwise it syncs file_,
    // which passes any error code out through failure.
    run.AddKeptFile({*path, [this](int& failure) { return !file_.IsOpen() || file_.Sync(failure); }});
}

bool ListSink::OpenFile(RunContext& run, const std::string& path, int& error) {
    const AppendPoint* point = run.Appending();
    if (point == nullptr) {
        return file_.Open(path, error);
    }
    // A resumed run adds to the stopped run's list file, cut back to its recorded progress; a file the
    // stopped run did not write cannot be taken up.
    const auto length = point->FileLengths.find(path);
    if (length == point->FileLengths.end()) {
        // ENOENT is used so that the usual file-failure messages describe a file the stopped run
        // never wrote.
        error = ENOENT;
        return false;
    }
    return CutBackAndAppend(file_, path, length->second, error);
}

void ListSink::WriteRow(RunContext& run, std::span<const std::string_view> values) {
    run.CheckCancel();
    if (mode_ == Mode::Text) {
        WriteListRowToText(run, values);
    } else {
        WriteListRowToTable(run, values);
    }
}

void ListSink::WriteListRowToTable(RunContext& run, std::span<const std::string_view> values) {
    // A missing insert or a wrong value count is reported like a refused record, with an empty
    // diagnostic, because no database message exists for it.
    if (!insert_ || values.size() != list_.Columns.size()) {
        run.AddMessage("The database did not allow the addition of a record.");
        run.AddMessage(ReturnedText);
        run.AddDiagnostic(odbc::Diagnostic{}, false);
        run.Stop(StopReason::DatabaseError);
    }
    // parameters_ is cleared and refilled for each row, so its storage is reused. Number columns
    // bind as SQL_INTEGER and all other columns as SQL_VARCHAR.
    parameters_.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool number = list_.Columns[i].Kind == ListValueKind::Number;
        parameters_.push_back(
            {values[i], false, number ? SQLSMALLINT{SQL_INTEGER} : SQLSMALLINT{SQL_VARCHAR}});
    }
    run.WriteRow(*insert_, parameters_);
}

void ListSink::WriteListRowToText(RunContext& run, std::span<const std::string_view> values) {
    int error = 0;
    if (!file_.Write(ListLine(values), error)) {
        ReportFileFailure(run, "Could not write to " + list_.FunctionId + " " + list_.FileKind + ".", error);
        // Reported once: the job end that follows closes the list again and must not repeat it.
        int ignored = 0;
        file_.Close(ignored);
        run.Stop(StopReason::FileError);
    }
}

// mode_ is cleared first, so IsOpen is false even when the close fails.
bool ListSink::Close(RunContext& run) {
    mode_ = Mode::Closed;
    // The statements must not outlive the run's connection; the run has written its groups by now.
    insert_.reset();
    int error = 0;
    if (!file_.Close(error)) {
        ReportFileFailure(run, "Could not write to " + list_.FunctionId + " " + list_.FileKind + ".", error);
        return false;
    }
    return true;
}

// Three lines go out in order: the caller's line, then two renderings of the same error code.
void ListSink::ReportFileFailure(RunContext& run, const std::string& first, int error) {
    run.AddMessage(first);
    run.AddMessage(OctalCause(error));
    run.AddMessage(CauseText(error));
}

} // namespace qeltraq
