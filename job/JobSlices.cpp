/*
 * Keeps a sliced job's record in three database tables (jobs, slices and per-code counts), every
 * row keyed by the error table's name as the job. RecordPrepared makes the tables when missing,
 * drops staging tables left by unfinished slices and writes the job's one row. Begin marks a slice
 * running, then Fail or Finish closes it; Finish moves the slice's staging tables into the real
 * ones and stores its code counts in the same transaction. Prepared, Slices and Totals read the
 * record back, Totals summing the codes of every slice. All of these share one connection, and
 * InTransaction switches its autocommit off and back on around grouped statements.
 */
#include "job/JobSlices.h"

#include "batch/WorkArea1.h"
#include "odbc/FetchValue.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <ctime>

namespace qeltraq {

namespace {

using odbc::QuoteIdentifier;

// A value bound to a statement: its text and the type announced for it, since PostgreSQL takes a text for a
// number column only when it is announced as a number.
struct Value {
    std::string Text;
    SQLSMALLINT Type = SQL_VARCHAR;
};

// Announced as BIGINT so that a number column takes the decimal text; e.g. 42 is bound as "42"
// typed SQL_BIGINT.
Value Number(std::uint64_t number) {
    return {std::to_string(number), SQL_BIGINT};
}

Value Text(std::string text) {
    return {std::move(text), SQL_VARCHAR};
}

// Binds VALUES in order to the statement's question marks and executes it; no result rows are
// read.
void Run(const odbc::Connection& connection, const std::string& sql, const std::vector<Value>& values) {
    odbc::PreparedStatement statement;
    statement.Prepare(connection, sql);
    std::vector<odbc::Parameter> parameters;
    parameters.reserve(values.size());
    for (const Value& value : values) {
        parameters.push_back({value.Text, false, value.Type});
    }
    statement.Execute(parameters);
}

// The rows of a query, every column as text.
std::vector<std::vector<std::string>> Rows(const odbc::Connection& connection, const std::string& sql,
                                           const std::vector<Value>& values, std::size_t columns) {
    // Each fetched row gets COLUMNS strings, column i read as VARCHAR from the 1-based ODBC column
    // i + 1.
    odbc::PreparedStatement statement;
    statement.Prepare(connection, sql);
    std::vector<odbc::Parameter> parameters;
    for (const Value& value : values) {
        parameters.push_back({value.Text, false, value.Type});
    }
    statement.ExecuteQuery(parameters);
    std::vector<std::vector<std::string>> rows;
    while (statement.Fetch()) {
        std::vector<std::string>& row = rows.emplace_back(columns);
        for (std::size_t i = 0; i < columns; ++i) {
            odbc::FetchValue(statement.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_VARCHAR, row[i]);
        }
    }
    return rows;
}

// The parse error is ignored: text with no leading digits ("", "-5", "x") gives 0, "12abc" gives
// 12, and a value past 64 bits leaves 0, since from_chars then leaves the number as it was.
std::uint64_t ToNumber(const std::string& text) {
    std::uint64_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// TEXT cut to at most MAX bytes, never inside a UTF-8 character (a server refuses half of one).
std::string Cut(const std::string& text, std::size_t max) {
    if (text.size() <= max) {
        return text;
    }
    // text[end] is the first byte dropped; while it is a UTF-8 continuation byte (10xxxxxx) its
    // character began earlier, so the cut moves back to that character's lead byte. E.g. "aé" is
    // 61 C3 A9; with max 2, text[2] = A9 is a continuation, end becomes 1 and "a" is kept.
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// Clamps instead of wrapping: 5000000000 becomes 4294967295.
std::uint32_t ToCount(std::uint64_t number) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(number, UINT32_MAX));
}

// Any other text, empty included, reads as NotStarted.
SliceState StateNamed(const std::string& name) {
    if (name == "running") {
        return SliceState::Running;
    }
    if (name == "done") {
        return SliceState::Done;
    }
    if (name == "failed") {
        return SliceState::Failed;
    }
    return SliceState::NotStarted;
}

// Equal lengths are required by the four-iterator std::equal; bytes are compared after
// std::tolower.
bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The column of TABLE that holds the record ids: the one named NAME in any case, or the first column.
std::string RecordIdColumnOf(const odbc::Connection& connection, const std::string& table,
                             const std::string& name) {
    // Both the lookup by name and the first-column default need the column list, so an empty list
    // is refused before either.
    const std::vector<odbc::ColumnInfo> columns = odbc::ListColumns(connection, table);
    if (columns.empty()) {
        throw odbc::DatabaseError("the table " + table + " has no columns to read; was the job prepared?");
    }
    if (name.empty()) {
        return columns.front().Name;
    }
    for (const odbc::ColumnInfo& column : columns) {
        if (SameName(column.Name, name)) {
            return column.Name;
        }
    }
    throw odbc::DatabaseError("the table " + table + " has no column " + name + "; was the job prepared?");
}

} // namespace

// Consecutive slices share their bounds, so the N shares tile [0, ROWS): at(N) = whole * N + rest
// = ROWS. E.g. ROWS 10, N 3: whole 3, rest 1; at(0..3) = 0, 3, 6, 10, giving [0,3), [3,6), [6,10).
// N must not be zero.
RowRange SliceShare(std::uint64_t rows, std::uint32_t k, std::uint32_t n) {
    // ROWS * SLICE / N without the product, which could overflow: the remainder's part is below N * N.
    const std::uint64_t whole = rows / n;
    const std::uint64_t rest = rows % n;
    const auto at = [&](std::uint64_t slice) { return whole * slice + rest * slice / n; };
    return RowRange{at(k), at(static_cast<std::uint64_t>(k) + 1)};
}

// Accepts only "K/N" with both sides plain decimals: "2/5" sets k 2, n 5. Refused are a missing or
// edge slash, signs, blanks, "1/2/3" (the right side stops at the second slash), n 0 and k >= n. K
// may already be set when the result is false.
bool ParseSlice(const std::string& text, std::uint32_t& k, std::uint32_t& n) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) {
        return false;
    }
    const auto parse = [](const char* first, const char* last, std::uint32_t& value) {
        const auto [end, error] = std::from_chars(first, last, value);
        return error == std::errc() && end == last;
    };
    const char* begin = text.data();
    return parse(begin, begin + slash, k) && parse(begin + slash + 1, begin + text.size(), n) && n > 0 &&
           k < n;
}

