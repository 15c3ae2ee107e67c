// On PostgreSQL the rows of a table are read with COPY where it can stand in for psqlODBC: the values are the
// very values that the driver's reads give (every kind, every escape of COPY's text, NULLs), in the very
// order, and tables the copy cannot read the same way (temporary, columns of types psqlODBC rewrites) are
// read through the driver.

#include "odbc/Odbc.h"
#include "odbc/TableReader.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qeltraq::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class PostgresCopyReadTest : public ::testing::Test {
  protected:
    PostgresCopyReadTest() {
        const std::optional<std::string> conn = PostgresConnectionString();
        if (!conn) {
            throw std::runtime_error("the PostgreSQL test server is not running");
        }
        connection.Open(*conn);
    }
    ~PostgresCopyReadTest() override {
        unsetenv("QELTRAQ_NO_COPY_READ");
        for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
            try {
                connection.Execute("DROP " + *it);
            } catch (const odbc::DatabaseError&) {
            }
        }
    }

    // The SQL types the driver reports for the columns of TABLE.
    std::vector<std::int32_t> TypesOf(const std::string& table) {
        std::vector<std::int32_t> types;
        for (const odbc::ColumnInfo& column : odbc::ListColumns(connection, table)) {
            types.push_back(column.DataType);
        }
        return types;
    }

    // Every row of TABLE as the run reads it, by the SQL types of its columns; COPYING tells whether the
    // rows came through COPY.
    Rows ReadAll(const std::string& table, const std::vector<std::int32_t>& types, bool& copying) {
        odbc::TableReader reader;
        reader.Open(connection, table, types.size());
        Rows rows;
        std::vector<std::string> row;
        while (reader.FetchRow(types, row)) {
            rows.push_back(row);
        }
        copying = reader.Copying();
        return rows;
    }

    // The rows read with COPY where it can, then through the driver alone.
    void ReadBothWays(const std::string& table, const std::vector<std::int32_t>& types, Rows& copied,
                      Rows& driven, bool& copying) {
        copied = ReadAll(table, types, copying);
        setenv("QELTRAQ_NO_COPY_READ", "1", 1);
        bool stillCopying = true;
        driven = ReadAll(table, types, stillCopying);
        unsetenv("QELTRAQ_NO_COPY_READ");
        EXPECT_FALSE(stillCopying);
    }

    odbc::Environment environment;
    odbc::Connection connection{environment};
    // "TABLE name" or "VIEW name", dropped in reverse order.
    std::vector<std::string> dropped;
};

struct Case {
    const char* Name;
    const char* Columns;
    std::vector<const char*> Rows; // the VALUES of each INSERT, or a whole statement after "!"
    bool Copied;
};

