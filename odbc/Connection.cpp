#include "odbc/Connection.h"

#include <sqlext.h>

#include <array>
#include <utility>

namespace qeltraq::odbc {

namespace {

// Reads record 1 whenever the answer was not plain success, so that a report can show it.
SQLRETURN Checked(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, Diagnostic& diag) {
    if (rc != SQL_SUCCESS) {
        diag = ReadDiagnostic(handleType, handle);
    }
    return rc;
}

// Fetches and drops every row of every result set, so that the statement has run to its end.
void DiscardResults(SQLHSTMT stmt) {
    for (;;) {
        SQLSMALLINT columns = 0;
        if (!Succeeded(SQLNumResultCols(stmt, &columns))) {
            throw DatabaseError::FromHandle(SQL_HANDLE_STMT, stmt);
        }
        if (columns > 0) {
            SQLRETURN rc = SQL_SUCCESS;
            while (Succeeded(rc = SQLFetch(stmt))) {
            }
            if (rc != SQL_NO_DATA) {
                throw DatabaseError::FromHandle(SQL_HANDLE_STMT, stmt);
            }
        }
        const SQLRETURN rc = SQLMoreResults(stmt);
        if (rc == SQL_NO_DATA) {
            return;
        }
        if (!Succeeded(rc)) {
            throw DatabaseError::FromHandle(SQL_HANDLE_STMT, stmt);
        }
    }
}

} // namespace

Connection::Connection(const Environment& environment) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment.Get(), &handle))) {
        throw DatabaseError::FromHandle(SQL_HANDLE_ENV, environment.Get());
    }
    handle_ = Handle<SQL_HANDLE_DBC>(handle);
}

Connection::Connection(Connection&& other) noexcept
    : handle_(std::move(other.handle_)), connected_(std::exchange(other.connected_, false)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::move(other.handle_);
        connected_ = std::exchange(other.connected_, false);
    }
    return *this;
}

Connection::~Connection() {
    Close();
}

bool Connection::Open(const std::string& conn, Diagnostic& diag) {
    Close();
    std::string text = conn.find('=') == std::string::npos ? "DSN=" + conn : conn;
    std::array<SQLCHAR, 1024> completed{};
    SQLSMALLINT completedLength = 0;
    const SQLRETURN rc = Checked(
        SQLDriverConnect(Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, completed.data(),
                         static_cast<SQLSMALLINT>(completed.size()), &completedLength, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, Get(), diag);
    connected_ = Succeeded(rc);
    return connected_;
}

void Connection::Close() {
    if (!connected_) {
        return;
    }
    connected_ = false;
    // A driver refuses to disconnect inside an open transaction; work not committed is given up.
    SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
    if (Succeeded(SQLGetConnectAttr(Get(), SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr)) &&
        autoCommit == SQL_AUTOCOMMIT_OFF) {
        SQLEndTran(SQL_HANDLE_DBC, Get(), SQL_ROLLBACK);
    }
    SQLDisconnect(Get());
}

Statement Connection::NewStatement(Diagnostic& diag) const {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    const SQLRETURN rc =
        Checked(SQLAllocHandle(SQL_HANDLE_STMT, Get(), &handle), SQL_HANDLE_DBC, Get(), diag);
    if (!Succeeded(rc)) {
        return Statement{};
    }
    return Statement(static_cast<SQLHSTMT>(handle));
}

void Connection::Execute(const std::string& sql) const {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, Get(), &handle))) {
        throw DatabaseError::FromHandle(SQL_HANDLE_DBC, Get());
    }
    const Statement statement(static_cast<SQLHSTMT>(handle));
    std::string text = sql;
    SQLRETURN rc = SQL_STILL_EXECUTING;
    while (rc == SQL_STILL_EXECUTING) {
        rc = SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    }
    // No data means the statement ran and touched no rows; it has no result to discard.
    if (rc == SQL_NO_DATA) {
        return;
    }
    if (!Succeeded(rc)) {
        throw DatabaseError::FromHandle(SQL_HANDLE_STMT, statement.Get());
    }
    DiscardResults(statement.Get());
}

bool Connection::SetAutoCommit(bool on, Diagnostic& diag) const {
    const auto value = static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    const SQLRETURN rc =
        SQLSetConnectAttr(Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0);
    return Succeeded(Checked(rc, SQL_HANDLE_DBC, Get(), diag));
}

bool Connection::Commit(Diagnostic& diag) const {
    return EndTransaction(SQL_COMMIT, diag);
}

bool Connection::Rollback(Diagnostic& diag) const {
    return EndTransaction(SQL_ROLLBACK, diag);
}

bool Connection::EndTransaction(SQLSMALLINT completion, Diagnostic& diag) const {
    return Succeeded(Checked(SQLEndTran(SQL_HANDLE_DBC, Get(), completion), SQL_HANDLE_DBC, Get(), diag));
}

} // namespace qeltraq::odbc
