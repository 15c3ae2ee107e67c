// How values of every kind travel from the input table to the error table, to "Custom" output fields and
// to the text files, on the embedded SQLite3 driver and on the PostgreSQL server (its rows read with COPY,
// and read through psqlODBC alone, with the same values): numbers keep every digit, SQLite's loosely typed
// values stay as they are, dates, times and every other kind keep the driver's text, and tables made from
// input columns of any type can be created and filled. Every expected text is written by hand.

#include "odbc/FetchValue.h"
#include "sinks/ColumnDefinition.h"
#include "tests/batch/JobHarness.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace qeltraq::test {
namespace {

// PostgresOdbc: the rows are read through psqlODBC alone, not with COPY.
enum class Database { Sqlite, Postgres, PostgresOdbc };

// One input column: its name, its type in the CREATE of each database, and the SQL type the driver
// reports for it (the "Custom" field's own type).
struct Column {
    std::string Name;
    int SqlType;
};

class ValuesOnDatabasesTest : public ::testing::TestWithParam<Database> {
  protected:
    static std::string ConnectionString(Database database, const TempDir& dir) {
        if (database == Database::Sqlite) {
            return SqliteConnectionString(dir.File("values.sqlite"));
        }
        const auto conn = PostgresConnectionString();
        if (!conn) {
            throw std::runtime_error("the PostgreSQL test server is not running");
        }
        return *conn;
    }

    ValuesOnDatabasesTest()
        : job(ConnectionString(GetParam(), dir)), input(UniqueName("Values In")),
          out(UniqueName("Values Out")), err(UniqueName("Values Err")) {
        job.config.InputTableName = {input, 1};
        job.output.OutputTableName = out;
        job.output.ErrorTableName = err;
        if (GetParam() == Database::PostgresOdbc) {
            setenv("QELTRAQ_NO_COPY_READ", "1", 1);
        }
    }

    ~ValuesOnDatabasesTest() override {
        unsetenv("QELTRAQ_NO_COPY_READ");
        for (const std::string& table : {input, out, err}) {
            try {
                job.Execute("DROP TABLE " + odbc::QuoteIdentifier(table));
            } catch (const odbc::DatabaseError&) {
            }
        }
    }

    bool Postgres() const { return GetParam() != Database::Sqlite; }

    void Create(const std::string& columns) {
        job.Execute("CREATE TABLE " + odbc::QuoteIdentifier(input) + " (" + columns + ")");
    }
    void Insert(const std::string& values) {
        job.Execute("INSERT INTO " + odbc::QuoteIdentifier(input) + " VALUES (" + values + ")");
    }

    // Every input column as a "Custom" output field, after the return code.
    void SelectColumns(const std::vector<Column>& columns) {
        job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
        for (std::size_t i = 0; i < columns.size(); ++i) {
            job.output.SelectedFields.push_back(
                InputField(input, columns[i].Name, static_cast<int>(i + 1), columns[i].SqlType));
        }
    }

    // A table run in which every row gets ANSWER; the run must complete.
    void RunTables(const char* answer) {
        job.output.WriteToTextFiles = 0;
        job.output.OutputTableName = out;
        job.output.ErrorTableName = err;
        for (const std::string& table : {out, err}) {
            try {
                job.Execute("DROP TABLE " + odbc::QuoteIdentifier(table));
            } catch (const odbc::DatabaseError&) {
            }
        }
        SetAnswers({{answer}});
        ASSERT_TRUE(job.Run()) << ::testing::PrintToString(job.monitor.Messages);
    }

    // A text run: the rows with the given answers, the last repeating.
    void RunFiles(std::vector<Answer> answers) {
        job.output.WriteToTextFiles = 1;
        job.output.OutputTableName = dir.File("out.csv");
        job.output.ErrorTableName = dir.File("err.csv");
        SetAnswers(std::move(answers));
        ASSERT_TRUE(job.Run()) << ::testing::PrintToString(job.monitor.Messages);
    }

    // The rows of SELECT list FROM table ORDER BY key, as the driver reads them.
    std::vector<Row> Rows(const std::string& table, const std::string& list, const std::string& key) {
        return job.Query("SELECT " + list + " FROM " + odbc::QuoteIdentifier(table) + " ORDER BY " + key);
    }

