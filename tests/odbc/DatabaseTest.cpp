// The database layer against the real drivers: SQLite3 on a temporary file and the private PostgreSQL
// server of the test run.
#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace qeltraq::odbc {
namespace {

// What one driver is expected to report, so the same tests can be checked against either database.
struct Backend {
    std::string Name;
    bool IsPostgres = false;
    // A piece of the driver's own message for a table that does not exist.
    std::string MissingTableText;
    // What the driver reports for the columns of TableDefinition, in its order.
    std::vector<ColumnInfo> Columns;
};

// gtest calls this to print a parameter, so failures name the driver and not its raw bytes.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.Name;
}

// Column definitions of the test table; the last name needs quoting itself.
const std::string TableDefinition = "(\"Id\" INTEGER, \"Big\" BIGINT, \"Amount\" NUMERIC(12,3), "
                                    "\"Ratio\" DOUBLE PRECISION, \"Small\" REAL, \"Day\" DATE, "
                                    "\"Label\" VARCHAR(20000), \"Note\" TEXT, \"Odd \"\"Col\"\"\" CHAR(4))";

// The parameter types that the program announces for those columns.
constexpr std::array<SQLSMALLINT, 9> ParameterTypes{SQL_INTEGER, SQL_BIGINT,  SQL_NUMERIC,
                                                    SQL_DOUBLE,  SQL_REAL,    SQL_TYPE_DATE,
                                                    SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR};

// What the SQLite3 driver reports for TableDefinition. For example, NUMERIC(12,3) comes back as
// SQL_DOUBLE with size 3, where PostgreSQL reports SQL_NUMERIC with size 12.
const Backend Sqlite{"SQLite3",
                     false,
                     "no such table",
                     {{"Id", SQL_INTEGER, "INTEGER", 9, std::nullopt},
                      {"Big", SQL_BIGINT, "BIGINT", 19, std::nullopt},
                      {"Amount", SQL_DOUBLE, "NUMERIC(12,3)", 3, std::nullopt},
                      {"Ratio", SQL_DOUBLE, "DOUBLE PRECISION", 53, std::nullopt},
                      {"Small", SQL_DOUBLE, "REAL", 53, std::nullopt},
                      {"Day", SQL_TYPE_DATE, "DATE", 0, std::nullopt},
                      {"Label", SQL_LONGVARCHAR, "VARCHAR(20000)", 20000, std::nullopt},
                      {"Note", SQL_LONGVARCHAR, "TEXT", 0, std::nullopt},
                      {"Odd \"Col\"", SQL_VARCHAR, "CHAR(4)", 4, std::nullopt}}};

// What the PostgreSQL driver reports: the server's own type names such as "int4" and "bpchar", and
// sizes such as 8190 for TEXT.
const Backend Postgres{"PostgreSQL",
                       true,
                       "does not exist",
                       {{"Id", SQL_INTEGER, "int4", 10, std::nullopt},
                        {"Big", SQL_BIGINT, "int8", 19, std::nullopt},
                        {"Amount", SQL_NUMERIC, "numeric", 12, std::nullopt},
                        {"Ratio", SQL_FLOAT, "float8", 17, std::nullopt},
                        {"Small", SQL_REAL, "float4", 9, std::nullopt},
                        {"Day", SQL_TYPE_DATE, "date", 10, std::nullopt},
                        {"Label", SQL_LONGVARCHAR, "varchar", 20000, std::nullopt},
                        {"Note", SQL_LONGVARCHAR, "text", 8190, std::nullopt},
                        {"Odd \"Col\"", SQL_CHAR, "bpchar", 4, std::nullopt}}};

// Only the name, type code, type name and size take part in the comparison; ColumnInfo's fifth
// member is left out.
auto Fields(const ColumnInfo& c) {
    return std::tie(c.Name, c.DataType, c.TypeName, c.ColumnSize);
}

