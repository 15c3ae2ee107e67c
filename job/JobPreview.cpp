// A look at what a job would do with its first rows: read as a run reads them, filled and judged as a run
// fills and judges them, and nothing written.

#include "job/Job.h"

#include "batch/FunctionFacts.h"
#include "odbc/FetchValue.h"
#include "odbc/TableReader.h"

namespace qeltraq {

// Previews from record 1 and discards the column names gathered along the way.
bool Job::Preview(std::size_t rows, std::vector<PreviewRow>& preview, std::string& failure) {
    std::vector<std::string> columns;
    return PreviewRows(1, rows, preview, columns, failure);
}

// Id 0 is refused before anything is read. A table with fewer than id rows returns the "has no
// row" failure.
bool Job::LookUpRow(std::uint32_t id, PreviewRow& row, std::vector<std::string>& columns,
                    std::string& failure) {
    std::vector<PreviewRow> rows;
    if (id == 0) {
        failure = "record ids count from 1";
        return false;
    }
    if (!PreviewRows(id, 1, rows, columns, failure)) {
        return false;
    }
    if (rows.empty()) {
        failure = config_.InputTableName.Value + " has no row " + std::to_string(id) + " now";
        return false;
    }
    row = std::move(rows.front());
    return true;
}

// Returns false with failure set when the engine is missing, a read fails or a setting is out of
// range. Running out of rows stops early with true, so preview may hold fewer rows than count, or
// none. Both vectors are cleared first.
bool Job::PreviewRows(std::uint32_t first, std::size_t count, std::vector<PreviewRow>& preview,
                      std::vector<std::string>& names, std::string& failure) {
    preview.clear();
    names.clear();
    if (engine_ == nullptr) {
        failure = "the job's function identifier is unknown";
        return false;
    }
    const std::string& table = config_.InputTableName.Value;
    std::vector<odbc::ColumnInfo> columns;
    try {
        columns = odbc::ListColumns(connection_, table);
    } catch (const odbc::DatabaseError& error) {
        failure = "the columns of " + table + " cannot be listed: " + error.First().Message;
        return false;
    }
    for (const odbc::ColumnInfo& column : columns) {
        names.push_back(column.Name);
    }
    odbc::TableReader reader;
    try {
        // The rows as a run reads them, on the job's own connection: nothing is written meanwhile.
        reader.Open(connection_, table, columns.size(), false);
    } catch (const odbc::DatabaseError& error) {
        failure = "the rows of " + table + " cannot be read: " + error.First().Message;
        return false;
    }
    const bool rejectWarnings = output_.RejectWarnings != 0;
    Function& engine = *engine_;
    // The rows before FIRST are only read past: a run counts them, so record ids stay places in the table.
    for (std::uint32_t id = 1; id < first; ++id) {
        try {
            if (!reader.Fetch()) {
                return true;
            }
        } catch (const odbc::DatabaseError& error) {
            failure =
                "row " + std::to_string(id) + " of " + table + " cannot be read: " + error.First().Message;
            return false;
        }
    }
    // Unsigned subtraction from first: with first 3 and count 2, ids 3 and 4 are read.
    for (std::uint32_t id = first; id - first < count; ++id) {
        PreviewRow row;
        row.RecordId = id;
        row.Values.resize(columns.size());
        try {
            if (!reader.Fetch()) {
                break;
            }
            for (std::size_t i = 0; i < columns.size(); ++i) {
                // ODBC numbers columns from 1, hence i + 1.
                odbc::FetchValue(reader.Get(), static_cast<SQLUSMALLINT>(i + 1), columns[i].DataType,
                                 row.Values[i]);
            }
        } catch (const odbc::DatabaseError& error) {
            failure =
                "row " + std::to_string(id) + " of " + table + " cannot be read: " + error.First().Message;
            return false;
        }
        try {
            // An out_of_range exception here means a column setting points past the values of the
            // row.
            engine.FillWorkArea1(row.Values);
        } catch (const std::out_of_range&) {
            failure = "a column setting lies outside the rows of " + table;
            return false;
        }
        // Work area 2 is passed only when the engine asks for it, otherwise null.
        engineCall_(engine.WorkArea1(), engine.PassWorkArea2() ? engine.WorkArea2() : nullptr);
        row.ReturnCode = engine.Field1(wa1::GRC);
        row.ReasonCode = engine.Field1(wa1::ReasonCode);
        row.Text = engine.Field1(wa1::Message);
        // Trims trailing spaces. An all-space message gives npos, and npos + 1 wraps to 0, so the
        // whole text is erased.
        row.Text.erase(row.Text.find_last_not_of(' ') + 1);
        // Acceptance depends on the pass rule chosen by the row's function code, both return
        // codes, and the job's reject-warnings flag.
        row.Accepted = RowPasses(PassRuleOfCode(engine.Field1(wa1::IN_FunctionCode)), engine.Field1(wa1::GRC),
                                 engine.Field1(wa1::GRC_2), rejectWarnings);
        preview.push_back(std::move(row));
    }
    return true;
}

} // namespace qeltraq