    TempDir dir;
    JobHarness job;
    std::string input;
    std::string out;
    std::string err;
};

// Decimal extremes, fractions, tiny and subnormal doubles, 64-bit extremes and NULLs, through the error
// table, the output table and both files.
TEST_P(ValuesOnDatabasesTest, NumbersKeepEveryDigit) {
    const std::vector<Column> columns = {{"id", SQL_INTEGER},
                                         {"exact", Postgres() ? SQL_NUMERIC : SQL_DOUBLE},
                                         {"dbl", Postgres() ? SQL_FLOAT : SQL_DOUBLE},
                                         {"big", SQL_BIGINT}};
    if (Postgres()) {
        Create("\"id\" INTEGER, \"exact\" NUMERIC, \"dbl\" DOUBLE PRECISION, \"big\" BIGINT");
        Insert("1, -99999999999999999999999999.9999999999, 2.5, 9223372036854775807");
        Insert("2, 0.1234567890123, 0.1234567890123, -9223372036854775808");
        Insert("3, 0.0000000001, 1e-10, 0");
        Insert("4, 123.4500, 5e-324, -1");
        Insert("5, 0.30000000000000004, 0.1::float8 + 0.2::float8, 1");
        Insert("6, NULL, NULL, NULL");
        Insert("7, 'NaN', '-Infinity', NULL");
    } else {
        // NUMERIC and DOUBLE are both doubles to the SQLite3 driver; DECIMAL(p,s) is a text kind.
        Create("\"id\" INTEGER, \"exact\" NUMERIC, \"dbl\" DOUBLE, \"big\" BIGINT");
        Insert("1, 99999999999.5, 2.5, 9223372036854775807");
        Insert("2, 0.1234567890123, 0.1234567890123, -9223372036854775808");
        Insert("3, 1e-10, 1e-10, 0");
        Insert("4, 12, 5e-324, -1");
        // Fifteen digits: the most the SQLite3 driver gives of a REAL, in its text and its double alike.
        Insert("5, 123456.789012345, 123456.789012345, 1");
        Insert("6, NULL, NULL, NULL");
    }
    SelectColumns(columns);

    // The text of each row as read: the output line's fields after the record id and the return code.
    const std::vector<std::string> texts =
        Postgres()
            ? std::vector<
                  std::
                      string>{R"("1","-99999999999999999999999999.9999999999","2.500000","9223372036854775807")",
                              R"("2","0.1234567890123","0.1234567890123","-9223372036854775808")",
                              R"("3","0.0000000001","1e-10","0")",
                              R"("4","123.4500","5e-324","-1")",
                              R"("5","0.30000000000000004","0.30000000000000004","1")",
                              R"("6","NULL","NULL","NULL")",
                              R"("7","NaN","-inf","NULL")"}
            : std::vector<std::string>{R"("1","99999999999.500000","2.500000","9223372036854775807")",
                                       R"("2","0.1234567890123","0.1234567890123","-9223372036854775808")",
                                       R"("3","1e-10","1e-10","0")",
                                       R"("4","12.000000","5e-324","-1")",
                                       R"("5","123456.789012345","123456.789012345","1")",
                                       R"("6","NULL","NULL","NULL")"};
    RunFiles({{"00"}, {"99", "E"}, {"00"}, {"99", "E"}, {"00"}, {"99", "E"}, {"00"}});
    std::string outLines;
    std::string errLines;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        if (i % 2 == 0) {
            outLines += "\"" + id + "\",\"00\"," + texts[i] + "\n";
        } else {
            errLines += "\"99\",\"E\",\"" + id + "\"," + texts[i] + "\n";
        }
    }
    EXPECT_EQ(ReadFile(dir.File("out.csv")), outLines);
    EXPECT_EQ(ReadFile(dir.File("err.csv")), errLines);