// E.g. table "out" and slice 3 give "out_slice3".
std::string StagingName(const std::string& table, std::uint32_t k) {
    return table + "_slice" + std::to_string(k);
}

const char* SliceStateName(SliceState state) {
    switch (state) {
    case SliceState::Running:
        return "running";
    case SliceState::Done:
        return "done";
    case SliceState::Failed:
        return "failed";
    case SliceState::NotStarted:
        break;
    }
    return "not started";
}

// A UTC time of the form YYYY-MM-DDTHH:MM:SSZ, 20 characters, within the 32-byte buffer and the
// VARCHAR(32) columns.
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text.data();
}

// One byte is held back, so the zero-filled array keeps a terminating zero even when gethostname
// truncates without one.
std::string HostName() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0) {
        return "unknown";
    }
    return name.data();
}

// The error table's name is the job key in every record table.
JobSlices::JobSlices(const odbc::Connection& connection, const OutputConfiguration& output)
    : connection_(connection), job_(output.ErrorTableName) {}

// Every value is bound as text.
void JobSlices::Execute(const std::string& sql, const std::vector<std::string>& values) const {
    std::vector<Value> texts;
    for (const std::string& value : values) {
        texts.push_back(Text(value));
    }
    Run(connection_, sql, texts);
}

// Commit runs inside the try, so a failing commit also rolls back. Any exception is rethrown
// unchanged after the rollback; a failing rollback is swallowed so that the work's own failure is
// the one reported.
template <typename Work> void JobSlices::InTransaction(Work work) {
    connection_.SetAutoCommit(false);
    try {
        work();
        connection_.Commit();
    } catch (...) {
        try {
            connection_.Rollback();
            connection_.SetAutoCommit(true);
        } catch (const odbc::DatabaseError&) {
            // The failure that ended the work is the one to report; what was not committed is given up.
        }
        throw;
    }
    connection_.SetAutoCommit(true);
}

