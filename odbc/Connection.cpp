#include "odbc/Connection.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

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

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// psqlODBC copies the whole result of a query into memory unless it reads through a server cursor, so a
// table of millions of rows would need gigabytes; the cursor keeps memory flat at the cost of one round
// trip per thousand rows. A connection string that sets the option itself keeps its own choice.
constexpr const char* PostgresCursorReads = ";UseDeclareFetch=1;Fetch=1000";

bool IsPostgresDriver(SQLHDBC connection) {
    std::array<char, 256> name{};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfo(connection, SQL_DRIVER_NAME, name.data(), static_cast<SQLSMALLINT>(name.size()),
                              &length))) {
        return false;
    }
    return Lower(name.data()).find("psqlodbc") != std::string::npos;
}

// The driver is never allowed to prompt. COMPLETED receives the connection string as the driver completed
// it from the data source's settings.
bool DriverConnect(SQLHDBC connection, std::string text, Diagnostic& diag, std::string* completed = nullptr) {
    std::vector<SQLCHAR> buffer(4096);
    SQLSMALLINT length = 0;
    const bool connected = Succeeded(Checked(
        SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, buffer.data(),
                         static_cast<SQLSMALLINT>(buffer.size()), &length, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, connection, diag));
    if (connected && completed != nullptr) {
        const auto size = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                                buffer.size() - 1);
        completed->assign(reinterpret_cast<const char*>(buffer.data()), size);
    }
    return connected;
}

// A value in libpq's connection text: in single quotes, with quotes and backslashes escaped.
std::string LibpqValue(const std::string& value) {
    std::string text = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') {
            text += '\\';
        }
        text += c;
    }
    return text + "'";
}

// libpq's connection text for psqlODBC's completed connection string: the keys both understand.
std::string LibpqConnInfo(const std::string& completed) {
    const std::pair<const char*, const char*> keys[] = {
        {"server", "host"},     {"servername", "host"},   {"port", "port"},
        {"database", "dbname"}, {"uid", "user"},          {"username", "user"},
        {"pwd", "password"},    {"password", "password"}, {"sslmode", "sslmode"},
    };
    std::string info;
    std::size_t at = 0;
    while (at < completed.size()) {
        std::size_t end = completed.find(';', at);
        if (end == std::string::npos) {
            end = completed.size();
        }
        const std::string part = completed.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = part.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = Lower(part.substr(0, equals));
        std::string value = part.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
            value = value.substr(1, value.size() - 2);
        }
        for (const auto& [odbcKey, libpqKey] : keys) {
            if (key == odbcKey && !value.empty()) {
                info += std::string(info.empty() ? "" : " ") + libpqKey + "=" + LibpqValue(value);
            }
        }
    }
    return info;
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
    : handle_(std::move(other.handle_)), connected_(std::exchange(other.connected_, false)),
      connectionText_(std::move(other.connectionText_)),
      postgresConnInfo_(std::move(other.postgresConnInfo_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::move(other.handle_);
        connected_ = std::exchange(other.connected_, false);
        connectionText_ = std::move(other.connectionText_);
        postgresConnInfo_ = std::move(other.postgresConnInfo_);
    }
    return *this;
}

Connection::~Connection() {
    Close();
}

bool Connection::Open(const std::string& conn, Diagnostic& diag) {
    Close();
    postgresConnInfo_.clear();
    const std::string text = conn.find('=') == std::string::npos ? "DSN=" + conn : conn;
    std::string completed;
    connected_ = DriverConnect(Get(), text, diag, &completed);
    if (connected_ && IsPostgresDriver(Get())) {
        if (Lower(text).find("usedeclarefetch") == std::string::npos) {
            SQLDisconnect(Get());
            Diagnostic again;
            // The driver took the string without the option a moment ago: without it is still a connection.
            connected_ =
                DriverConnect(Get(), text + PostgresCursorReads, again) || DriverConnect(Get(), text, diag);
        }
        postgresConnInfo_ = connected_ ? LibpqConnInfo(completed) : std::string();
    }
    if (connected_) {
        connectionText_ = conn;
    }
    return connected_;
}

bool Connection::OpenLike(const Connection& model, Diagnostic& diag) {
    if (!model.connected_) {
        Close();
        diag = Diagnostic{};
        return false;
    }
    // Copied first: MODEL may be this connection.
    const std::string text = model.connectionText_;
    return Open(text, diag);
}

void Connection::Close() {
    if (!connected_) {
        return;
    }
    connected_ = false;
    connectionText_.clear();
    postgresConnInfo_.clear();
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