    // The tables hold the very values of the input table.
    const std::string list = Postgres() ? "\"id\", \"exact\"::text, \"dbl\"::text, \"big\"::text"
                                        : "\"id\", typeof(\"exact\"), printf('%!.17g', \"exact\"), "
                                          "typeof(\"dbl\"), printf('%!.17g', \"dbl\"), \"big\"";
    const std::vector<Row> expected =
        Postgres()
            ? std::vector<Row>{{"1", "-99999999999999999999999999.9999999999", "2.5", "9223372036854775807"},
                               {"2", "0.1234567890123", "0.1234567890123", "-9223372036854775808"},
                               {"3", "0.0000000001", "1e-10", "0"},
                               {"4", "123.4500", "5e-324", "-1"},
                               {"5", "0.30000000000000004", "0.30000000000000004", "1"},
                               {"6", std::nullopt, std::nullopt, std::nullopt},
                               {"7", "NaN", "-Infinity", std::nullopt}}
            : std::vector<Row>{
                  {"1", "real", "99999999999.5", "real", "2.5", "9223372036854775807"},
                  {"2", "real", "0.12345678901230001", "real", "0.12345678901230001", "-9223372036854775808"},
                  {"3", "real", "1.0e-10", "real", "1.0e-10", "0"},
                  {"4", "integer", "12.0", "real", "4.9406564584124654e-324", "-1"},
                  {"5", "real", "123456.78901234501", "real", "123456.78901234501", "1"},
                  {"6", "null", "0.0", "null", "0.0", std::nullopt}};
    RunTables("99");
    EXPECT_EQ(Rows(err, list, "\"BadRecordId\""), expected);
    RunTables("00");
    std::string outList = list;
    for (const char* name : {"id", "exact", "dbl", "big"}) {
        const std::string from = "\"" + std::string(name) + "\"";
        const std::string to = "\"" + input + "_" + name + "\"";
        for (std::size_t at = outList.find(from); at != std::string::npos;
             at = outList.find(from, at + to.size())) {
            outList.replace(at, from.size(), to);
        }
    }
    EXPECT_EQ(Rows(out, outList, "RecordId"), expected);
}