// Turns the columns into tuples, which gtest can compare and print without an equality operator on
// ColumnInfo.
std::vector<std::tuple<std::string, SQLSMALLINT, std::string, SQLINTEGER>>
Described(const std::vector<ColumnInfo>& columns) {
    std::vector<std::tuple<std::string, SQLSMALLINT, std::string, SQLINTEGER>> described;
    for (const ColumnInfo& column : columns) {
        described.emplace_back(Fields(column));
    }
    return described;
}

class DatabaseTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        // The SQLite file is always available in the temp dir; the PostgreSQL string exists only
        // while the server runs.
        const std::optional<std::string> conn =
            GetParam().IsPostgres ? test::PostgresConnectionString()
                                  : std::optional(test::SqliteConnectionString(dir_.File("test.db")));
        ASSERT_TRUE(conn) << "PostgreSQL is not configured: run the test through ctest, whose fixture "
                             "`postgres` starts the server, or set QELTRAQ_PG_CONNECTION";
        connectionString_ = *conn;
        ASSERT_NO_THROW(connection_.Open(connectionString_));
        // Embedded double quotes in the name check that QuoteIdentifier doubles them.
        table_ = test::UniqueName("My \"Odd\" Table");
    }

    // Drops the table after each test; a DatabaseError is ignored because a test may already have
    // dropped it, or never created it.
    void TearDown() override {
        if (connection_.IsOpen()) {
            try {
                connection_.Execute("DROP TABLE " + QuoteIdentifier(table_));
            } catch (const DatabaseError&) {
                // The test dropped it itself, or never created it.
            }
        }
    }

    void CreateTable(const std::string& definition) {
        connection_.Execute("CREATE TABLE " + QuoteIdentifier(table_) + " " + definition);
    }

    // Reads the first cell of the first row; value() throws if COUNT(*) came back as NULL.
    std::string CountRows(const Connection& connection) const {
        return test::QueryRows(connection, "SELECT COUNT(*) FROM " + QuoteIdentifier(table_))
            .at(0)
            .at(0)
            .value();
    }

    // Requires exactly one match, so a table listed twice also fails.
    bool Contains(const std::vector<std::string>& tables, const std::string& name) const {
        return std::count(tables.begin(), tables.end(), name) == 1;
    }

    test::TempDir dir_;
    Environment environment_;
    Connection connection_{environment_};
    std::string connectionString_;
    std::string table_;
};

TEST_P(DatabaseTest, QuotedTableIsCreatedListedDescribedAndDropped) {
    CreateTable(TableDefinition);
    EXPECT_TRUE(Contains(ListTables(connection_), table_));

    std::vector<ColumnInfo> columns;
    ASSERT_NO_THROW(columns = ListColumns(connection_, table_));
    EXPECT_EQ(Described(columns), Described(GetParam().Columns));

    // Dropped here so the listing can be checked again; TearDown's later drop then fails and is
    // ignored.
    connection_.Execute("DROP TABLE " + QuoteIdentifier(table_));
    EXPECT_FALSE(Contains(ListTables(connection_), table_));
}

TEST_P(DatabaseTest, ColumnsOfANameWithPatternCharactersExcludeLookalikeTables) {
    // To the catalogue query '_' matches any character, so "a_b" also matches "axb".
    const std::string suffix = test::UniqueName("");
    const std::string wanted = "a_b" + suffix;
    const std::string lookalike = "axb" + suffix;
    connection_.Execute("CREATE TABLE " + QuoteIdentifier(wanted) + " (\"Mine\" INTEGER)");
    connection_.Execute("CREATE TABLE " + QuoteIdentifier(lookalike) + " (\"Other\" INTEGER)");

    // Columns are read before the drops, while the lookalike table still exists and could leak
    // into the result.
    const std::vector<ColumnInfo> columns = ListColumns(connection_, wanted);
    connection_.Execute("DROP TABLE " + QuoteIdentifier(wanted));
    connection_.Execute("DROP TABLE " + QuoteIdentifier(lookalike));

    // One column, "Mine", shows that the '_' in the name was matched only as itself.
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].Name, "Mine");
}

