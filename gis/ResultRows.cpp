/*
 * Puts the two kinds of job sink behind one RowSource. TableRows fetches through an
 * odbc::TableReader and turns each column's text into a Value, with SQL NULL as an empty optional,
 * while FileRows passes CsvReader's fields through as present values. OpenTableRows lists the
 * table's columns first so the reader knows how many to fetch; OpenFileRows opens the CSV with ','
 * as separator. Each opener returns null and fills ERROR when opening fails, and faults met later
 * are kept in the source for Error() after Next returns false.
 */
#include "gis/ResultRows.h"

#include "odbc/Catalog.h"
#include "odbc/Data.h"
#include "odbc/DatabaseError.h"
#include "odbc/Identifier.h"
#include "odbc/TableReader.h"

namespace qeltraq::gis {

namespace {

class TableRows : public RowSource {
  public:
    TableRows(std::vector<std::string> columns, std::string what)
        : columns_(std::move(columns)), what_(std::move(what)) {}

    odbc::TableReader& Reader() { return reader_; }
    const std::vector<std::string>& Columns() const override { return columns_; }
    const std::string& Error() const override { return error_; }

    // An exception from Fetch or from a column read ends with false and its message in error_, so
    // the end of the rows is told from a fault only through Error(); a column fault leaves ROW
    // holding the columns read before it.
    bool Next(std::vector<Value>& row) override {
        row.clear();
        try {
            if (!reader_.Fetch()) {
                return false;
            }
        } catch (const odbc::DatabaseError& error) {
            error_ = what_ + ": " + error.what();
            return false;
        }
        // ODBC numbers columns from 1, so every listed column is read, in the order ListColumns
        // gave.
        for (SQLUSMALLINT column = 1; column <= columns_.size(); ++column) {
            std::string value;
            bool isNull = false;
            try {
                odbc::GetText(reader_.Get(), column, value, isNull);
            } catch (const odbc::DatabaseError& error) {
                // Only the first diagnostic's message is kept, prefixed by the table and the
                // failing column's number.
                error_ = what_ + ": column " + std::to_string(column) + ": " + error.First().Message;
                return false;
            }
            row.push_back(isNull ? Value() : Value(std::move(value)));
        }
        return true;
    }

  private:
    odbc::TableReader reader_;
    std::vector<std::string> columns_;
    std::string what_;
    std::string error_;
};

// columns_ is never filled, so a file's Columns() is always empty.
class FileRows : public RowSource {
  public:
    const std::vector<std::string>& Columns() const override { return columns_; }
    const std::string& Error() const override { return reader_.Error(); }

    bool Open(const std::string& path, std::string& error) { return reader_.Open(path, ',', error); }

    bool Next(std::vector<Value>& row) override {
        row.clear();
        if (!reader_.Next(fields_)) {
            return false;
        }
        // Fields are moved out of fields_, which is reused for the next line; every field becomes
        // a present Value, so a file row never holds NULL.
        for (std::string& field : fields_) {
            row.emplace_back(std::move(field));
        }
        return true;
    }

  private:
    CsvReader reader_;
    std::vector<std::string> columns_;
    std::vector<std::string> fields_;
};

} // namespace

std::unique_ptr<RowSource> OpenTableRows(const odbc::Connection& connection, const std::string& table,
                                         std::string& error) {
    try {
        std::vector<std::string> names;
        for (const odbc::ColumnInfo& column : odbc::ListColumns(connection, table)) {
            names.push_back(column.Name);
        }
        // names is copied into the source, and its size still sets the reader's column count
        // below.
        auto rows = std::make_unique<TableRows>(names, "the table " + table);
        // Read as the job reads its input: in pages on SQLite, streamed through a server cursor on
        // PostgreSQL, so that memory does not grow with the table. Nothing writes meanwhile: the job's own
        // connection reads.
        rows->Reader().Open(connection, table, names.size(), false);
        return rows;
    } catch (const odbc::DatabaseError& failure) {
        error = "the table " + table + " cannot be read: " + failure.what();
        return nullptr;
    }
}

std::unique_ptr<RowSource> OpenFileRows(const std::string& path, std::string& error) {
    auto rows = std::make_unique<FileRows>();
    // Open fills error itself, so its text is passed on unchanged.
    if (!rows->Open(path, error)) {
        return nullptr;
    }
    return rows;
}

} // namespace qeltraq::gis