class CopyCaseTest : public PostgresCopyReadTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CopyCaseTest, GivesTheDriversValuesInTheDriversOrder) {
    const Case& c = GetParam();
    const std::string table = UniqueName("Copied");
    const std::string quoted = odbc::QuoteIdentifier(table);
    connection.Execute(std::string("CREATE TABLE ") + quoted + " (" + c.Columns + ")");
    dropped.push_back("TABLE " + quoted);
    for (const char* values : c.Rows) {
        std::string sql = values;
        if (sql.front() == '!') {
            sql = sql.substr(1);
            for (std::size_t at = sql.find("$T"); at != std::string::npos; at = sql.find("$T")) {
                sql.replace(at, 2, quoted);
            }
            connection.Execute(sql);
        } else {
            connection.Execute("INSERT INTO " + quoted + " VALUES (" + sql + ")");
        }
    }
    Rows copied;
    Rows driven;
    bool copying = false;
    ReadBothWays(table, TypesOf(table), copied, driven, copying);
    EXPECT_EQ(copying, c.Copied);
    EXPECT_FALSE(driven.empty());
    ASSERT_EQ(copied.size(), driven.size());
    for (std::size_t row = 0; row < copied.size(); ++row) {
        EXPECT_EQ(copied[row], driven[row]) << "row " << row + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, CopyCaseTest,
    ::testing::Values(
        Case{"EveryCopiedType",
             "id integer, bo boolean, by bytea, u uuid, j json, jb jsonb, n numeric, n2 numeric(12,4), "
             "si smallint, bi bigint, tx text, vc varchar(12), ch char(4), f4 real, f8 double precision, "
             "nm name",
             {"1, true, '\\x00090a5c0d41ff', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"a\": [1, 2.50]}', "
              "'{\"b\": \"t\\tx\"}', -99999999999999999999.9999999999, 12.5, -32768, 9223372036854775807, "
              "E'tab\\there, line\\nfeed, cr\\r, back\\\\slash, \\\\N', E'  lead\\ttrail  ', 'ab', 0.1, "
              "0.30000000000000004, 'nm'",
              "2, false, '', '00000000-0000-0000-0000-000000000000', 'null', '[]', 'NaN', 0, 0, "
              "-9223372036854775808, '\\N', '', '', 'NaN', '-Infinity', ''",
              "3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
              "4, true, '\\x', 'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11', '\"\\u00e9\"', '\"\\u00e9\"', 1e-20, "
              "-0.0001, 1, 1, 'ünïcødé € 字', 'é', 'éé', 3.4e38, 5e-324, 'ü'",
              "5, true, '\\x00', 'ffffffff-ffff-ffff-ffff-ffffffffffff', '  {}  ', '{}', 123.4500, 1, 2, 3, "
              "E'\\x01\\x7f\\b\\f\\v', 'x\\y', 'a\\b', 'Infinity', -0.0, 'x'"},
             true},
        // Rows that moved (an update writes a new version at the end) and gaps left by deletes.
        Case{"UpdatedRows",
             "i integer, t text",
             {"!INSERT INTO $T SELECT g, 'row ' || g FROM generate_series(1, 5000) g",
              "!UPDATE $T SET t = t || ' updated' WHERE i % 7 = 0", "!DELETE FROM $T WHERE i % 11 = 0"},
             true},
        // Dates, times and timestamps: the plain ones as they are, the others as psqlODBC rewrites them.
        Case{"Dates",
             "i integer, d date, t time, ts timestamp",
             {"1, '2020-01-02', '23:59:59.999999', '2020-01-02 03:04:05.5'",
              "2, '0044-03-15 BC', '00:00', 'infinity'", "3, 'infinity', '24:00', '-infinity'",
              "4, '-infinity', '12:00:00.5', '0044-03-15 01:02:03.000001 BC'",
              "5, '10000-01-01', '00:00:00.12', '10000-01-01 00:00:00'", "6, NULL, NULL, NULL",
              "7, '0001-01-01', '01:02:03.1', '1999-12-31 23:59:59.123'"},
             true},
        // A time zone, an interval: left to the driver.
        Case{"Zones",
             "i integer, tz timestamptz, iv interval, ttz timetz",
             {"1, '2020-01-02 03:04:05+02', '1 day', '01:02:03+04'", "2, '-infinity', '-1 mons', '00:00+00'"},
             false},
        Case{"Arrays", "i integer, a integer[]", {"1, '{1,2,NULL}'"}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PostgresCopyReadTest, ReadsAViewAndLeavesATemporaryTableToTheDriver) {
    const std::string base = odbc::QuoteIdentifier(UniqueName("Base"));
    const std::string view = UniqueName("Over");
    connection.Execute("CREATE TABLE " + base + " (i integer, t text)");
    dropped.push_back("TABLE " + base);
    connection.Execute("INSERT INTO " + base + " SELECT g, 'v' || g FROM generate_series(1, 20) g");
    connection.Execute("CREATE VIEW " + odbc::QuoteIdentifier(view) + " AS SELECT i * 2 AS d, t FROM " +
                       base + " WHERE i % 2 = 0");
    dropped.push_back("VIEW " + odbc::QuoteIdentifier(view));
    Rows copied;
    Rows driven;
    bool copying = false;
    ReadBothWays(view, TypesOf(view), copied, driven, copying);
    EXPECT_TRUE(copying);
    EXPECT_EQ(copied.size(), 10u);
    EXPECT_EQ(copied, driven);

    const std::string temporary = UniqueName("Own");
    connection.Execute("CREATE TEMPORARY TABLE " + odbc::QuoteIdentifier(temporary) + " (i integer)");
    connection.Execute("INSERT INTO " + odbc::QuoteIdentifier(temporary) + " VALUES (1), (2)");
    // (The catalog shows no columns of a table of another session's own: the types are given here.)
    ReadBothWays(temporary, {SQL_INTEGER}, copied, driven, copying);
    EXPECT_FALSE(copying);
    EXPECT_EQ(copied, (Rows{{"1"}, {"2"}}));
    EXPECT_EQ(copied, driven);
}

// A failure in the middle of the rows ends the read with DatabaseError, after no more rows than came before
// it.
TEST_F(PostgresCopyReadTest, AFailureAfterSomeRowsThrows) {
    const std::string view = UniqueName("Failing");
    connection.Execute("CREATE VIEW " + odbc::QuoteIdentifier(view) +
                       " AS SELECT 100 / (g - 5) AS q FROM generate_series(1, 10) g");
    dropped.push_back("VIEW " + odbc::QuoteIdentifier(view));
    const std::vector<std::int32_t> types = {SQL_INTEGER};
    odbc::TableReader reader;
    reader.Open(connection, view, 1);
    EXPECT_TRUE(reader.Copying());
    std::vector<std::string> row;
    std::size_t rows = 0;
    try {
        while (reader.FetchRow(types, row)) {
            ++rows;
        }
        ADD_FAILURE() << "the read ended without a failure";
    } catch (const odbc::DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("division by zero"), std::string::npos) << error.what();
    }
    EXPECT_LE(rows, 4u);
}

} // namespace
} // namespace qeltraq::test
