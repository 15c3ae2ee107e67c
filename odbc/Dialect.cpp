#include "odbc/Dialect.h"

#include "odbc/Catalog.h"
#include "odbc/DatabaseError.h"
#include "odbc/Identifier.h"

#include <algorithm>
#include <cctype>

namespace qeltraq::odbc {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The answer of a query that asks the database about itself; a database that cannot answer it is taken to
// lack what was asked for, so that the plain way is used.
std::string Probe(const Connection& connection, const std::string& sql, const std::string& parameter = {}) {
    try {
        return QueryValue(connection, sql,
                          parameter.empty() ? std::nullopt : std::optional<std::string>(parameter))
            .value_or("");
    } catch (const DatabaseError&) {
        return {};
    }
}

class SqliteDialect : public Dialect {
  public:
    DatabaseKind Kind() const override { return DatabaseKind::Sqlite; }
    // The limit of the SQLite library Debian ships since 3.32 is 32,766; the statement must also stay small
    // enough to compile quickly, which the callers' row limits see to.
    std::size_t MaxParameters() const override { return 32766; }
    // SQLite compares names without regard to ASCII case whatever its driver says about quoted names.
    bool NamesIgnoreCase() const override { return true; }
    void CheckReadable(const Connection& connection) const override {
        QueryValue(connection, "SELECT COUNT(*) FROM sqlite_master");
    }
    bool TransactionalDdl() const override { return true; }

    void LetReadersAlongside(const Connection& connection) const override {
        // Not inside a transaction: SQLite changes the journal mode only outside one.
        connection.Execute("PRAGMA journal_mode=WAL");
    }

    bool ReadableAlongside(const Connection& connection, const std::string& table) const override {
        // In the other journal modes a reader's lock keeps the writer from committing; only WAL lets both
        // go on. An in-memory database, or a table of the connection's own (attached or temporary), is not
        // seen the same way from a second connection.
        // (A caller that opens the second connection asks again there: a database in memory answers
        // differently.)
        return JournalMode(connection) == "wal" && InMainDatabase(connection, table);
    }

    std::string PageKey(const Connection& connection, const std::string& table) const override {
        // A view or a virtual table has no row ids to page by.
        if (!IsOrdinaryTable(connection, table)) {
            return {};
        }
        const std::vector<ColumnInfo> columns = ListColumns(connection, table);
        for (const char* name : {"_rowid_", "rowid", "oid"}) {
            const bool hidden = std::any_of(columns.begin(), columns.end(), [&](const ColumnInfo& column) {
                return Lower(column.Name) == name;
            });
            if (!hidden) {
                return name;
            }
        }
        return {};
    }

    std::string DatabaseFile(const Connection& connection) const override {
        return Probe(connection, "SELECT file FROM pragma_database_list WHERE name = 'main'");
    }

  private:
    static std::string JournalMode(const Connection& connection) {
        return Lower(Probe(connection, "PRAGMA journal_mode"));
    }
    // A table or a view of the main database, which every connection to the file sees alike.
    static bool InMainDatabase(const Connection& connection, const std::string& table) {
        return Probe(connection,
                     "SELECT COUNT(*) FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', "
                     "'view') "
                     "AND name = ?",
                     table) == "1";
    }
    // An ordinary table of the main database: views, virtual tables, tables WITHOUT ROWID and temporary
    // tables either have no row ids or ids of their own kind.
    static bool IsOrdinaryTable(const Connection& connection, const std::string& table) {
        return Probe(connection,
                     "SELECT COUNT(*) FROM pragma_table_list WHERE schema = 'main' AND type = 'table' AND "
                     "wr = 0 AND name = ?",
                     table) == "1";
    }
};

class PostgresDialect : public Dialect {
  public:
    DatabaseKind Kind() const override { return DatabaseKind::Postgres; }
    // The wire protocol counts parameters in 16 bits.
    std::size_t MaxParameters() const override { return 65535; }
    bool TransactionalDdl() const override { return true; }

    std::string DatabaseIdentity(const Connection& connection) const override {
        return Probe(connection, PostgresIdentitySql);
    }

    bool ReadableAlongside(const Connection& connection, const std::string& table) const override {
        // A temporary table belongs to the job's session alone.
        return Probe(connection,
                     "SELECT c.relpersistence FROM pg_catalog.pg_class c WHERE c.oid = "
                     "pg_catalog.to_regclass(?)",
                     QuoteIdentifier(table)) == "p";
    }

    // A scan of a table larger than a quarter of the shared buffers starts where another scan of it last
    // was (synchronized scans), also one that a cancelled run gave up mid-table; and a parallel scan hands
    // out pages in any order. Either would give a row another record id in the next run.
    void ReadInTableOrder(const Connection& connection) const override {
        connection.Execute("SET synchronize_seqscans = off");
        connection.Execute("SET max_parallel_workers_per_gather = 0");
    }
};

class PlainDialect : public Dialect {
  public:
    DatabaseKind Kind() const override { return DatabaseKind::Other; }
    // SQLite's oldest limit, below SQL Server's 2,100 and every other common one.
    std::size_t MaxParameters() const override { return 999; }
};

} // namespace

const Dialect& Dialect::Of(const Connection& connection) {
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    static const PlainDialect plain;
    switch (connection.Kind()) {
    case DatabaseKind::Sqlite:
        return sqlite;
    case DatabaseKind::Postgres:
        return postgres;
    case DatabaseKind::Other:
        break;
    }
    return plain;
}

} // namespace qeltraq::odbc
