#include "gis/ResultRows.h"

#include "odbc/Data.h"
#include "odbc/Diagnostic.h"
#include "odbc/Identifier.h"

#include <sqlext.h>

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
        const SQLRETURN rc = SQLFetch(statement_.Get());
        if (rc == SQL_NO_DATA) {
            return false;
        }
        if (!odbc::Succeeded(rc)) {
            error_ = what_ + ": " + odbc::ReadAllMessages(SQL_HANDLE_STMT, statement_.Get());
            return false;
        }
        for (SQLUSMALLINT column = 1; column <= columns_.size(); ++column) {
            std::string value;
            bool isNull = false;
            odbc::Diagnostic diag;
            if (!odbc::GetText(statement_.Get(), column, value, isNull, diag)) {
                error_ = what_ + ": column " + std::to_string(column) + ": " + diag.Message;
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
    odbc::Diagnostic diag;
    odbc::Statement statement = connection.NewStatement(diag);
    if (!statement) {
        error = "no statement handle to read the table " + table + ": " + diag.Message;
        return nullptr;
    }
    std::string sql =
        "SELECT * FROM " + odbc::QuoteIdentifier(table) + " ORDER BY " + std::to_string(orderBy);
    if (!odbc::Succeeded(SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
        error = "the table " + table +
                " cannot be read: " + odbc::ReadAllMessages(SQL_HANDLE_STMT, statement.Get());
        return nullptr;
    }
    SQLSMALLINT count = 0;
    if (!odbc::Succeeded(SQLNumResultCols(statement.Get(), &count))) {
        error = "the table " + table +
                " cannot be read: " + odbc::ReadAllMessages(SQL_HANDLE_STMT, statement.Get());
        return nullptr;
    }
    std::vector<std::string> columns;
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
        SQLCHAR name[512] = {};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!odbc::Succeeded(SQLDescribeCol(statement.Get(), column, name, sizeof name, &length, &type, &size,
                                            &digits, &nullable))) {
            error = "the columns of " + table +
                    " cannot be read: " + odbc::ReadAllMessages(SQL_HANDLE_STMT, statement.Get());
            return nullptr;
        }
        columns.emplace_back(reinterpret_cast<const char*>(name));
    }
    return std::make_unique<TableRows>(std::move(statement), std::move(columns), "the table " + table);
}

std::unique_ptr<RowSource> OpenFileRows(const std::string& path, std::string& error) {
    auto rows = std::make_unique<FileRows>();
    if (!rows->Open(path, error)) {
        return nullptr;
    }
    return rows;
}

} // namespace qeltraq::gis
