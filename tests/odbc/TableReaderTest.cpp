// The input table is read in pages of row ids on the SQLite3 driver: the same rows in the same order as the
// one SELECT, also across pages, around gaps and negative row ids, with the run writing on the same
// connection in between; tables that have no row id to page by are read with the one SELECT.

#include "odbc/TableReader.h"
#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

namespace qeltraq::test {
namespace {

struct Case {
    const char* Name;
    std::vector<std::string> Setup; // statements that make the table "T"
    bool Paged;
};

class TableReaderTest : public ::testing::TestWithParam<Case> {
  protected:
    TableReaderTest() { connection.Open(SqliteConnectionString(dir.File("read.sqlite"))); }

    // Every row the reader gives, each column as text; a row is written to another table after each one.
    std::vector<Row> ReadAll(std::size_t columns, bool& paged) {
        connection.Execute("CREATE TABLE \"Written\" (\"v\" TEXT)");
        odbc::TransactionGroup group(connection);
        odbc::PreparedStatement insert;
        EXPECT_NO_THROW(insert.Prepare(connection, "INSERT INTO \"Written\" VALUES (?)"));
        odbc::TableReader reader;
        EXPECT_NO_THROW(reader.Open(connection, "T", columns));
        paged = reader.Paged();
        std::vector<Row> rows;
        while (reader.Fetch()) {
            Row row;
            for (std::size_t c = 1; c <= columns; ++c) {
                std::string value;
                bool isNull = false;
                EXPECT_NO_THROW(odbc::GetText(reader.Get(), static_cast<SQLUSMALLINT>(c), value, isNull));
                row.push_back(isNull ? std::nullopt : std::optional<std::string>(value));
            }
            rows.push_back(row);
            const odbc::Parameter written[] = {{"x"}};
            EXPECT_NO_THROW(insert.Execute(written));
            if (group.RowAdded()) {
                EXPECT_NO_THROW(group.Commit());
            }
            if (rows.size() == 1) {
                // Rows that arrive after the start are not the rows the run counted. (A view takes none.)
                try {
                    connection.Execute("INSERT INTO \"T\" (\"a\") VALUES ('late')");
                } catch (const odbc::DatabaseError&) {
                }
            }
        }
        return rows;
    }

    TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

TEST_P(TableReaderTest, ReadsTheRowsOfTheOneSelectInItsOrder) {
    for (const std::string& sql : GetParam().Setup) {
        connection.Execute(sql);
    }
    const std::vector<Row> expected = QueryRows(connection, "SELECT * FROM \"T\"");
    ASSERT_FALSE(expected.empty());

    bool paged = false;
    std::vector<Row> rows = ReadAll(expected.front().size(), paged);

    EXPECT_EQ(paged, GetParam().Paged);
    if (paged) {
        EXPECT_EQ(rows, expected);
    } else {
        // The one SELECT may or may not see the late row, as before.
        ASSERT_GE(rows.size(), expected.size());
        rows.resize(expected.size());
        EXPECT_EQ(rows, expected);
    }
}

// PAGES full pages of rows and EXTRA more, as text.
std::string Rows(std::int64_t pages, std::int64_t extra) {
    return std::to_string(pages * odbc::TableReader::RowsPerPage + extra);
}

std::string Numbers(const std::string& table, const std::string& columns, std::int64_t count, int step,
                    int first) {
    return "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
           std::to_string(count) + ") INSERT INTO " + table + " " + columns + " SELECT " +
           std::to_string(first) + " + i * " + std::to_string(step) + ", 'v' || i FROM n";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableReaderTest,
    ::testing::Values(
        Case{"PagesOfAPlainTable",
             {"CREATE TABLE \"T\" (\"a\" TEXT, \"b\" INTEGER)",
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + Rows(2, 500) +
                  ") INSERT INTO \"T\" SELECT 'row ' || i, i FROM n",
              "DELETE FROM \"T\" WHERE \"b\" % 3 = 0"},
             true},
        Case{"GapsAndNegativeRowIds",
             {"CREATE TABLE \"T\" (\"id\" INTEGER PRIMARY KEY, \"a\" TEXT)",
              Numbers("\"T\"", "(\"id\", \"a\")", odbc::TableReader::RowsPerPage + 500, 977, -700000)},
             true},
        Case{"ColumnsNamedLikeRowIds",
             {"CREATE TABLE \"T\" (\"rowid\" TEXT, \"_ROWID_\" TEXT, \"a\" TEXT)",
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + Rows(1, 200) +
                  ") INSERT INTO \"T\" SELECT 'r' || (100000 - i), 'u' || i, 'a' || i FROM n"},
             true},
        Case{"EveryRowIdNameTaken",
             {"CREATE TABLE \"T\" (\"rowid\" TEXT, \"_rowid_\" TEXT, \"oid\" TEXT, \"a\" TEXT)",
              "INSERT INTO \"T\" VALUES ('1', '2', '3', '4'), ('5', '6', '7', '8')"},
             false},
        Case{"View",
             {"CREATE TABLE \"Base\" (\"a\" TEXT, \"b\" INTEGER)",
              "INSERT INTO \"Base\" VALUES ('x', 1), ('y', 2)",
              "CREATE VIEW \"T\" AS SELECT \"a\", \"b\" * 2 AS \"c\" FROM \"Base\""},
             false},
        Case{"WithoutRowIds",
             {"CREATE TABLE \"T\" (\"a\" TEXT PRIMARY KEY, \"b\" INTEGER) WITHOUT ROWID",
              "INSERT INTO \"T\" VALUES ('k2', 2), ('k1', 1)"},
             false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Where the rows are read: on a second connection only where the database lets a reader and a writer go on
// side by side (WAL), and only for a table that a second connection sees the same; the rows are the same.
struct PlaceCase {
    const char* Name;
    bool InMemory;
    const char* Options;
    const char* Create;
    bool Paged;
    bool OwnConnection;
};

class ReadingConnectionTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ReadingConnectionTest, ReadsOnASecondConnectionOnlyWhereItSeesTheSameRows) {
    const PlaceCase& c = GetParam();
    TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection(environment);
    const std::string conn = c.InMemory ? std::string("Driver=SQLite3;Database=:memory:")
                                        : SqliteConnectionString(dir.File("place.sqlite")) + c.Options;
    ASSERT_NO_THROW(connection.Open(conn));
    connection.Execute(std::string(c.Create) + " \"T\" (\"a\" TEXT, \"b\" INTEGER)");
    connection.Execute("INSERT INTO \"T\" VALUES ('x', 1), ('y', 2), ('z', 3)");
    const std::vector<Row> expected = QueryRows(connection, "SELECT * FROM \"T\"");
    // As in a run: the job's connection holds its writes in groups.
    odbc::TransactionGroup group(connection);

    odbc::TableReader reader;
    ASSERT_NO_THROW(reader.Open(connection, "T", 2));
    EXPECT_EQ(reader.Paged(), c.Paged);
    EXPECT_EQ(reader.OwnConnection(), c.OwnConnection);
    std::vector<Row> rows;
    while (reader.Fetch()) {
        Row row;
        for (SQLUSMALLINT column = 1; column <= 2; ++column) {
            std::string value;
            bool isNull = false;
            ASSERT_NO_THROW(odbc::GetText(reader.Get(), column, value, isNull));
            row.push_back(value);
        }
        rows.push_back(row);
    }
    EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReadingConnectionTest,
    ::testing::Values(PlaceCase{"RollbackJournal", false, "", "CREATE TABLE", true, false},
                      PlaceCase{"Wal", false, ";JournalMode=WAL", "CREATE TABLE", true, true},
                      PlaceCase{"WalTemporaryTable", false, ";JournalMode=WAL", "CREATE TEMP TABLE", false,
                                false},
                      PlaceCase{"InMemory", true, "", "CREATE TABLE", true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qeltraq::test