// A table with every common column type of the database: its error table and a "Custom" output with every
// input column are created, every row runs to the end, and every value is kept (compared by the database
// itself); the text files show the driver's text of each value.
TEST_P(ValuesOnDatabasesTest, EveryColumnTypeIsCopiedWithItsValues) {
    std::vector<Column> columns;
    std::vector<std::string> lines;
    if (Postgres()) {
        // The driver writes a timestamp with time zone in the session's zone.
        job.Execute("SET TIME ZONE 'UTC'");
        columns = {{"id", SQL_INTEGER},     {"bo", SQL_VARCHAR},  {"by", SQL_LONGVARBINARY},
                   {"u", SQL_GUID},         {"j", SQL_VARCHAR},   {"tz", SQL_TYPE_TIMESTAMP},
                   {"iv", SQL_VARCHAR},     {"n", SQL_NUMERIC},   {"si", SQL_SMALLINT},
                   {"ia", SQL_VARCHAR},     {"ta", SQL_VARCHAR},  {"ip", SQL_VARCHAR},
                   {"tx", SQL_LONGVARCHAR}, {"vc", SQL_VARCHAR},  {"ch", SQL_CHAR},
                   {"d", SQL_TYPE_DATE},    {"t", SQL_TYPE_TIME}, {"ts", SQL_TYPE_TIMESTAMP},
                   {"f4", SQL_REAL},        {"bi", SQL_VARCHAR},  {"vn", SQL_VARCHAR}};
        Create("\"id\" integer, \"bo\" boolean, \"by\" bytea, \"u\" uuid, \"j\" jsonb, \"tz\" timestamptz, "
               "\"iv\" interval, \"n\" numeric(40,10), \"si\" smallint, \"ia\" int[], \"ta\" text[], \"ip\" "
               "inet, "
               "\"tx\" text, \"vc\" varchar(10), \"ch\" char(3), \"d\" date, \"t\" time, \"ts\" timestamp, "
               "\"f4\" real, \"bi\" bit(3), \"vn\" varchar");
        Insert(
            "1, true, '\\x00ff41', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"a\": [1, 2.50]}', "
            "'2020-01-02 03:04:05.123456+02', '1 year 2 mons 3 days 04:05:06.5', "
            "-99999999999999999999999999.9999999999, -32768, '{1,2,NULL}', '{\"a b\",c}', '192.168.0.1/24', "
            "'two  blanks', 'vc''q\"', 'ab', '2020-01-02', '23:59:59.999999', '2020-01-02 03:04:05', 0.1, "
            "B'101', repeat('v', 300)");
        Insert("2, false, '', '00000000-0000-0000-0000-000000000000', 'null', '1999-12-31 23:59:59.5+00', "
               "'-1 days', 0.1234567890123, 0, '{}', '{}', '::1', '', '', '', '1999-01-01', '00:00', "
               "'1999-01-01 00:00:00.5', 1e-10, B'000', 'short'");
        // NULL in every column that the run does not read as text (a NULL text reads as the empty text).
        Insert("3, true, NULL, NULL, '[]', NULL, '0', NULL, NULL, '{3}', '{\"\"}', '10.0.0.1', 'x', 'y', "
               "'z', NULL, "
               "NULL, NULL, NULL, B'111', ''");
        lines = {
            R"("1","1","00ff41","A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11","{""a"": [1, 2.50]}",)"
            R"("2020-01-02 01:04:05.123456","1 year 2 mons 3 days 04:05:06.5",)"
            R"("-99999999999999999999999999.9999999999","-32768","{1,2,NULL}","{""a b"",c}","192.168.0.1/24",)"
            R"("two  blanks","vc'q""","ab","2020-01-02","23:59:59.999999","2020-01-02 03:04:05","0.100000","101")",
            R"("2","0","","00000000-0000-0000-0000-000000000000","null","1999-12-31 23:59:59.5","-1 days",)"
            R"("0.1234567890","0","{}","{}","::1","","","","1999-01-01","00:00:00","1999-01-01 00:00:00.5",)"
            R"("1e-10","000")",
            R"("3","1","NULL","NULL","[]","NULL","00:00:00","NULL","NULL","{3}","{""""}","10.0.0.1","x","y","z",)"
            R"("NULL","NULL","NULL","NULL","111","")"};
        // A varchar without a length holds more than the 255 characters that psqlODBC reports as its size.
        lines[0] += ",\"" + std::string(300, 'v') + "\"";
        lines[1] += ",\"short\"";
    } else {
        columns = {{"id", SQL_INTEGER},    {"i", SQL_INTEGER},         {"r", SQL_DOUBLE},
                   {"t", SQL_LONGVARCHAR}, {"b", SQL_BINARY},          {"n", SQL_DOUBLE},
                   {"d", SQL_TYPE_DATE},   {"dt", SQL_TYPE_TIMESTAMP}, {"tm", SQL_TYPE_TIME},
                   {"bo", SQL_BIT},        {"vc", SQL_VARCHAR},        {"dec", SQL_VARCHAR},
                   {"none", SQL_VARCHAR},  {"ch", SQL_VARCHAR},        {"ts", SQL_TYPE_TIMESTAMP},
                   {"bi", SQL_BIGINT},     {"si", SQL_SMALLINT},       {"de", SQL_VARCHAR}};
        Create(
            "\"id\" INTEGER, \"i\" INTEGER, \"r\" REAL, \"t\" TEXT, \"b\" BLOB, \"n\" NUMERIC, \"d\" DATE, "
            "\"dt\" DATETIME, \"tm\" TIME, \"bo\" BOOLEAN, \"vc\" VARCHAR(10), \"dec\" DECIMAL(10,2), "
            "\"none\", "
            "\"ch\" CHAR, \"ts\" TIMESTAMP, \"bi\" BIGINT, \"si\" SMALLINT, \"de\" DECIMAL");
        Insert("1, 42, 2.5, 'text', x'00ff41', 7, '2020-01-02', '2020-01-02 03:04:05', '12:34:56', 1, "
               "'vc''q\"', "
               "12.34, 'free', 'abc', '2020-01-02 03:04:05.678', 9000000000, 3, 1.5");
        Insert("2, 'abc', 'x', '', x'', 'n/a', 'not a date', 20200102, '25:00', 'true', 12, '12abc', "
               "'42', '', '', 1e30, '12abc', 'dec'");
        // NULL in every column that the run does not read as text (a NULL text reads as the empty text).
        Insert("3, NULL, NULL, 'x', NULL, NULL, NULL, NULL, NULL, NULL, 'y', 'z', 'w', 'c', NULL, NULL, "
               "NULL, 'd'");
        lines = {
            R"("1","42","2.500000","text","00ff41","7.000000","2020-01-02","2020-01-02 03:04:05",)"
            R"("12:34:56","1","vc'q""","12.34","free","abc","2020-01-02 03:04:05.678","9000000000","3",)"
            R"("1.5")",
            R"("2","abc","x","","","n/a","not a date","20200102","25:00","true","12","12abc",)"
            R"("42","","","1.0e+30","12abc","dec")",
            R"("3","NULL","NULL","x","NULL","NULL","NULL","NULL","NULL","NULL","y","z","w","c","NULL","NULL",)"
            R"("NULL","d")"};
    }
    SelectColumns(columns);

    RunFiles({{"00"}, {"99", "E"}, {"00"}});
    EXPECT_EQ(ReadFile(dir.File("out.csv")),
              "\"1\",\"00\"," + lines[0] + "\n\"3\",\"00\"," + lines[2] + "\n");
    EXPECT_EQ(ReadFile(dir.File("err.csv")), "\"99\",\"E\",\"2\"," + lines[1] + "\n");

    // The columns in which a written row differs from its input row (NULL equal to NULL), with the ids.
    const auto differing = [&](const std::string& table, const std::string& key, const std::string& prefix) {
        const std::string same = Postgres() ? " IS NOT DISTINCT FROM " : " IS ";
        std::vector<std::string> names;
        for (const Column& column : columns) {
            const auto rows =
                job.Query("SELECT i.\"id\" FROM " + odbc::QuoteIdentifier(input) + " i JOIN " +
                          odbc::QuoteIdentifier(table) + " o ON o." + key + " = i.\"id\" WHERE NOT (i." +
                          odbc::QuoteIdentifier(column.Name) + same + "o." +
                          odbc::QuoteIdentifier(prefix + column.Name) + ") ORDER BY i.\"id\"");
            for (const Row& row : rows) {
                names.push_back(column.Name + " of row " + row.at(0).value_or("?"));
            }
        }
        return names;
    };
    const auto count = [&](const std::string& table) {
        return job.Query("SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(table));
    };

    RunTables("99");
    EXPECT_EQ(count(err), (std::vector<Row>{{"3"}}));
    EXPECT_THAT(differing(err, "\"BadRecordId\"", ""), ::testing::IsEmpty());
    RunTables("00");
    EXPECT_EQ(count(out), (std::vector<Row>{{"3"}}));
    EXPECT_THAT(differing(out, "RecordId", input + "_"), ::testing::IsEmpty());
}

// Binary values longer than one read keep every byte, in the files as hexadecimal and in the tables as bytes.
TEST_P(ValuesOnDatabasesTest, LongBinaryValuesKeepEveryByte) {
    Create(Postgres() ? "\"id\" integer, \"b\" bytea" : "\"id\" INTEGER, \"b\" BLOB");
    Insert(Postgres() ? "1, decode(repeat('00ff', 1500), 'hex')" : "1, zeroblob(3000)");
    SelectColumns({{"id", SQL_INTEGER}, {"b", Postgres() ? SQL_LONGVARBINARY : SQL_BINARY}});

    RunFiles({{"99", "E"}});
    std::string hex;
    for (int i = 0; i < (Postgres() ? 1500 : 3000); ++i) {
        hex += Postgres() ? "00ff" : "00";
    }
    EXPECT_EQ(ReadFile(dir.File("err.csv")), "\"99\",\"E\",\"1\",\"1\",\"" + hex + "\"\n");

    RunTables("99");
    const std::string same = Postgres() ? " IS NOT DISTINCT FROM " : " IS ";
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(input) + " i JOIN " +
                        odbc::QuoteIdentifier(err) + " o ON o.\"BadRecordId\" = i.\"id\" WHERE i.\"b\"" +
                        same + "o.\"b\""),
              (std::vector<Row>{{"1"}}));
}

