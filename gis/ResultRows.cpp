#include "gis/ResultRows.h"

#include "odbc/Data.h"
#include "odbc/DatabaseError.h"
#include "odbc/Identifier.h"

namespace qeltraq::gis {

namespace {

class TableRows : public RowSource {
  public:
    TableRows(odbc::Statement statement, std::vector<std::string> columns, std::string what)
        : statement_(std::move(statement)), columns_(std::move(columns)), what_(std::move(what)) {}

    const std::vector<std::string>& Columns() const override { return columns_; }
    const std::string& Error() const override { return error_; }

    bool Next(std::vector<Value>& row) override {
        row.clear();
        try {
            if (!statement_.Fetch()) {
                return false;
            }
        } catch (const odbc::DatabaseError& error) {
            error_ = what_ + ": " + error.what();
            return false;
        }
        for (SQLUSMALLINT column = 1; column <= columns_.size(); ++column) {
            std::string value;
            bool isNull = false;
            try {
                odbc::GetText(statement_.Get(), column, value, isNull);
            } catch (const odbc::DatabaseError& error) {
                error_ = what_ + ": column " + std::to_string(column) + ": " + error.First().Message;
                return false;
            }
            row.push_back(isNull ? Value() : Value(std::move(value)));
        }
        return true;
    }

  private:
    odbc::Statement statement_;
    std::vector<std::string> columns_;
    std::string what_;
    std::string error_;
};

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
                                         int orderBy, std::string& error) {
    try {
        odbc::Statement statement = connection.NewStatement();
        statement.ExecuteDirect("SELECT * FROM " + odbc::QuoteIdentifier(table) + " ORDER BY " +
                                std::to_string(orderBy));
        std::vector<std::string> columns = statement.ColumnNames();
        return std::make_unique<TableRows>(std::move(statement), std::move(columns), "the table " + table);
    } catch (const odbc::DatabaseError& failure) {
        error = "the table " + table + " cannot be read: " + failure.what();
        return nullptr;
    }
}

std::unique_ptr<RowSource> OpenFileRows(const std::string& path, std::string& error) {
    auto rows = std::make_unique<FileRows>();
    if (!rows->Open(path, error)) {
        return nullptr;
    }
    return rows;
}

} // namespace qeltraq::gis