TEST_P(DatabaseTest, BoundParametersStoreNumbersTextsAndNulls) {
    CreateTable(TableDefinition);
    PreparedStatement insert;
    ASSERT_NO_THROW(insert.Prepare(connection_, "INSERT INTO " + QuoteIdentifier(table_) +
                                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));

    // Quotes and statement-like text must arrive as data; the long text crosses every read buffer.
    std::string label(10000, 'x');
    // The 28-character statement-like text replaces the first 30 'x', so the label ends up 9998
    // characters long.
    label.replace(0, 30, "'); DROP TABLE \"t\"; -- \"q\" '");
    // "2024-02-29" is a leap day, which a date conversion must accept.
    const std::array<std::string, 9> values{
        "42", "9000000000", "1234.5", "2.5", "0.25", "2024-02-29", label, "O'Brien said \"hi\"", "abcd"};
    std::array<Parameter, 9> row;
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i] = Parameter{values[i], false, ParameterTypes[i]};
    }
    ASSERT_NO_THROW(insert.Execute(row));

    std::array<Parameter, 9> nulls;
    for (std::size_t i = 0; i < nulls.size(); ++i) {
        // Every column is bound as NULL, each with the same announced type as in the filled row.
        nulls[i] = Parameter{{}, true, ParameterTypes[i]};
    }
    ASSERT_NO_THROW(insert.Execute(nulls));

    const std::string select = "SELECT * FROM " + QuoteIdentifier(table_) + " WHERE \"Id\" ";
    // Id 42 selects the filled row; the all-NULL row is read separately below.
    const std::vector<test::Row> stored = test::QueryRows(connection_, select + "= 42");
    ASSERT_EQ(stored.size(), 1u);
    const test::Row& got = stored[0];
    ASSERT_EQ(got.size(), values.size());
    ASSERT_TRUE(std::all_of(got.begin(), got.end(), [](const auto& value) { return value.has_value(); }));
    EXPECT_EQ(*got[0], "42");
    EXPECT_EQ(*got[1], "9000000000");
    // The decimal values are compared as numbers because drivers may format them differently, for
    // example with trailing zeros.
    EXPECT_DOUBLE_EQ(std::stod(*got[2]), 1234.5);
    EXPECT_DOUBLE_EQ(std::stod(*got[3]), 2.5);
    EXPECT_DOUBLE_EQ(std::stod(*got[4]), 0.25);
    EXPECT_EQ(*got[5], "2024-02-29");
    EXPECT_EQ(got[6]->size(), label.size());
    // EXPECT_TRUE is used so that a failure does not print both 9998-character texts.
    EXPECT_TRUE(*got[6] == label) << "the long text came back changed";
    EXPECT_EQ(*got[7], "O'Brien said \"hi\"");
    EXPECT_EQ(*got[8], "abcd");

    // The NULL row is the only one whose Id is NULL.
    const std::vector<test::Row> empty = test::QueryRows(connection_, select + "IS NULL");
    ASSERT_EQ(empty.size(), 1u);
    for (std::size_t i = 0; i < empty[0].size(); ++i) {
        EXPECT_FALSE(empty[0][i].has_value()) << "column " << i;
    }
}

TEST_P(DatabaseTest, FailingDropThrowsTheDriversText) {
    const std::string missing = test::UniqueName("Missing \"Table\"");
    try {
        connection_.Execute("DROP TABLE " + QuoteIdentifier(missing));
        FAIL() << "dropping a missing table succeeded";
    } catch (const DatabaseError& error) {
        const std::string text = error.what();
        // The message must hold the driver's own words but no "SQLState" prefix added around them.
        EXPECT_NE(text.find(GetParam().MissingTableText), std::string::npos) << text;
        EXPECT_EQ(text.find("SQLState"), std::string::npos) << text;
    }
}