// Catalog names are compared without regard to case; one missing table is enough for false.
bool JobSlices::RecordTablesExist() const {
    const std::vector<std::string> tables = odbc::ListTables(connection_);
    for (const char* wanted : {JobsTable, SlicesTable, CodesTable}) {
        if (std::none_of(tables.begin(), tables.end(),
                         [&](const std::string& table) { return SameName(table, wanted); })) {
            return false;
        }
    }
    return true;
}

// Only missing tables are created; an existing table is kept as it stands, its columns unchecked,
// and creation runs outside any transaction.
void JobSlices::MakeRecordTables() {
    const std::vector<std::string> tables = odbc::ListTables(connection_);
    const auto make = [&](const char* name, const std::string& columns) {
        if (std::none_of(tables.begin(), tables.end(),
                         [&](const std::string& table) { return SameName(table, name); })) {
            connection_.Execute("CREATE TABLE " + QuoteIdentifier(name) + " (" + columns + ")");
        }
    };
    make(JobsTable, "job VARCHAR(255) NOT NULL PRIMARY KEY, input_table VARCHAR(255), tqi VARCHAR(1024), "
                    "tqo VARCHAR(1024), row_count BIGINT, prepared VARCHAR(32)");
    make(SlicesTable, "job VARCHAR(255) NOT NULL, slice INTEGER NOT NULL, slices INTEGER, first_row BIGINT, "
                      "end_row BIGINT, state VARCHAR(16), rows_processed BIGINT, rows_rejected BIGINT, "
                      "started VARCHAR(32), ended VARCHAR(32), host VARCHAR(255), note VARCHAR(1024), "
                      "PRIMARY KEY (job, slice)");
    make(CodesTable, "job VARCHAR(255) NOT NULL, slice INTEGER NOT NULL, grc VARCHAR(2), reason VARCHAR(2), "
                     "reason_text VARCHAR(255), row_count BIGINT, rejected BIGINT");
}

// Slices() is read first and gives no slices while the record tables are missing.
void JobSlices::RecordPrepared(const PreparedJob& job, const std::vector<std::string>& tables) {
    // A slice that failed or never ended keeps its staging tables for its next try, which a job prepared
    // anew will not make: they go now.
    std::vector<std::string> leftOver;
    for (const SliceRecord& slice : Slices()) {
        if (slice.State != SliceState::Done) {
            for (const std::string& table : tables) {
                leftOver.push_back(StagingName(table, slice.Index));
            }
        }
    }
    if (!leftOver.empty()) {
        // The catalog's names are matched exactly here, and the drops run before and outside the
        // transaction below.
        for (const std::string& table : odbc::ListTables(connection_)) {
            if (std::find(leftOver.begin(), leftOver.end(), table) != leftOver.end()) {
                connection_.Execute("DROP TABLE " + QuoteIdentifier(table));
            }
        }
    }
    MakeRecordTables();
    // The job's old rows are replaced in one transaction; tqi and tqo are cut to their
    // VARCHAR(1024) width.
    InTransaction([&] {
        for (const char* table : {JobsTable, SlicesTable, CodesTable}) {
            Execute("DELETE FROM " + QuoteIdentifier(table) + " WHERE job = ?", {job_});
        }
        Run(connection_,
            "INSERT INTO " + QuoteIdentifier(JobsTable) +
                " (job, input_table, tqi, tqo, row_count, prepared) VALUES (?, ?, ?, ?, ?, ?)",
            {Text(job_), Text(job.InputTable), Text(Cut(job.Tqi, 1024)), Text(Cut(job.Tqo, 1024)),
             Number(job.Rows), Text(job.Prepared)});
    });
}

