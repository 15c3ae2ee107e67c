// What only the PostgreSQL driver shows: notices arrive as success with information; a large table is read
// from its first row even after a read that was given up mid-table.
#include "odbc/Odbc.h"
#include "odbc/TableReader.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace qeltraq::odbc {
namespace {

TEST(PostgresTest, InsertAnsweredWithInformationCountsAsWrittenAndKeepsTheRecord) {
    const std::optional<std::string> conn = test::PostgresConnectionString();
    ASSERT_TRUE(conn) << "PostgreSQL is not configured: run the test through ctest (fixture `postgres`)";
    Environment environment;
    Connection connection(environment);
    ASSERT_NO_THROW(connection.Open(*conn));

    const std::string table = QuoteIdentifier(test::UniqueName("Noted"));
    const std::string function = QuoteIdentifier(test::UniqueName("note_row"));
    connection.Execute("CREATE TABLE " + table + " (\"Id\" INTEGER)");
    connection.Execute(
        "CREATE FUNCTION " + function +
        "() RETURNS trigger AS $$ BEGIN RAISE NOTICE 'row noted'; RETURN NEW; END $$ LANGUAGE plpgsql");
    connection.Execute("CREATE TRIGGER \"note\" BEFORE INSERT ON " + table +
                       " FOR EACH ROW EXECUTE FUNCTION " + function + "()");

    PreparedStatement insert;
    ASSERT_NO_THROW(insert.Prepare(connection, "INSERT INTO " + table + " VALUES (?)"));
    const std::array<Parameter, 1> row{Parameter{"1", false, SQL_INTEGER}};
    bool written = true;
    try {
        insert.Execute(row);
    } catch (const DatabaseError&) {
        written = false;
    }
    const std::string count =
        test::QueryRows(connection, "SELECT COUNT(*) FROM " + table).at(0).at(0).value();
    insert = PreparedStatement{};
    connection.Execute("DROP TABLE " + table);
    connection.Execute("DROP FUNCTION " + function + "()");

    EXPECT_TRUE(written);
    EXPECT_EQ(count, "1");
}

// The id column of the rows a reader gives, up to LIMIT of them.
std::vector<std::int64_t> ReadIds(const Connection& connection, const std::string& table, std::size_t limit) {
    TableReader reader;
    reader.Open(connection, table, 2);
    std::vector<std::int64_t> ids;
    while (ids.size() < limit && reader.Fetch()) {
        std::string value;
        bool isNull = false;
        GetText(reader.Get(), 1, value, isNull);
        ids.push_back(std::stoll(value));
    }
    return ids;
}

// The server starts a scan of a table larger than a quarter of its shared buffers where the last scan of it
// was: a run cancelled mid-table would make the next run give every row another record id.
TEST(PostgresTest, ALargeTableIsReadFromItsFirstRowAfterAReadGivenUpMidTable) {
    const std::optional<std::string> conn = test::PostgresConnectionString();
    ASSERT_TRUE(conn) << "PostgreSQL is not configured: run the test through ctest (fixture `postgres`)";
    Environment environment;
    Connection connection(environment);
    ASSERT_NO_THROW(connection.Open(*conn));

    const std::string name = test::UniqueName("Large");
    const std::string table = QuoteIdentifier(name);
    // Rows of about 1 kB, eight to a page, and a tenth more pages than a quarter of the shared buffers.
    const std::int64_t buffers = std::stoll(
        test::QueryRows(connection, "SELECT setting FROM pg_settings WHERE name = 'shared_buffers'")
            .at(0)
            .at(0)
            .value());
    const std::int64_t rows = (buffers / 4 + buffers / 40 + 16) * 8;
    connection.Execute("CREATE TABLE " + table + " (\"Id\" BIGINT, \"Pad\" TEXT)");
    connection.Execute("INSERT INTO " + table + " SELECT i, repeat('x', 900) FROM generate_series(1, " +
                       std::to_string(rows) + ") AS i");
    const std::int64_t pages = std::stoll(
        test::QueryRows(connection, "SELECT pg_relation_size('" + table + "') / 8192").at(0).at(0).value());

    std::vector<std::int64_t> givenUp;
    std::vector<std::int64_t> again;
    ASSERT_NO_THROW(givenUp = ReadIds(connection, name, static_cast<std::size_t>(rows * 2 / 3)));
    ASSERT_NO_THROW(again = ReadIds(connection, name, static_cast<std::size_t>(rows)));
    connection.Execute("DROP TABLE " + table);

    ASSERT_GT(pages, buffers / 4) << "the table must be large enough for the server to share its scans";
    ASSERT_EQ(again.size(), static_cast<std::size_t>(rows));
    std::vector<std::int64_t> expected(again.size());
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(again.front(), 1);
    EXPECT_TRUE(again == expected) << "the rows came in another order than the table's own";
}

} // namespace
} // namespace qeltraq::odbc
