/*
 * Wraps the SQLite C API in two owners: SqliteDatabase holds the connection and closes it, and
 * SqliteStatement finalizes its prepared statement. Each non-OK result becomes a
 * std::runtime_error that carries the SQL text or the step and SQLite's own message. A statement
 * keeps a non-owning connection pointer only to read error messages, so it must not outlive its
 * database. A statement is used by calling Bind for each parameter and then Run, which steps once
 * and rearms it for the next row.
 */
#include "samples/SqliteDatabase.h"

#include <stdexcept>

namespace qeltraq::samples {

namespace {

// A null handle means sqlite3_open_v2 could not even allocate a connection, so there is no handle
// to ask for a message.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        Fail(db, "cannot prepare " + sql);
    }
    statement_.reset(raw);
}

void SqliteStatement::Bind(int index, const Value& value) {
    sqlite3_stmt* s = statement_.get();
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
        rc = sqlite3_bind_null(s, index);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the Value may go away before Run. The
        // explicit byte length keeps any embedded NUL characters.
        rc = sqlite3_bind_text(s, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else if (const auto* real = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(s, index, *real);
    } else {
        rc = sqlite3_bind_int64(s, index, std::get<long long>(value));
    }
    if (rc != SQLITE_OK) {
        Fail(db_, "cannot bind a value");
    }
}

void SqliteStatement::Run() {
    // Only SQLITE_DONE counts as success. A statement that yields a row (SQLITE_ROW) is also
    // reported as a failure.
    if (sqlite3_step(statement_.get()) != SQLITE_DONE) {
        Fail(db_, "cannot insert a row");
    }
    // Without the reset the next step would not start over. Clearing the bindings makes any
    // parameter left unbound for the next row NULL rather than the previous row's value.
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

SqliteDatabase::SqliteDatabase(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 usually returns a handle even when it fails. Taking it into db_ first lets
    // Fail read its message, and db_ then closes it as the throw unwinds the constructor.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        Fail(raw, "cannot open " + path);
    }
}

void SqliteDatabase::Execute(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message may be left null. It is SQLite's memory, so it is freed before the throw.
        const std::string text = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("cannot run " + sql + ": " + text);
    }
}

} // namespace qeltraq::samples
