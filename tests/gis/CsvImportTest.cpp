// ImportCsv into SQLite and PostgreSQL: text columns named from the header, values byte for byte, commit
// groups, and files refused whole (a ragged row, an unclosed quote, a bad header, an existing table).

#include "gis/CsvImport.h"
#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace qeltraq::gis {
namespace {

using test::QueryRows;
using test::Row;
using ::testing::HasSubstr;

class CsvImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        odbc::Diagnostic diag;
        ASSERT_NO_THROW(connection.Open(test::SqliteConnectionString(dir.File("db.sqlite"))));
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::vector<std::string> Tables() { return odbc::ListTables(connection); }

    test::TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

TEST_F(CsvImportTest, HeaderNamesBecomeTextColumnsAndValuesStayByteForByte) {
    const std::string path =
        Write("addresses.csv", "\xEF\xBB\xBF\"House \"\"No\"\"\";\"Street; Name\";Boro\r\n"
                               "12;\"MAIN\r\nST\";1\r\n"
                               "14;\"O'DELL \"\"PL\"\"\";\r\n");
    const CsvImportResult result = ImportCsv(path, connection, "addresses", false);
    ASSERT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(result.Rows, 2u);
    EXPECT_EQ(result.Separator, ';');
    EXPECT_EQ(result.Columns, (std::vector<std::string>{"House \"No\"", "Street; Name", "Boro"}));
    const std::vector<Row> rows =
        QueryRows(connection, "SELECT \"House \"\"No\"\"\", \"Street; Name\", \"Boro\", typeof(\"Boro\") "
                              "FROM \"addresses\" ORDER BY rowid");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{"12", "MAIN\r\nST", "1", "text"}));
    EXPECT_EQ(rows[1], (Row{"14", "O'DELL \"PL\"", "", "text"}));
}

TEST_F(CsvImportTest, ARaggedRowIsRefusedWithItsLineAndNoTableIsMade) {
    const std::string path = Write("ragged.csv", "a,b,c\n1,2,3\n4,\"five\nlines\",6\n7,8\n9,10,11\n");
    const CsvImportResult result = ImportCsv(path, connection, "ragged", false);
    EXPECT_FALSE(result.Ok);
    EXPECT_THAT(result.Message, HasSubstr("line 5 has 2 fields where the header line has 3"));
    EXPECT_THAT(Tables(), ::testing::Not(::testing::Contains("ragged")));
}

TEST_F(CsvImportTest, ALongerRowIsRaggedToo) {
    const CsvImportResult result = ImportCsv(Write("long.csv", "a;b\n1;2;3\n"), connection, "long", false);
    EXPECT_FALSE(result.Ok);
    EXPECT_THAT(result.Message, HasSubstr("line 2 has 3 fields where the header line has 2 (separator ';')"));
}

TEST_F(CsvImportTest, BadHeadersAndUnclosedQuotesAreRefused) {
    EXPECT_THAT(ImportCsv(Write("e.csv", ""), connection, "e", false).Message, HasSubstr("no header line"));
    EXPECT_THAT(ImportCsv(Write("n.csv", "a,,c\n1,2,3\n"), connection, "n", false).Message,
                HasSubstr("column 2 of the header line has no name"));
    EXPECT_THAT(ImportCsv(Write("d.csv", "a,b,a\n1,2,3\n"), connection, "d", false).Message,
                HasSubstr("names the column \"a\" twice"));
    EXPECT_THAT(ImportCsv(Write("q.csv", "a,b\n1,\"2\n"), connection, "q", false).Message,
                HasSubstr("line 2: a quoted field is not closed"));
    EXPECT_TRUE(Tables().empty());
}

TEST_F(CsvImportTest, AnExistingTableIsReplacedOnlyWhenAsked) {
    const std::string first = Write("t.csv", "a\n1\n2\n");
    ASSERT_TRUE(ImportCsv(first, connection, "t", false).Ok);
    const std::string second = Write("t2.csv", "b,c\n3,4\n");
    const CsvImportResult refused = ImportCsv(second, connection, "t", false);
    EXPECT_FALSE(refused.Ok);
    EXPECT_THAT(refused.Message, HasSubstr("the table t already exists; use --replace"));
    EXPECT_EQ(QueryRows(connection, "SELECT COUNT(*) FROM t").at(0).at(0), "2");
    ASSERT_TRUE(ImportCsv(second, connection, "t", true).Ok);
    EXPECT_EQ(QueryRows(connection, "SELECT b, c FROM t"), (std::vector<Row>{{"3", "4"}}));
}

TEST_F(CsvImportTest, RowsAreCommittedInGroupsAndProgressCanCancel) {
    std::string bytes = "n,text\n";
    for (int i = 1; i <= 2500; ++i) {
        bytes += std::to_string(i) + ",\"row " + std::to_string(i) + "\"\n";
    }
    const std::string path = Write("many.csv", bytes);
    std::vector<std::uint64_t> steps;
    const CsvImportResult result = ImportCsv(path, connection, "many", false, [&](std::uint64_t rows) {
        steps.push_back(rows);
        return true;
    });
    ASSERT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(steps, (std::vector<std::uint64_t>{1000, 2000, 2500}));
    EXPECT_EQ(QueryRows(connection, "SELECT COUNT(*), MAX(CAST(n AS INTEGER)) FROM many"),
              (std::vector<Row>{{"2500", "2500"}}));

    const CsvImportResult cancelled =
        ImportCsv(path, connection, "cancelled", false, [](std::uint64_t rows) { return rows < 2000; });
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_EQ(cancelled.Message, "The import was cancelled.");
    EXPECT_THAT(Tables(), ::testing::Not(::testing::Contains("cancelled")));
}