TEST(FloatTextTest, SixDecimalsWhereTheyKeepTheValueElseTheShortestTextThatDoes) {
    EXPECT_EQ(odbc::FloatText(2.5), "2.500000");
    EXPECT_EQ(odbc::FloatText(-1.25), "-1.250000");
    EXPECT_EQ(odbc::FloatText(0.0), "0.000000");
    EXPECT_EQ(odbc::FloatText(-0.0), "-0.000000");
    EXPECT_EQ(odbc::FloatText(0.1), "0.100000");
    EXPECT_EQ(odbc::FloatText(0.1234567890123), "0.1234567890123");
    EXPECT_EQ(odbc::FloatText(1e-10), "1e-10");
    EXPECT_EQ(odbc::FloatText(5e-324), "5e-324");
    EXPECT_EQ(odbc::FloatText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(odbc::FloatText(-1e26), "-100000000000000004764729344.000000");
    EXPECT_EQ(odbc::FloatText(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(odbc::FloatText(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(odbc::FloatText(std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(TypeDefinitionTest, SizeOnlyForTypesThatTakeOne) {
    struct Case {
        const char* TypeName;
        int DataType;
        int Size;
        const char* Expected;
    };
    const Case cases[] = {
        // PostgreSQL (psqlODBC) reports these as character kinds with a size.
        {"bool", SQL_VARCHAR, 5, "bool"},
        {"jsonb", SQL_VARCHAR, 255, "jsonb"},
        {"_int4", SQL_VARCHAR, 255, "_int4"},
        {"inet", SQL_VARCHAR, 50, "inet"},
        {"interval", SQL_VARCHAR, 32, "interval"},
        {"varbit", SQL_VARCHAR, 1, "varbit"},
        {"varchar", SQL_VARCHAR, 10, "varchar(10)"},
        {"bpchar", SQL_CHAR, 3, "bpchar(3)"},
        {"bit", SQL_VARCHAR, 3, "bit(3)"},
        {"uuid", SQL_GUID, 37, "uuid"},
        {"bytea", SQL_LONGVARBINARY, -4, "bytea"},
        {"numeric", SQL_NUMERIC, 28, "numeric"},
        // SQLite (its ODBC driver) gives the declared type, with the size inside when there is one.
        {"VARCHAR(10)", SQL_VARCHAR, 10, "VARCHAR(10)"},
        {"DECIMAL(10,2)", SQL_VARCHAR, 2, "DECIMAL(10,2)"},
        {"DECIMAL", SQL_VARCHAR, 0, "DECIMAL"},
        {"CHAR", SQL_VARCHAR, 0, "CHAR"},
        {"BLOB", SQL_BINARY, 0, "BLOB"},
        {"", SQL_VARCHAR, 0, ""},
        // Other databases' names, any case and spacing.
        {"Character  Varying", SQL_VARCHAR, 20, "Character  Varying(20)"},
        {"NVARCHAR", SQL_WVARCHAR, 40, "NVARCHAR(40)"},
        {"varbinary", SQL_VARBINARY, 16, "varbinary(16)"},
        {"CHAR", SQL_CHAR, 2, "CHAR(2)"},
        {"text", SQL_LONGVARCHAR, 8190, "text"},
    };
    for (const Case& c : cases) {
        odbc::ColumnInfo column;
        column.TypeName = c.TypeName;
        column.DataType = static_cast<SQLSMALLINT>(c.DataType);
        column.ColumnSize = c.Size;
        EXPECT_EQ(TypeDefinition(column), c.Expected) << c.TypeName;
    }
    // psqlODBC reports a varchar or bpchar declared without a length with the size 255 and the modifier -1.
    odbc::ColumnInfo unbounded;
    unbounded.TypeName = "varchar";
    unbounded.DataType = SQL_VARCHAR;
    unbounded.ColumnSize = 255;
    unbounded.TypeModifier = -1;
    EXPECT_EQ(TypeDefinition(unbounded), "varchar");
    unbounded.TypeModifier = 255;
    EXPECT_EQ(TypeDefinition(unbounded), "varchar(255)");
}

INSTANTIATE_TEST_SUITE_P(Databases, ValuesOnDatabasesTest,
                         ::testing::Values(Database::Sqlite, Database::Postgres, Database::PostgresOdbc),
                         [](const auto& info) {
                             switch (info.param) {
                             case Database::Sqlite:
                                 return "Sqlite";
                             case Database::Postgres:
                                 return "Postgres";
                             case Database::PostgresOdbc:
                                 break;
                             }
                             return "PostgresOdbc";
                         });

} // namespace
} // namespace qeltraq::test