// Empty when the record tables or the job's row are missing; row_count goes through ToNumber, so
// unreadable text gives 0.
std::optional<PreparedJob> JobSlices::Prepared() const {
    if (!RecordTablesExist()) {
        return std::nullopt;
    }
    const auto rows = Rows(connection_,
                           "SELECT input_table, tqi, tqo, row_count, prepared FROM " +
                               QuoteIdentifier(JobsTable) + " WHERE job = ?",
                           {Text(job_)}, 5);
    if (rows.empty()) {
        return std::nullopt;
    }
    const std::vector<std::string>& row = rows.front();
    return PreparedJob{row[0], row[1], row[2], ToNumber(row[3]), row[4]};
}

// Ordered by slice index; index and count are clamped to 32 bits by ToCount.
std::vector<SliceRecord> JobSlices::Slices() const {
    std::vector<SliceRecord> slices;
    if (!RecordTablesExist()) {
        return slices;
    }
    const auto rows = Rows(connection_,
                           "SELECT slice, slices, first_row, end_row, state, rows_processed, rows_rejected, "
                           "started, ended, host, note FROM " +
                               QuoteIdentifier(SlicesTable) + " WHERE job = ? ORDER BY slice",
                           {Text(job_)}, 11);
    for (const std::vector<std::string>& row : rows) {
        SliceRecord slice;
        slice.Index = ToCount(ToNumber(row[0]));
        slice.Count = ToCount(ToNumber(row[1]));
        slice.Rows = RowRange{ToNumber(row[2]), ToNumber(row[3])};
        slice.State = StateNamed(row[4]);
        slice.Processed = ToNumber(row[5]);
        slice.Rejected = ToNumber(row[6]);
        slice.Started = row[7];
        slice.Ended = row[8];
        slice.Host = row[9];
        slice.Note = row[10];
        slices.push_back(std::move(slice));
    }
    return slices;
}

// A retried slice's earlier slice row and code rows are deleted and a fresh running row with zero
// counts, start time and host takes their place, all in one transaction.
void JobSlices::Begin(const SliceRecord& slice) {
    const std::string index = std::to_string(slice.Index);
    InTransaction([&] {
        for (const char* table : {SlicesTable, CodesTable}) {
            Run(connection_, "DELETE FROM " + QuoteIdentifier(table) + " WHERE job = ? AND slice = ?",
                {Text(job_), Number(slice.Index)});
        }
        Run(connection_,
            "INSERT INTO " + QuoteIdentifier(SlicesTable) +
                " (job, slice, slices, first_row, end_row, state, rows_processed, rows_rejected, started, "
                "ended, host, note) VALUES (?, ?, ?, ?, ?, 'running', 0, 0, ?, '', ?, '')",
            {Text(job_), Number(slice.Index), Number(slice.Count), Number(slice.Rows.First),
             Number(slice.Rows.End), Text(UtcNow()), Text(HostName())});
    });
}

// A single UPDATE outside any transaction; with no row for slice K (Begin not run) it changes
// nothing.
void JobSlices::Fail(std::uint32_t k, const JobOutcome& outcome, const std::string& note) {
    Run(connection_,
        "UPDATE " + QuoteIdentifier(SlicesTable) +
            " SET state = 'failed', rows_processed = ?, rows_rejected = ?, ended = ?, note = ? WHERE job = ? "
            "AND slice = ?",
        {Number(outcome.RowsProcessed), Number(outcome.RowsRejected), Text(UtcNow()), Text(Cut(note, 1024)),
         Text(job_), Number(k)});
}

