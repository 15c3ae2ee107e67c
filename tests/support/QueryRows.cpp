#include "tests/support/QueryRows.h"

#include "odbc/Data.h"

#include <sqlext.h>

#include <stdexcept>

namespace qeltraq::test {

namespace {

[[noreturn]] void Fail(const std::string& what, SQLSMALLINT handleType, SQLHANDLE handle) {
    throw std::runtime_error(what + ": " + odbc::ReadAllMessages(handleType, handle));
}

} // namespace

std::vector<Row> QueryRows(const odbc::Connection& connection, const std::string& sql) {
    odbc::Diagnostic diag;
    const odbc::Statement statement = connection.NewStatement(diag);
    if (!statement) {
        throw std::runtime_error("no statement handle: " + diag.Message);
    }
    std::string text = sql;
    if (!odbc::Succeeded(SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
        Fail(sql, SQL_HANDLE_STMT, statement.Get());
    }
    SQLSMALLINT columns = 0;
    if (!odbc::Succeeded(SQLNumResultCols(statement.Get(), &columns))) {
        Fail(sql, SQL_HANDLE_STMT, statement.Get());
    }
    std::vector<Row> rows;
    SQLRETURN rc = SQL_SUCCESS;
    while (odbc::Succeeded(rc = SQLFetch(statement.Get()))) {
        Row& row = rows.emplace_back();
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column) {
            std::string value;
            bool isNull = false;
            if (!odbc::GetText(statement.Get(), column, value, isNull, diag)) {
                throw std::runtime_error(sql + ": column " + std::to_string(column) + ": " + diag.Message);
            }
            row.push_back(isNull ? std::nullopt : std::optional<std::string>(std::move(value)));
        }
    }
    if (rc != SQL_NO_DATA) {
        Fail(sql, SQL_HANDLE_STMT, statement.Get());
    }
    return rows;
}

} // namespace qeltraq::test
