#pragma once
// Each database's habits, answered in one place: which database a connection reaches, whether a second
// connection can read a table while the first one writes, how the rows of a table are best paged, how many
// parameters one statement may bind, how names compare. SQLite and PostgreSQL have dialects of their own;
// every other driver gets the plain one, which asks nothing of the database that ODBC does not promise.

#include "odbc/Connection.h"

#include <cstddef>
#include <string>

namespace qeltraq::odbc {

// On PostgreSQL: the database's name and the server's port, as one text.
inline constexpr const char* PostgresIdentitySql =
    "SELECT current_database() || '/' || current_setting('port')";

class Dialect {
  public:
    // The dialect of the database CONNECTION reaches.
    static const Dialect& Of(const Connection& connection);
    virtual ~Dialect() = default;

    virtual DatabaseKind Kind() const = 0;
    // The most parameters one statement may bind on this database.
    virtual std::size_t MaxParameters() const = 0;
    // True when quoted names that differ only in ASCII case name the same table or column, whatever the
    // driver says of quoted names.
    virtual bool NamesIgnoreCase() const { return false; }
    // True when a second connection opened with CONNECTION's text sees TABLE as CONNECTION does, and can read
    // it while CONNECTION writes and commits: not a table of the session's own (temporary, attached, in
    // memory), and not a database whose readers hold up its writer. Asked of CONNECTION alone: a caller that
    // opens the second connection asks it again of that one.
    virtual bool ReadableAlongside(const Connection& /*connection*/, const std::string& /*table*/) const {
        return false;
    }
    // Throws DatabaseError when the connection reaches no database it can read (SQLite opens any file, and
    // says that it is none only when asked for something).
    virtual void CheckReadable(const Connection& /*connection*/) const {}
    // Sets the database up so that a second connection can read its tables while the first one writes, where
    // that is a setting of the database (SQLite's WAL mode, which stays with the file). Throws DatabaseError
    // when the database refuses.
    virtual void LetReadersAlongside(const Connection& /*connection*/) const {}
    // True when table definitions take part in transactions, so that one can be tried and given up.
    virtual bool TransactionalDdl() const { return false; }
    // The name of a hidden column that orders TABLE's rows as a plain SELECT reads them and that a reader
    // can page by; empty when there is none (a view, a table without one), and on databases that page
    // through a cursor of their own.
    virtual std::string PageKey(const Connection& /*connection*/, const std::string& /*table*/) const {
        return {};
    }
    // Makes the plain SELECT of a table on CONNECTION give the rows in the table's own order, the same in
    // every read: the record ids of a run are the rows' places in that order. Throws DatabaseError when the
    // database refuses.
    virtual void ReadInTableOrder(const Connection& /*connection*/) const {}
    // The file of the database, for a database that is one file (SQLite's main database); empty otherwise.
    // Asked of the database, so that it is also known for a data source name.
    virtual std::string DatabaseFile(const Connection& /*connection*/) const { return {}; }
    // What tells a server's database from every other one reached from here ("name/port" on PostgreSQL);
    // empty where the database is no server's. DatabaseIdentitySql is the query that answers it, so that
    // another client (GDAL) can ask its own connection the same.
    virtual std::string DatabaseIdentity(const Connection& /*connection*/) const { return {}; }
};

} // namespace qeltraq::odbc
