#include "odbc/Statement.h"

#include "odbc/DatabaseError.h"

#include <sqlext.h>

#include <array>

namespace qeltraq::odbc {

void Statement::Check(SQLRETURN rc) const {
    if (!Succeeded(rc)) {
        throw DatabaseError::FromHandle(SQL_HANDLE_STMT, Get());
    }
}

void Statement::RequestStaticCursor() {
    SQLSetStmtAttr(Get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
}

void Statement::ExecuteDirect(const std::string& sql) {
    std::string text = sql;
    SQLRETURN rc = SQL_STILL_EXECUTING;
    while (rc == SQL_STILL_EXECUTING) {
        rc = SQLExecDirect(Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    }
    // No data: the statement ran and touched no rows.
    if (rc != SQL_NO_DATA) {
        Check(rc);
    }
}

void Statement::Prepare(const std::string& sql) {
    std::string text = sql;
    Check(SQLPrepare(Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS));
}

void Statement::BindInt64(SQLUSMALLINT number, const std::int64_t& value) {
    SQLLEN& indicator = indicators_.emplace_back(0);
    // The driver only reads the value; ODBC's binding takes a non-const pointer all the same.
    Check(SQLBindParameter(Get(), number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                           const_cast<std::int64_t*>(&value), 0, &indicator));
}

void Statement::Execute() {
    CloseCursor();
    SQLRETURN rc = SQL_STILL_EXECUTING;
    while (rc == SQL_STILL_EXECUTING) {
        rc = SQLExecute(Get());
    }
    if (rc != SQL_NO_DATA) {
        Check(rc);
    }
}

void Statement::CloseCursor() {
    // Closing a statement without an open cursor is harmless; there is nothing to report.
    SQLFreeStmt(Get(), SQL_CLOSE);
}

bool Statement::Fetch() {
    const SQLRETURN rc = SQLFetch(Get());
    if (rc == SQL_NO_DATA) {
        return false;
    }
    Check(rc);
    return true;
}

std::uint32_t Statement::UnsignedValue(SQLUSMALLINT column) {
    SQLUINTEGER value = 0;
    SQLLEN indicator = 0;
    Check(SQLGetData(Get(), column, SQL_C_ULONG, &value, 0, &indicator));
    return indicator == SQL_NULL_DATA ? 0 : value;
}

std::optional<std::int64_t> Statement::Int64Value(SQLUSMALLINT column) {
    SQLBIGINT value = 0;
    SQLLEN indicator = 0;
    Check(SQLGetData(Get(), column, SQL_C_SBIGINT, &value, 0, &indicator));
    if (indicator == SQL_NULL_DATA) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

std::vector<std::string> Statement::ColumnNames() {
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(Get(), &count));
    std::vector<std::string> names;
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
        std::array<SQLCHAR, 512> name{};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        Check(SQLDescribeCol(Get(), column, name.data(), static_cast<SQLSMALLINT>(name.size()), &length,
                             &type, &size, &digits, &nullable));
        names.emplace_back(reinterpret_cast<const char*>(name.data()));
    }
    return names;
}

std::int64_t Statement::RowsAffected() const {
    SQLLEN rows = 0;
    Check(SQLRowCount(Get(), &rows));
    return rows;
}

} // namespace qeltraq::odbc
