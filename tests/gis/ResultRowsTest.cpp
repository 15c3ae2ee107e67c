// A finished job's table read back (the results picture, export) in pages: a table larger than one page is
// read whole, every row once, in the order it was written, on the embedded database and on the server.

#include "gis/ResultRows.h"
#include "odbc/Odbc.h"
#include "odbc/TableReader.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

#include <set>

namespace qeltraq::test {
namespace {

enum class Database { Sqlite, Postgres };

class ResultRowsTest : public ::testing::TestWithParam<Database> {
  protected:
    ResultRowsTest() {
        if (GetParam() == Database::Sqlite) {
            connection.Open(SqliteConnectionString(dir.File("out.sqlite")));
        } else {
            const auto conn = PostgresConnectionString();
            if (!conn) {
                throw std::runtime_error("the PostgreSQL test server is not running");
            }
            connection.Open(*conn);
        }
    }
    ~ResultRowsTest() override {
        try {
            connection.Execute("DROP TABLE " + odbc::QuoteIdentifier(table));
        } catch (const odbc::DatabaseError&) {
        }
    }

    TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
    std::string table = UniqueName("Read Back");
};

TEST_P(ResultRowsTest, ATableOfMoreThanOnePageIsReadWholeEveryRowOnce) {
    const long long rows = odbc::TableReader::RowsPerPage * 2 + 777;
    connection.Execute("CREATE TABLE " + odbc::QuoteIdentifier(table) +
                       " (\"RecordId\" INTEGER, \"v\" VARCHAR(20))");
    // Written in an order that is not the record ids' (as a re-run appends the rows that now pass).
    connection.Execute("INSERT INTO " + odbc::QuoteIdentifier(table) + " SELECT (n * 7919) % " +
                       std::to_string(rows) + " + 1, 'row ' || n FROM (" +
                       (GetParam() == Database::Sqlite
                            ? "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < " +
                                  std::to_string(rows - 1) + ") SELECT n FROM s"
                            : "SELECT generate_series(0, " + std::to_string(rows - 1) + ") AS n") +
                       ") AS numbers");

    std::string error;
    const std::unique_ptr<gis::RowSource> source = gis::OpenTableRows(connection, table, error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Columns(), (std::vector<std::string>{"RecordId", "v"}));
    std::set<std::string> ids;
    std::vector<gis::Value> row;
    long long read = 0;
    while (source->Next(row)) {
        ASSERT_EQ(row.size(), 2u);
        ASSERT_TRUE(row[0] && row[1]);
        // In the order written: the n-th row read is the n-th row inserted.
        EXPECT_EQ(*row[1], "row " + std::to_string(read)) << "at row " << read;
        ids.insert(*row[0]);
        ++read;
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_EQ(source->Error(), "");
    EXPECT_EQ(read, rows);
    EXPECT_EQ(static_cast<long long>(ids.size()), rows);
}

INSTANTIATE_TEST_SUITE_P(Databases, ResultRowsTest, ::testing::Values(Database::Sqlite, Database::Postgres),
                         [](const auto& info) {
                             return info.param == Database::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
} // namespace qeltraq::test
