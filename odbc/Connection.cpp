#include "odbc/Connection.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace qeltraq::odbc {

namespace {

// Throws the connection's diagnostics unless RC is a success.
void Checked(SQLRETURN rc, SQLHDBC connection) {
    if (!Succeeded(rc)) {
        throw DatabaseError::FromHandle(SQL_HANDLE_DBC, connection);
    }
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

// The database of an open connection, from the name of its driver's library.
DatabaseKind KindOf(SQLHDBC connection) {
    std::array<char, 256> name{};
    SQLSMALLINT length = 0;
    Checked(
        SQLGetInfo(connection, SQL_DRIVER_NAME, name.data(), static_cast<SQLSMALLINT>(name.size()), &length),
        connection);
    const std::string driver = Lower(name.data());
    if (driver.find("psqlodbc") != std::string::npos) {
        return DatabaseKind::Postgres;
    }
    if (driver.find("sqlite3odbc") != std::string::npos) {
        return DatabaseKind::Sqlite;
    }
    return DatabaseKind::Other;
}

// The driver is never allowed to prompt. COMPLETED receives the connection string as the driver completed
// it from the data source's settings. False when the driver refuses the connection; its diagnostics stay on
// the handle until the next call.
bool DriverConnect(SQLHDBC connection, std::string text, std::string* completed = nullptr) {
    std::vector<SQLCHAR> buffer(4096);
    SQLSMALLINT length = 0;
    const bool connected = Succeeded(
        SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, buffer.data(),
                         static_cast<SQLSMALLINT>(buffer.size()), &length, SQL_DRIVER_NOPROMPT));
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
      postgresConnInfo_(std::move(other.postgresConnInfo_)), kind_(other.kind_) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::move(other.handle_);
        connected_ = std::exchange(other.connected_, false);
        connectionText_ = std::move(other.connectionText_);
        postgresConnInfo_ = std::move(other.postgresConnInfo_);
        kind_ = other.kind_;
    }
    return *this;
}

Connection::~Connection() {
    Close();
}

void Connection::Open(const std::string& conn) {
    Close();
    postgresConnInfo_.clear();
    kind_ = DatabaseKind::Other;
    const std::string text = conn.find('=') == std::string::npos ? "DSN=" + conn : conn;
    std::string completed;
    if (!DriverConnect(Get(), text, &completed)) {
        throw DatabaseError::FromHandle(SQL_HANDLE_DBC, Get());
    }
    connected_ = true;
    kind_ = KindOf(Get());
    if (kind_ == DatabaseKind::Postgres) {
        if (Lower(text).find("usedeclarefetch") == std::string::npos) {
            SQLDisconnect(Get());
            connected_ = false;
            // The driver took the string without the option a moment ago: without it is still a connection,
            // and a refusal of the option alone is no failure.
            if (!DriverConnect(Get(), text + PostgresCursorReads) && !DriverConnect(Get(), text)) {
                throw DatabaseError::FromHandle(SQL_HANDLE_DBC, Get());
            }
            connected_ = true;
        }
        postgresConnInfo_ = LibpqConnInfo(completed);
    }
    connectionText_ = conn;
}

void Connection::OpenLike(const Connection& model, const std::string& options) {
    if (!model.connected_) {
        Close();
        throw DatabaseError("the connection to copy is not open");
    }
    // Copied first: MODEL may be this connection.
    const std::string modelText = model.connectionText_;
    const std::string base = modelText.find('=') == std::string::npos ? "DSN=" + modelText : modelText;
    Open(options.empty() ? modelText : base + options);
    // What a caller may copy in turn is the model's text.
    connectionText_ = modelText;
}

void Connection::Close() {
    if (!connected_) {
        return;
    }
    connected_ = false;
    connectionText_.clear();
    postgresConnInfo_.clear();
    kind_ = DatabaseKind::Other;
    // A driver refuses to disconnect inside an open transaction; work not committed is given up.
    SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
    if (Succeeded(SQLGetConnectAttr(Get(), SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr)) &&
        autoCommit == SQL_AUTOCOMMIT_OFF) {
        SQLEndTran(SQL_HANDLE_DBC, Get(), SQL_ROLLBACK);
    }
    SQLDisconnect(Get());
}

Statement Connection::NewStatement() const {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    Checked(SQLAllocHandle(SQL_HANDLE_STMT, Get(), &handle), Get());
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

void Connection::SetAutoCommit(bool on) const {
    const auto value = static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    Checked(SQLSetConnectAttr(Get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0), Get());
}

void Connection::Commit() const {
    EndTransaction(SQL_COMMIT);
}

void Connection::Rollback() const {
    EndTransaction(SQL_ROLLBACK);
}

void Connection::EndTransaction(SQLSMALLINT completion) const {
    Checked(SQLEndTran(SQL_HANDLE_DBC, Get(), completion), Get());
}

} // namespace qeltraq::odbc
