#include "job/InputReader.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace qeltraq {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The name of the row id that no column of the table hides, or empty when a column takes each of them.
std::string RowIdName(const odbc::Connection& connection, const std::string& table) {
    std::vector<odbc::ColumnInfo> columns;
    odbc::Diagnostic diag;
    if (!odbc::ListColumns(connection, table, columns, diag)) {
        return {};
    }
    for (const char* name : {"_rowid_", "rowid", "oid"}) {
        const bool hidden = std::any_of(columns.begin(), columns.end(), [&](const odbc::ColumnInfo& column) {
            return Lower(column.Name) == name;
        });
        if (!hidden) {
            return name;
        }
    }
    return {};
}

// True for an ordinary table of the main database: views, virtual tables and temporary tables either have no
// row ids or ids of their own kind, and are read with the one SELECT.
bool IsOrdinaryTable(const odbc::Connection& connection, const std::string& table) {
    return odbc::QueryValue(connection,
                            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? AND "
                            "sql NOT LIKE 'CREATE VIRTUAL%'",
                            table) == "1";
}

// The database's journal mode in lower case ("wal", "delete", ...), empty when it cannot be read.
std::string JournalMode(const odbc::Connection& connection) {
    return Lower(odbc::QueryValue(connection, "PRAGMA journal_mode").value_or(""));
}

// True when TABLE, as the job's PostgreSQL connection finds it, is an ordinary table of the database (not
// a temporary one of this session); false also when that cannot be asked.
bool IsPermanentPostgresTable(const odbc::Connection& connection, const std::string& table) {
    return odbc::QueryValue(connection,
                            "SELECT c.relpersistence FROM pg_catalog.pg_class c WHERE c.oid = "
                            "pg_catalog.to_regclass(?)",
                            odbc::QuoteIdentifier(table)) == "p";
}

} // namespace

bool IsSqliteDriver(const odbc::Connection& connection) {
    std::array<char, 256> name{};
    SQLSMALLINT length = 0;
    if (!odbc::Succeeded(SQLGetInfo(connection.Get(), SQL_DRIVER_NAME, name.data(),
                                    static_cast<SQLSMALLINT>(name.size()), &length))) {
        return false;
    }
    return Lower(name.data()).find("sqlite3odbc") != std::string::npos;
}

InputReader::Opened InputReader::Open(const odbc::Connection& connection, const std::string& table,
                                      std::size_t columns, odbc::Diagnostic& diag) {
    paged_ = false;
    onRow_ = false;
    columns_ = columns;
    if (IsSqliteDriver(connection) && OpenPaged(connection, table)) {
        return Opened::Yes;
    }
    if (OpenOnSecondPostgresConnection(connection, table)) {
        return Opened::Yes;
    }
    statement_ = connection.NewStatement(diag);
    if (!statement_) {
        return Opened::NoHandle;
    }
    statement_.RequestStaticCursor();
    if (!statement_.ExecuteDirect("SELECT * FROM " + odbc::QuoteIdentifier(table), diag)) {
        return Opened::Failed;
    }
    return Opened::Yes;
}

bool InputReader::OpenPaged(const odbc::Connection& connection, const std::string& table) {
    // A view or a table without row ids has none to page by; it is read with the one SELECT.
    const std::string rowId =
        IsOrdinaryTable(connection, table) ? RowIdName(connection, table) : std::string();
    if (rowId.empty()) {
        return false;
    }
    odbc::Diagnostic diag;
    odbc::Statement highest = connection.NewStatement(diag);
    if (!highest ||
        !highest.ExecuteDirect("SELECT MAX(" + rowId + ") FROM " + odbc::QuoteIdentifier(table), diag) ||
        !highest.Fetch(diag)) {
        return false;
    }
    SQLBIGINT value = 0;
    SQLLEN indicator = 0;
    if (!odbc::Succeeded(SQLGetData(highest.Get(), 1, SQL_C_SBIGINT, &value, 0, &indicator))) {
        return false;
    }
    highest.Release();
    statement_ = PageConnection(connection, table).NewStatement(diag);
    if (!statement_) {
        return false;
    }
    // The row id comes after the table's own columns, so that the values keep their column numbers.
    std::string sql = "SELECT *, " + rowId + " FROM " + odbc::QuoteIdentifier(table) + " WHERE " + rowId +
                      " > ? AND " + rowId + " <= ? ORDER BY " + rowId + " LIMIT " +
                      std::to_string(RowsPerPage);
    if (!odbc::Succeeded(SQLPrepare(statement_.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)) ||
        !odbc::Succeeded(SQLBindParameter(statement_.Get(), 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0,
                                          0, &lastRowId_, 0, &lastIndicator_)) ||
        !odbc::Succeeded(SQLBindParameter(statement_.Get(), 2, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0,
                                          0, &highestRowId_, 0, &highestIndicator_))) {
        statement_.Release();
        return false;
    }
    paged_ = true;
    // An empty table has no highest row id: no page finds a row.
    highestRowId_ = indicator == SQL_NULL_DATA ? 0 : static_cast<std::int64_t>(value);
    lastRowId_ = indicator == SQL_NULL_DATA ? 0 : std::numeric_limits<std::int64_t>::min();
    odbc::Diagnostic ignored;
    if (!ExecutePage(ignored)) {
        statement_.Release();
        own_.reset();
        paged_ = false;
        return false;
    }
    return true;
}

