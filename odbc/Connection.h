#pragma once

#include "odbc/DatabaseError.h"
#include "odbc/Diagnostic.h"
#include "odbc/Environment.h"
#include "odbc/Handle.h"
#include "odbc/Statement.h"

#include <sql.h>

#include <string>

namespace qeltraq::odbc {

// The databases whose habits the program knows; every other driver is taken as it comes.
enum class DatabaseKind { Sqlite, Postgres, Other };

// One database connection. Disconnects (rolling back an open manual transaction) and frees on
// destruction; the environment must outlive it and it must outlive its statements.
class Connection {
  public:
    // Throws DatabaseError when the driver manager gives no connection handle.
    explicit Connection(const Environment& environment);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    ~Connection();

    // CONN is an ODBC connection string, or a data source name when it holds no '=' (then "DSN=" + name).
    // The driver is never allowed to prompt. A connection already open is closed first. On psqlODBC the
    // connection reads query results through a server cursor (UseDeclareFetch), unless CONN says otherwise.
    void Open(const std::string& conn);
    // Opens a second connection to MODEL's database, with the connection text MODEL was opened with and
    // OPTIONS (";Key=value" pairs) after it.
    void OpenLike(const Connection& model, const std::string& options = {});
    void Close();
    bool IsOpen() const { return connected_; }

    SQLHDBC Get() const { return static_cast<SQLHDBC>(handle_.Get()); }

    // A new statement handle on this connection.
    Statement NewStatement() const;

    // Runs a statement whose results are of no interest (table definitions): executes it directly and
    // reads and drops every row of every result set. Throws DatabaseError with the driver's messages.
    void Execute(const std::string& sql) const;

    // On psqlODBC: the server, port, database and credentials of this connection in libpq's form, so that
    // rows can be sent with COPY on a connection of the same user; empty on any other driver. It holds the
    // password when the connection has one: it is kept in memory only, never shown or written.
    const std::string& PostgresConnInfo() const { return postgresConnInfo_; }

    // The database behind the connection, as its driver names itself; Other when closed.
    DatabaseKind Kind() const { return kind_; }

    void SetAutoCommit(bool on) const;
    void Commit() const;
    void Rollback() const;

  private:
    void EndTransaction(SQLSMALLINT completion) const;

    Handle<SQL_HANDLE_DBC> handle_;
    bool connected_ = false;
    // The text this connection was opened with; it may hold a password, and is kept in memory only.
    std::string connectionText_;
    std::string postgresConnInfo_;
    DatabaseKind kind_ = DatabaseKind::Other;
};

} // namespace qeltraq::odbc
