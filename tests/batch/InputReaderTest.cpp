// The input table is read in pages of row ids on the SQLite3 driver: the same rows in the same order as the
// one SELECT, also across pages, around gaps and negative row ids, with the run writing on the same
// connection in between; tables that have no row id to page by are read with the one SELECT.

#include "job/InputReader.h"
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

class InputReaderTest : public ::testing::TestWithParam<Case> {
  protected:
    InputReaderTest() {
        odbc::Diagnostic diag;
        if (!connection.Open(SqliteConnectionString(dir.File("read.sqlite")), diag)) {
            throw std::runtime_error(diag.Message);
        }
    }

    // Every row the reader gives, each column as text; a row is written to another table after each one.
    std::vector<Row> ReadAll(std::size_t columns, bool& paged) {
        connection.Execute("CREATE TABLE \"Written\" (\"v\" TEXT)");
        odbc::Diagnostic diag;
        odbc::TransactionGroup group(connection);
        odbc::PreparedStatement insert;
        EXPECT_TRUE(insert.Prepare(connection, "INSERT INTO \"Written\" VALUES (?)", diag)) << diag.Message;
        InputReader reader;
        EXPECT_EQ(reader.Open(connection, "T", columns, diag), InputReader::Opened::Yes) << diag.Message;
        paged = reader.Paged();
        std::vector<Row> rows;
        while (reader.Fetch(diag)) {
            Row row;
            for (std::size_t c = 1; c <= columns; ++c) {
                std::string value;
                bool isNull = false;
                EXPECT_TRUE(odbc::GetText(reader.Get(), static_cast<SQLUSMALLINT>(c), value, isNull, diag));
                row.push_back(isNull ? std::nullopt : std::optional<std::string>(value));
            }
            rows.push_back(row);
            const odbc::Parameter written[] = {{"x"}};
            EXPECT_TRUE(insert.Execute(written, diag)) << diag.Message;
            if (group.RowAdded()) {
                EXPECT_TRUE(group.Commit(diag)) << diag.Message;
            }
            if (rows.size() == 1) {
                // Rows that arrive after the start are not the rows the run counted. (A view takes none.)
                try {
                    connection.Execute("INSERT INTO \"T\" (\"a\") VALUES ('late')");
                } catch (const odbc::DatabaseError&) {
                }
            }
        }
        EXPECT_TRUE(diag.State.empty()) << diag.State << " " << diag.Message;
        return rows;
    }

    TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

TEST_P(InputReaderTest, ReadsTheRowsOfTheOneSelectInItsOrder) {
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
    return std::to_string(pages * InputReader::RowsPerPage + extra);
}

std::string Numbers(const std::string& table, const std::string& columns, std::int64_t count, int step,
                    int first) {
    return "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
           std::to_string(count) + ") INSERT INTO " + table + " " + columns + " SELECT " +
           std::to_string(first) + " + i * " + std::to_string(step) + ", 'v' || i FROM n";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, InputReaderTest,
    ::testing::Values(
        Case{"PagesOfAPlainTable",
             {"CREATE TABLE \"T\" (\"a\" TEXT, \"b\" INTEGER)",
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + Rows(2, 500) +
                  ") INSERT INTO \"T\" SELECT 'row ' || i, i FROM n",
              "DELETE FROM \"T\" WHERE \"b\" % 3 = 0"},
             true},
        Case{"GapsAndNegativeRowIds",
             {"CREATE TABLE \"T\" (\"id\" INTEGER PRIMARY KEY, \"a\" TEXT)",
              Numbers("\"T\"", "(\"id\", \"a\")", InputReader::RowsPerPage + 500, 977, -700000)},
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

} // namespace
} // namespace qeltraq::test