TEST_P(DatabaseTest, FailingInsertGivesStateAndStatementStaysUsable) {
    CreateTable("(\"Id\" INTEGER NOT NULL, \"Name\" VARCHAR(20))");
    PreparedStatement insert;
    ASSERT_NO_THROW(insert.Prepare(connection_, "INSERT INTO " + QuoteIdentifier(table_) + " VALUES (?, ?)"));

    // A NULL for the NOT NULL Id must make the driver reject the row.
    const std::array<Parameter, 2> bad{Parameter{{}, true, SQL_INTEGER}, Parameter{"x"}};
    try {
        insert.Execute(bad);
        ADD_FAILURE() << "a NULL in a NOT NULL column was taken";
    } catch (const DatabaseError& error) {
        // An ODBC SQLSTATE is always five characters.
        EXPECT_EQ(error.State().size(), 5u) << error.State();
        EXPECT_FALSE(error.First().Message.empty());
        EXPECT_FALSE(error.Records().empty());
    }

    const std::array<Parameter, 2> good{Parameter{"7", false, SQL_INTEGER}, Parameter{"y"}};
    // The same prepared statement must still work after a failed execution, leaving exactly one
    // row.
    EXPECT_NO_THROW(insert.Execute(good));
    EXPECT_EQ(CountRows(connection_), "1");
}

TEST_P(DatabaseTest, ManualCommitKeepsAndRollbackDiscards) {
    CreateTable("(\"Id\" INTEGER)");
    PreparedStatement insert;
    ASSERT_NO_THROW(insert.Prepare(connection_, "INSERT INTO " + QuoteIdentifier(table_) + " VALUES (?)"));
    const std::array<Parameter, 1> row{Parameter{"1", false, SQL_INTEGER}};

    // With autocommit off, the insert stays in an open transaction until the rollback discards it.
    ASSERT_NO_THROW(connection_.SetAutoCommit(false));
    ASSERT_NO_THROW(insert.Execute(row));
    ASSERT_NO_THROW(connection_.Rollback());
    EXPECT_EQ(CountRows(connection_), "0");

    ASSERT_NO_THROW(insert.Execute(row));
    ASSERT_NO_THROW(connection_.Commit());
    // The statement is released before autocommit is turned back on.
    insert = PreparedStatement{};
    ASSERT_NO_THROW(connection_.SetAutoCommit(true));

    // A second connection sees only committed data, so one row here shows the commit reached the
    // database.
    Connection other(environment_);
    ASSERT_NO_THROW(other.Open(connectionString_));
    EXPECT_EQ(CountRows(other), "1");
}

TEST_P(DatabaseTest, ClosingDiscardsWorkNotCommitted) {
    CreateTable("(\"Id\" INTEGER)");
    ASSERT_NO_THROW(connection_.SetAutoCommit(false));
    connection_.Execute("INSERT INTO " + QuoteIdentifier(table_) + " VALUES (1)");
    // Closes with the insert neither committed nor rolled back.
    connection_.Close();
    EXPECT_FALSE(connection_.IsOpen());

    ASSERT_NO_THROW(connection_.Open(connectionString_));
    // After reopening, zero rows shows that closing discarded the uncommitted insert.
    EXPECT_EQ(CountRows(connection_), "0");
}

// The driver's Name becomes each test's name suffix.
INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseTest, ::testing::Values(Sqlite, Postgres),
                         [](const ::testing::TestParamInfo<Backend>& info) { return info.param.Name; });

struct FailedOpenCase {
    std::string Label;
    std::string Connection;
    std::string State;
};

void PrintTo(const FailedOpenCase& c, std::ostream* out) {
    *out << c.Label;
}

class FailedOpenTest : public ::testing::TestWithParam<FailedOpenCase> {};

// Each case names the ODBC state the driver manager must report when a connection cannot be
// opened.
TEST_P(FailedOpenTest, ReportsTheDriverManagersState) {
    Environment environment;
    Connection connection(environment);
    try {
        connection.Open(GetParam().Connection);
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.State(), GetParam().State);
        EXPECT_FALSE(error.First().Message.empty());
    }
    // A failed Open must leave the connection closed.
    EXPECT_FALSE(connection.IsOpen());
}

// A text without '=' is a data source name.
INSTANTIATE_TEST_SUITE_P(
    Connections, FailedOpenTest,
    ::testing::Values(FailedOpenCase{"unknown_driver", "Driver=NoSuchDriver;Database=x", "01000"},
                      FailedOpenCase{"unknown_data_source", "NoSuchDataSource", "IM002"}));

} // namespace
} // namespace qeltraq::odbc