bool InputReader::OpenOwnConnection(const odbc::Connection& connection) {
    odbc::Diagnostic ignored;
    try {
        environment_ = std::make_unique<odbc::Environment>();
        own_ = std::make_unique<odbc::Connection>(*environment_);
        if (own_->OpenLike(connection, ignored)) {
            return true;
        }
    } catch (const odbc::DatabaseError&) {
    }
    own_.reset();
    return false;
}

const odbc::Connection& InputReader::PageConnection(const odbc::Connection& connection,
                                                    const std::string& table) {
    own_.reset();
    // In the other journal modes a reader's lock keeps the writer from committing; only WAL lets both go on.
    if (JournalMode(connection) != "wal") {
        return connection;
    }
    // An in-memory database, or a table of the connection's own (attached or temporary), is not seen the
    // same way from a second connection: those are read on the job's connection.
    if (!OpenOwnConnection(connection) || JournalMode(*own_) != "wal" || !IsOrdinaryTable(*own_, table)) {
        own_.reset();
        return connection;
    }
    return *own_;
}

bool InputReader::OpenOnSecondPostgresConnection(const odbc::Connection& connection,
                                                 const std::string& table) {
    own_.reset();
    // A temporary table belongs to the job's session alone.
    if (connection.PostgresConnInfo().empty() || !IsPermanentPostgresTable(connection, table)) {
        return false;
    }
    if (!OpenOwnConnection(connection)) {
        return false;
    }
    odbc::Diagnostic ignored;
    statement_ = own_->NewStatement(ignored);
    if (statement_) {
        statement_.RequestStaticCursor();
        if (statement_.ExecuteDirect("SELECT * FROM " + odbc::QuoteIdentifier(table), ignored)) {
            return true;
        }
    }
    // The job's own connection reads instead, and reports what fails there.
    statement_.Release();
    own_.reset();
    return false;
}

bool InputReader::ExecutePage(odbc::Diagnostic& diag) {
    SQLFreeStmt(statement_.Get(), SQL_CLOSE);
    rowsInPage_ = 0;
    onRow_ = false;
    const SQLRETURN rc = SQLExecute(statement_.Get());
    if (odbc::Succeeded(rc)) {
        return true;
    }
    diag = odbc::ReadDiagnostic(SQL_HANDLE_STMT, statement_.Get());
    return false;
}

bool InputReader::Fetch(odbc::Diagnostic& diag) {
    if (!paged_) {
        return statement_.Fetch(diag);
    }
    if (onRow_ && rowsInPage_ == RowsPerPage) {
        // The row id of the last row of a full page, after its values: where the next page starts.
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        if (!odbc::Succeeded(SQLGetData(statement_.Get(), static_cast<SQLUSMALLINT>(columns_ + 1),
                                        SQL_C_SBIGINT, &value, 0, &indicator)) ||
            indicator == SQL_NULL_DATA) {
            diag = odbc::ReadDiagnostic(SQL_HANDLE_STMT, statement_.Get());
            return false;
        }
        lastRowId_ = static_cast<std::int64_t>(value);
    }
    if (statement_.Fetch(diag)) {
        ++rowsInPage_;
        onRow_ = true;
        return true;
    }
    if (!diag.State.empty() || rowsInPage_ < RowsPerPage) {
        return false;
    }
    // A full page: the rows go on in the next one.
    if (!ExecutePage(diag) || !statement_.Fetch(diag)) {
        return false;
    }
    ++rowsInPage_;
    onRow_ = true;
    return true;
}

} // namespace qeltraq
