#include "odbc/TableReader.h"

#include "odbc/DatabaseError.h"
#include "odbc/Dialect.h"
#include "odbc/Identifier.h"

#include <limits>

namespace qeltraq::odbc {

bool TableReader::OpenOwnConnection(const Connection& connection, const std::string& table) {
    const Dialect& dialect = Dialect::Of(connection);
    if (!dialect.ReadableAlongside(connection, table)) {
        return false;
    }
    try {
        environment_ = std::make_unique<Environment>();
        own_ = std::make_unique<Connection>(*environment_);
        // SQLite's driver reads a whole result before the first row unless it steps through it.
        own_->OpenLike(connection, dialect.Kind() == DatabaseKind::Sqlite ? ";StepAPI=1" : "");
        if (dialect.ReadableAlongside(*own_, table)) {
            return true;
        }
    } catch (const DatabaseError&) {
        // No second connection to be had: the caller's connection reads, and reports what fails there.
    }
    own_.reset();
    return false;
}

void TableReader::Open(const Connection& connection, const std::string& table, std::size_t columns,
                       bool alongside) {
    paged_ = false;
    onRow_ = false;
    columns_ = columns;
    statement_.Release();
    own_.reset();
    copy_.reset();
    table_ = table;
    const Dialect& dialect = Dialect::Of(connection);
    const std::string key = dialect.PageKey(connection, table);
    if (!key.empty() && OpenPaged(connection, table, key, alongside)) {
        return;
    }
    if (alongside && OpenCopy(connection, table)) {
        return;
    }
    // SQLite steps through a forward-only result row by row as long as no other statement runs on its
    // connection (a static cursor it reads whole at once): on a connection of the reader's own, a row that
    // fails to read ends the rows there, after the rows before it.
    const bool forwardOnly = dialect.Kind() == DatabaseKind::Sqlite;
    if (alongside && (own_ != nullptr || OpenOwnConnection(connection, table))) {
        try {
            statement_ = own_->NewStatement();
            if (!forwardOnly) {
                statement_.RequestStaticCursor();
            }
            dialect.ReadInTableOrder(*own_);
            statement_.ExecuteDirect("SELECT * FROM " + QuoteIdentifier(table));
            return;
        } catch (const DatabaseError&) {
            // The caller's connection reads instead, and reports what fails there.
            statement_.Release();
            own_.reset();
        }
    }
    dialect.ReadInTableOrder(connection);
    statement_ = connection.NewStatement();
    statement_.RequestStaticCursor();
    statement_.ExecuteDirect("SELECT * FROM " + QuoteIdentifier(table));
}

bool TableReader::OpenPaged(const Connection& connection, const std::string& table, const std::string& key,
                            bool alongside) {
    std::optional<std::int64_t> highest;
    {
        Statement query = connection.NewStatement();
        query.ExecuteDirect("SELECT MAX(" + key + ") FROM " + QuoteIdentifier(table));
        if (!query.Fetch()) {
            return false;
        }
        highest = query.Int64Value(1);
    }
    if (alongside) {
        OpenOwnConnection(connection, table);
    }
    statement_ = (own_ ? *own_ : connection).NewStatement();
    // The row id comes after the table's own columns, so that the values keep their column numbers.
    statement_.Prepare("SELECT *, " + key + " FROM " + QuoteIdentifier(table) + " WHERE " + key +
                       " > ? AND " + key + " <= ? ORDER BY " + key + " LIMIT " + std::to_string(RowsPerPage));
    statement_.BindInt64(1, lastRowId_);
    statement_.BindInt64(2, highestRowId_);
    paged_ = true;
    // An empty table has no highest row id: no page finds a row.
    highestRowId_ = highest.value_or(0);
    lastRowId_ = highest ? std::numeric_limits<std::int64_t>::min() : 0;
    ExecutePage();
    return true;
}

void TableReader::ExecutePage() {
    rowsInPage_ = 0;
    onRow_ = false;
    statement_.Execute();
}

bool TableReader::Fetch() {
    if (copy_) {
        SelectInstead();
    }
    if (!paged_) {
        return statement_.Fetch();
    }
    if (onRow_ && rowsInPage_ == RowsPerPage) {
        // The row id of the last row of a full page, after its values: where the next page starts.
        const std::optional<std::int64_t> last =
            statement_.Int64Value(static_cast<SQLUSMALLINT>(columns_ + 1));
        if (!last) {
            throw DatabaseError("the row id of a row read is NULL");
        }
        lastRowId_ = *last;
    }
    if (statement_.Fetch()) {
        ++rowsInPage_;
        onRow_ = true;
        return true;
    }
    if (rowsInPage_ < RowsPerPage) {
        return false;
    }
    // A full page: the rows go on in the next one.
    ExecutePage();
    if (!statement_.Fetch()) {
        return false;
    }
    ++rowsInPage_;
    onRow_ = true;
    return true;
}

} // namespace qeltraq::odbc