void JobSlices::Finish(std::uint32_t k, const RowRange& rows, const std::vector<SliceTable>& tables,
                       const JobOutcome& outcome) {
    // The names are asked before the transaction: catalog calls inside one are not kept by every driver.
    std::vector<std::string> idColumns;
    for (const SliceTable& table : tables) {
        idColumns.push_back(RecordIdColumnOf(connection_, table.Table, table.RecordIdColumn));
    }
    // Record ids are places plus one: the share [First, End) holds the ids First + 1 to End.
    const std::string firstId = std::to_string(rows.First + 1);
    const std::string lastId = std::to_string(rows.End);
    InTransaction([&] {
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const std::string table = QuoteIdentifier(tables[i].Table);
            const std::string id = QuoteIdentifier(idColumns[i]);
            // Rows of this share already in the target (from an earlier, partly copied try) are
            // removed by record id before the staging rows go in; e.g. the share [3, 6) deletes
            // ids 4 to 6. SELECT * relies on the staging table having the target's columns in the
            // same order.
            connection_.Execute("DELETE FROM " + table + " WHERE " + id + " >= " + firstId + " AND " + id +
                                " <= " + lastId);
            connection_.Execute("INSERT INTO " + table + " SELECT * FROM " +
                                QuoteIdentifier(tables[i].Staging));
            connection_.Execute("DROP TABLE " + QuoteIdentifier(tables[i].Staging));
        }
        // Done is recorded in the same transaction as the copies, so a failure leaves the slice
        // not done.
        Run(connection_,
            "UPDATE " + QuoteIdentifier(SlicesTable) +
                " SET state = 'done', rows_processed = ?, rows_rejected = ?, ended = ?, note = '' WHERE job "
                "= "
                "? AND slice = ?",
            {Number(outcome.RowsProcessed), Number(outcome.RowsRejected), Text(UtcNow()), Text(job_),
             Number(k)});
        Run(connection_, "DELETE FROM " + QuoteIdentifier(CodesTable) + " WHERE job = ? AND slice = ?",
            {Text(job_), Number(k)});
        // One row per code pair; a pair with no rejects stores 0, one with no text stores an empty
        // text cut to the VARCHAR(255) width.
        for (const auto& [codes, count] : outcome.RowsByCode) {
            const auto rejected = outcome.RejectedByCode.find(codes);
            const auto text = outcome.ReasonTexts.find(codes);
            Run(connection_,
                "INSERT INTO " + QuoteIdentifier(CodesTable) +
                    " (job, slice, grc, reason, reason_text, row_count, rejected) VALUES (?, ?, ?, ?, ?, ?, "
                    "?)",
                {Text(job_), Number(k), Text(codes.first), Text(codes.second),
                 Text(text != outcome.ReasonTexts.end() ? Cut(text->second, 255) : std::string()),
                 Number(count), Number(rejected != outcome.RejectedByCode.end() ? rejected->second : 0)});
        }
    });
}

// Reports Completed whatever the slices' states; with no record tables the totals are all empty.
JobOutcome JobSlices::Totals() const {
    JobOutcome totals;
    totals.End = JobEnd::Completed;
    totals.Reason = StopReason::None;
    if (!RecordTablesExist()) {
        return totals;
    }
    // A read value loses its surrounding blanks; a code is given back its width, so that a blank reason
    // code is the one blank the run counted.
    const auto code = [](std::string text, std::size_t width) {
        // E.g. a blank reason read back as "" is padded to the code's width, so it lands on the
        // same key as the blank pair counted in the runs; a longer text is never cut.
        text.resize(std::max(text.size(), width), ' ');
        return text;
    };
    const auto rows = Rows(connection_,
                           "SELECT grc, reason, reason_text, row_count, rejected FROM " +
                               QuoteIdentifier(CodesTable) + " WHERE job = ? ORDER BY slice",
                           {Text(job_)}, 5);
    for (const std::vector<std::string>& row : rows) {
        const std::pair<std::string, std::string> codes{code(row[0], wa1::GRC.Length),
                                                        code(row[1], wa1::ReasonCode.Length)};
        totals.RowsByCode[codes] += ToCount(ToNumber(row[3]));
        const std::uint32_t rejected = ToCount(ToNumber(row[4]));
        if (rejected != 0) {
            totals.RejectedByCode[codes] += rejected;
        }
        // emplace keeps the first text seen, which is the lowest slice's because rows come ordered
        // by slice.
        totals.ReasonTexts.emplace(codes, row[2]);
        totals.RowsProcessed += ToCount(ToNumber(row[3]));
        totals.RowsRejected += rejected;
    }
    // The slices' processed rows stand in for the table's count.
    totals.RowsCounted = totals.RowsProcessed;
    return totals;
}

} // namespace qeltraq