TEST_F(CsvImportTest, ARowTheDatabaseRefusesAfterACommittedGroupDropsTheTable) {
    std::string bytes = "n\n";
    for (int i = 1; i <= 1600; ++i) {
        bytes += std::to_string(i) + "\n";
    }
    const std::string path = Write("refused.csv", bytes);
    // After the first group is committed, a second connection makes the database refuse row 1502.
    odbc::Connection other(environment);
    odbc::Diagnostic diag;
    ASSERT_NO_THROW(other.Open(test::SqliteConnectionString(dir.File("db.sqlite"))));
    const CsvImportResult result = ImportCsv(path, connection, "refused", false, [&](std::uint64_t rows) {
        if (rows == 1000) {
            other.Execute("CREATE TRIGGER refuse BEFORE INSERT ON refused WHEN NEW.n = '1502' "
                          "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
        }
        return true;
    });
    EXPECT_FALSE(result.Ok);
    EXPECT_THAT(result.Message, HasSubstr("the addition of the record of line 1503"));
    EXPECT_THAT(result.Message, HasSubstr("row refused"));
    EXPECT_THAT(Tables(), ::testing::Not(::testing::Contains("refused")));
}

TEST(CsvImportNames, TableAndDatabaseBesideTheFile) {
    EXPECT_EQ(TableNameFor("/data/addresses.csv"), "addresses");
    EXPECT_EQ(TableNameFor("my file.v2.csv"), "my file.v2");
    EXPECT_EQ(SqliteDatabaseBeside("/data/addresses.csv"), "/data/addresses.sqlite");
    EXPECT_EQ(SqliteConnectionString("/data/a.sqlite"),
              "Driver=SQLite3;Database=/data/a.sqlite;JournalMode=WAL;SyncPragma=NORMAL");
    EXPECT_EQ(SqliteConnectionString("/data/a;b}.sqlite"),
              "Driver=SQLite3;Database={/data/a;b}}.sqlite};JournalMode=WAL;SyncPragma=NORMAL");
}

TEST(CsvImportPostgres, LoadsIntoTextColumnsOfTheServer) {
    const std::optional<std::string> conn = test::PostgresConnectionString();
    ASSERT_TRUE(conn) << "no PostgreSQL test server";
    odbc::Environment environment;
    odbc::Connection connection(environment);
    odbc::Diagnostic diag;
    ASSERT_NO_THROW(connection.Open(*conn));
    test::TempDir dir;
    const std::string path = dir.File("pg.csv");
    std::ofstream(path, std::ios::binary) << "Id\t\"Street \"\"Name\"\"\"\n1\t\"MAIN\nST\"\n2\tO'DELL\n";
    const std::string table = test::UniqueName("CsvImport");
    const CsvImportResult result = ImportCsv(path, connection, table, false);
    ASSERT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(
        QueryRows(connection, "SELECT \"Id\", \"Street \"\"Name\"\"\", pg_typeof(\"Id\")::text FROM \"" +
                                  table + "\" ORDER BY \"Id\""),
        (std::vector<Row>{{"1", "MAIN\nST", "text"}, {"2", "O'DELL", "text"}}));
    connection.Execute("DROP TABLE \"" + table + "\"");

    // Several commit groups, several rows per statement, values of growing length.
    std::string bytes = "n;text\n";
    std::string longest;
    for (int i = 1; i <= 2345; ++i) {
        longest = std::string(static_cast<std::size_t>(i % 300), 'x') + std::to_string(i);
        bytes += std::to_string(i) + ";\"" + longest + "\"\n";
    }
    const std::string many = dir.File("many.csv");
    std::ofstream(many, std::ios::binary) << bytes;
    const CsvImportResult loaded = ImportCsv(many, connection, table, false);
    ASSERT_TRUE(loaded.Ok) << loaded.Message;
    EXPECT_EQ(loaded.Rows, 2345u);
    EXPECT_EQ(QueryRows(connection,
                        "SELECT COUNT(*), SUM(LENGTH(\"text\")), MAX(\"n\"::integer) FROM \"" + table + "\""),
              (std::vector<Row>{{"2345", std::to_string([] {
                                     std::size_t total = 0;
                                     for (int i = 1; i <= 2345; ++i) {
                                         total +=
                                             static_cast<std::size_t>(i % 300) + std::to_string(i).size();
                                     }
                                     return total;
                                 }()),
                                 "2345"}}));
    EXPECT_EQ(QueryRows(connection, "SELECT \"text\" FROM \"" + table + "\" WHERE \"n\" = '2345'"),
              (std::vector<Row>{{longest}}));
    connection.Execute("DROP TABLE \"" + table + "\"");
}

} // namespace
} // namespace qeltraq::gis
