// What only the PostgreSQL driver shows: notices arrive as success with information.
#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

#include <array>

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

} // namespace
} // namespace qeltraq::odbc
