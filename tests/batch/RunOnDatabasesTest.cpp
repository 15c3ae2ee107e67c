// Whole runs against the real databases: the embedded SQLite3 driver and the PostgreSQL server. Values of
// every kind travel from the input table to output and error tables and files unchanged; what was written
// before a job ends stays written.

#include "tests/batch/JobHarness.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qeltraq::test {
namespace {

// SQLite in WAL mode reads its rows on a second connection and writes on a thread of its own.
enum class Database { Sqlite, SqliteWal, Postgres };

std::string LongText() {
    std::string text;
    for (int i = 0; text.size() < 3000; ++i) {
        text += "segment " + std::to_string(i) + " 'quoted' \"double\"; ";
    }
    // Surrounding white space is removed on reading.
    text.pop_back();
    return text;
}

class RunOnDatabasesTest : public ::testing::TestWithParam<Database> {
  protected:
    static std::string ConnectionString(Database database, const TempDir& dir) {
        if (database == Database::Sqlite) {
            return SqliteConnectionString(dir.File("job.sqlite"));
        }
        if (database == Database::SqliteWal) {
            return SqliteConnectionString(dir.File("job.sqlite")) + ";JournalMode=WAL;SyncPragma=NORMAL";
        }
        const auto conn = PostgresConnectionString();
        if (!conn) {
            throw std::runtime_error("the PostgreSQL test server is not running");
        }
        return *conn;
    }

    RunOnDatabasesTest()
        : job(ConnectionString(GetParam(), dir)), input(UniqueName("Input Addr")), out(UniqueName("Out")),
          err(UniqueName("Err")) {
        const bool pg = GetParam() == Database::Postgres;
        job.Execute("CREATE TABLE " + odbc::QuoteIdentifier(input) +
                    " (\"name\" VARCHAR(40), \"qty\" INTEGER, "
                    "\"price\" " +
                    std::string(pg ? "DOUBLE PRECISION" : "DOUBLE") + ", \"note\" " +
                    std::string(pg ? "TEXT" : "VARCHAR(8000)") + ", \"born\" DATE, \"big\" BIGINT)");
        job.config.InputTableName = {input, 1};
        job.output.OutputTableName = out;
        job.output.ErrorTableName = err;
    }

    ~RunOnDatabasesTest() override {
        for (const std::string& table : {input, out, err}) {
            try {
                job.Execute("DROP TABLE " + odbc::QuoteIdentifier(table));
            } catch (const odbc::DatabaseError&) {
            }
        }
    }

    void Insert(const std::string& values) {
        job.Execute("INSERT INTO " + odbc::QuoteIdentifier(input) + " VALUES (" + values + ")");
    }

    void SelectEveryColumn() {
        job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2),
                                     InputField(input, "name", 1, SQL_VARCHAR),
                                     InputField(input, "qty", 2, SQL_INTEGER),
                                     InputField(input, "price", 3, SQL_DOUBLE),
                                     InputField(input, "note", 4, SQL_VARCHAR),
                                     InputField(input, "big", 6, SQL_BIGINT)};
    }

    TempDir dir;
    JobHarness job;
    std::string input;
    std::string out;
    std::string err;
};

TEST_P(RunOnDatabasesTest, TableModeCarriesEveryValueUnchanged) {
    const std::string note = LongText();
    Insert("'O''NEIL \"Q\"', 12, 2.5, 'later', '2020-01-02', 9000000000");
    // The long note holds apostrophes; write it through a doubled literal.
    job.Execute("UPDATE " + odbc::QuoteIdentifier(input) + " SET \"note\" = " + [&] {
        std::string literal = "'";
        for (char c : note) {
            literal += c == '\'' ? "''" : std::string(1, c);
        }
        return literal + "'";
    }());
    Insert("'  padded  ', NULL, NULL, NULL, NULL, NULL");
    Insert("'reject me', 3, -1.25, 'x', NULL, -5");
    SelectEveryColumn();
    SetAnswers({{"00"}, {"01"}, {"13", "Z"}});

    ASSERT_TRUE(job.Run()) << ::testing::PrintToString(job.monitor.Messages);

    const auto rows = job.Query("SELECT * FROM " + odbc::QuoteIdentifier(out) + " ORDER BY RecordId");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][1], "00");
    EXPECT_EQ(rows[0][2], "O'NEIL \"Q\"");
    EXPECT_EQ(rows[0][3], "12");
    EXPECT_EQ(std::stod(rows[0][4].value()), 2.5);
    EXPECT_EQ(rows[0][5], note);
    EXPECT_EQ(rows[0][6], "9000000000");
    // NULL text reads as empty text; NULL numbers stay NULL.
    EXPECT_EQ(rows[1][2], "padded");
    EXPECT_EQ(rows[1][3], std::nullopt);
    EXPECT_EQ(rows[1][4], std::nullopt);
    EXPECT_EQ(rows[1][6], std::nullopt);

    const auto errors = job.Query("SELECT * FROM " + odbc::QuoteIdentifier(err));
    ASSERT_EQ(errors.size(), 1u);
    const Row expected = {"13", "Z", "3", "reject me", "3", "-1.25", "x", std::nullopt, "-5"};
    ASSERT_EQ(errors[0].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i == 1) {
            // ReasonCode is CHAR(2): some databases pad it.
            EXPECT_EQ(errors[0][i].value().substr(0, 1), "Z");
        } else if (i == 5) {
            EXPECT_EQ(std::stod(errors[0][i].value()), -1.25);
        } else {
            EXPECT_EQ(errors[0][i], expected[i]) << "column " << i;
        }
    }
}

TEST_P(RunOnDatabasesTest, TabsLineEndsAndBackslashesInsideValuesArriveUnchanged) {
    // Rows may travel as text lines (COPY on PostgreSQL), where these characters are the format's own.
    const std::string inner = "a\tb\\c\nd\re\\N f";
    odbc::PreparedStatement insert;
    odbc::Diagnostic diag;
    ASSERT_NO_THROW(insert.Prepare(job.connection, "INSERT INTO " + odbc::QuoteIdentifier(input) +
                                                       " VALUES (?, ?, ?, ?, NULL, ?)"));
    for (int i = 1; i <= 3; ++i) {
        const std::string qty = std::to_string(i);
        const odbc::Parameter row[] = {{inner},
                                       {qty, false, SQL_INTEGER},
                                       {"0.5", false, SQL_DOUBLE},
                                       {"\\"},
                                       {"\\N", true, SQL_BIGINT}};
        ASSERT_NO_THROW(insert.Execute(row));
    }
    SelectEveryColumn();
    SetAnswers({{"00"}, {"77", "Q"}, {"00"}});

    ASSERT_TRUE(job.Run()) << ::testing::PrintToString(job.monitor.Messages);

    EXPECT_EQ(job.Query("SELECT \"WA1_GRC\", " + odbc::QuoteIdentifier(input + "_name") + ", " +
                        odbc::QuoteIdentifier(input + "_note") + ", " +
                        odbc::QuoteIdentifier(input + "_big") + " FROM " + odbc::QuoteIdentifier(out) +
                        " ORDER BY RecordId"),
              (std::vector<Row>{{"00", inner, "\\", std::nullopt}, {"00", inner, "\\", std::nullopt}}));
    EXPECT_EQ(job.Query("SELECT \"name\", \"note\", \"big\" FROM " + odbc::QuoteIdentifier(err)),
              (std::vector<Row>{{inner, "\\", std::nullopt}}));
}

TEST_P(RunOnDatabasesTest, TextModeWritesTheValuesAsRead) {
    Insert("'A \"b\" c', 7, 2.5, 'it''s', '2021-03-04', 1");
    Insert("'  ', NULL, NULL, NULL, NULL, NULL");
    job.output.WriteToTextFiles = 1;
    job.output.OutputTableName = dir.File("out.csv");
    job.output.ErrorTableName = dir.File("err.csv");
    SelectEveryColumn();
    SetAnswers({{"00"}, {"99", "E"}});

    ASSERT_TRUE(job.Run());

    EXPECT_EQ(ReadFile(dir.File("out.csv")),
              "\"1\",\"00\",\"A \"\"b\"\" c\",\"7\",\"2.500000\",\"it's\",\"1\"\n");
    EXPECT_EQ(ReadFile(dir.File("err.csv")),
              "\"99\",\"E\",\"2\",\"\",\"NULL\",\"NULL\",\"\",\"NULL\",\"NULL\"\n");
}

TEST_P(RunOnDatabasesTest, RowsBeforeACancelOrTheMaximumOfRejectsStayWritten) {
    for (int i = 1; i <= 2500; ++i) {
        if (i % 500 == 1) {
            job.Execute("BEGIN");
        }
        Insert("'n" + std::to_string(i) + "', " + std::to_string(i) + ", 0, '', NULL, 0");
        if (i % 500 == 0) {
            job.Execute("COMMIT");
        }
    }
    SelectEveryColumn();
    job.monitor.CancelAtStep = 1500;
    EXPECT_FALSE(job.Run());
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(out)), (std::vector<Row>{{"1500"}}));

    job.monitor.CancelAtStep = 0;
    job.output.EnableMaxRejects = 1;
    job.output.MaxRejects = 3;
    SetAnswers({{"00"}, {"00"}, {"00"}, {"00"}, {"12"}, {"00"}, {"12"}, {"12"}});
    EXPECT_FALSE(job.Run());
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(out)), (std::vector<Row>{{"5"}}));
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(err)), (std::vector<Row>{{"3"}}));
}

TEST_P(RunOnDatabasesTest, FailingInsertReportsTheDriverAndKeepsEarlierRows) {
    for (int i = 1; i <= 5; ++i) {
        Insert("'n" + std::to_string(i) + "', " + std::to_string(i) + ", 0, '', NULL, 0");
    }
    SelectEveryColumn();
    // Once the tables exist, make the output table refuse its third record.
    const std::string table = odbc::QuoteIdentifier(out);
    job.monitor.PumpHook = [&] {
        if (job.monitor.ProgressRangeSeen == 0 || job.monitor.ProgressSteps != 0) {
            return;
        }
        job.monitor.PumpHook = nullptr;
        if (GetParam() == Database::Postgres) {
            job.Execute("ALTER TABLE " + table + " ADD CONSTRAINT refuse_third CHECK (RecordId <> 3)");
        } else {
            job.Execute("CREATE TRIGGER refuse_third BEFORE INSERT ON " + table +
                        " WHEN NEW.RecordId = 3 BEGIN SELECT RAISE(ABORT, 'record 3 refused'); END");
        }
    };

    EXPECT_FALSE(job.Run());

    const auto& m = job.monitor.Messages;
    const auto at = std::find(m.begin(), m.end(), "The database did not allow the addition of a record.");
    ASSERT_NE(at, m.end()) << ::testing::PrintToString(m);
    EXPECT_EQ(at[1], "Here is the error message that it returned:");
    EXPECT_EQ(at[2].rfind("SQLState:", 0), 0u);
    EXPECT_EQ(at[2].size(), 14u) << at[2];
    EXPECT_EQ(at[3].rfind("Error:", 0), 0u);
    EXPECT_EQ(at[4], "");
    EXPECT_EQ(at[5], "The batch job was aborted before having completed.");
    // Rows are written in groups, so the rest of the open group may have been read and answered before the
    // refusal was known; no later group is read, and nothing after the refused row is written.
    EXPECT_THAT(TheScript().Calls, ::testing::AllOf(::testing::Ge(3), ::testing::Le(5)));
    EXPECT_EQ(job.Query("SELECT RecordId FROM " + table + " ORDER BY RecordId"),
              (std::vector<Row>{{"1"}, {"2"}}));
}

// A row whose read fails (a view's column raises an error when that row is fetched) ends the job as aborted
// with the database's message lines; every row before it is kept, none after it is written. The same for
// the re-run, whose read of the error table's record ids fails.
TEST_P(RunOnDatabasesTest, AReadThatFailsAbortsTheJobAndKeepsTheRowsBeforeIt) {
    constexpr int Rows = 3000;
    constexpr int Failing = 2500;
    const bool pg = GetParam() == Database::Postgres;
    job.Execute("BEGIN");
    for (int i = 1; i <= Rows; ++i) {
        Insert("'n" + std::to_string(i) + "', " + std::to_string(i) + ", 0, '', NULL, 0");
    }
    job.Execute("COMMIT");
    // PostgreSQL divides by zero; SQLite overflows in abs(), both only for the failing row.
    const std::string boom =
        pg ? "1 / (\"qty\" - " + std::to_string(Failing) + ")" : "abs(-9223372036854775807 - 1)";
    const std::string view = UniqueName("Failing View");
    job.Execute("CREATE VIEW " + odbc::QuoteIdentifier(view) +
                " AS SELECT \"name\", \"qty\", CASE WHEN \"qty\" = " + std::to_string(Failing) + " THEN " +
                boom + " ELSE 0 END AS \"boom\" FROM " + odbc::QuoteIdentifier(input));
    job.config.InputTableName = {view, 1};
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2),
                                 InputField(view, "qty", 2, SQL_INTEGER)};
    SetAnswers({});

    EXPECT_FALSE(job.Run());

    ASSERT_TRUE(job.monitor.Outcome);
    EXPECT_EQ(job.monitor.Outcome->End, JobEnd::Aborted);
    EXPECT_EQ(job.monitor.Outcome->Reason, StopReason::DatabaseError);
    const auto& m = job.monitor.Messages;
    EXPECT_THAT(m, ::testing::Not(::testing::Contains("Job complete!")));
    const auto at = std::find(m.begin(), m.end(), "Couldn't retrieve records from table.");
    ASSERT_NE(at, m.end()) << ::testing::PrintToString(m);
    EXPECT_EQ(at[1].rfind("SQLState:", 0), 0u) << at[1];
    EXPECT_THAT(at[2], ::testing::HasSubstr(pg ? "division by zero" : "integer overflow"));
    EXPECT_EQ(m.back().rfind("Elapsed time is", 0), 0u);
    EXPECT_THAT(m, ::testing::Contains("The batch job was aborted before having completed."));

    // Every row written is one of the rows before the failing one, each once. Where the rows are read on a
    // connection of their own, SQLite steps through them one by one, so every row before the failing one
    // is kept; psqlODBC fetches a block of rows from its server cursor at a time, and a block that fails
    // brings no row of it. A view read on the job's own SQLite connection is read whole before its first
    // row, and its failure keeps none.
    const std::string written =
        job.Query("SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(out)).at(0).at(0).value();
    const int count = std::stoi(written);
    switch (GetParam()) {
    case Database::SqliteWal:
        EXPECT_EQ(count, Failing - 1);
        break;
    case Database::Postgres:
        EXPECT_GE(count, 2000);
        EXPECT_LE(count, Failing - 1);
        break;
    case Database::Sqlite:
        EXPECT_LE(count, Failing - 1);
        break;
    }
    if (count > 0) {
        EXPECT_EQ(job.Query("SELECT COUNT(*), MIN(RecordId), MAX(RecordId), MAX(\"" + view + "_qty\") FROM " +
                            odbc::QuoteIdentifier(out)),
                  (std::vector<Row>{{written, "1", written, written}}));
    }

    // The re-run's read of the record ids fails on its first row: a view stands for the error table.
    job.config.InputTableName = {input, 1};
    job.Execute("DROP TABLE " + odbc::QuoteIdentifier(err));
    job.Execute("CREATE VIEW " + odbc::QuoteIdentifier(err) +
                " AS SELECT '11' AS \"GRC\", '22' AS \"ReasonCode\", " +
                "CASE WHEN \"qty\" = " + std::to_string(Failing) + " THEN " + boom +
                " ELSE \"qty\" END AS \"BadRecordId\", \"name\", \"qty\", \"price\", \"note\", \"born\", "
                "\"big\" FROM " +
                odbc::QuoteIdentifier(input));
    const JobOutcome rerun = job.Rerun();
    EXPECT_EQ(rerun.End, JobEnd::Aborted);
    EXPECT_EQ(rerun.Reason, StopReason::DatabaseError);
    EXPECT_THAT(job.monitor.Messages, ::testing::Contains("Couldn't retrieve records from table."));
    EXPECT_THAT(job.monitor.Messages, ::testing::Not(::testing::Contains("Re-run complete!")));
    job.Execute("DROP VIEW " + odbc::QuoteIdentifier(err));
    job.Execute("DROP VIEW " + odbc::QuoteIdentifier(view));
}

// Groups of rows may be on their way to the database while the next rows are answered: a row refused in a
// later group keeps every row before it, in both tables, and nothing after it is written.
TEST_P(RunOnDatabasesTest, ARowRefusedInALaterGroupKeepsEveryRowBeforeItAndNoneAfter) {
    constexpr int Rows = 3500;
    constexpr int Refused = 2346;
    job.Execute("BEGIN");
    for (int i = 1; i <= Rows; ++i) {
        Insert("'n" + std::to_string(i) + "', " + std::to_string(i) + ", 0, '', NULL, 0");
    }
    job.Execute("COMMIT");
    job.output.SelectedFields = {InputField(input, "qty", 2, SQL_INTEGER)};
    // Every seventh row is rejected, so that both tables have rows in every group.
    std::vector<Answer> answers;
    for (int i = 1; i <= Rows; ++i) {
        answers.push_back(i % 7 == 0 ? Answer{"13", "Z"} : Answer{"00"});
    }
    SetAnswers(answers);
    const std::string table = odbc::QuoteIdentifier(out);
    job.monitor.PumpHook = [&] {
        if (job.monitor.ProgressRangeSeen == 0 || job.monitor.ProgressSteps != 0) {
            return;
        }
        job.monitor.PumpHook = nullptr;
        const std::string check = "RecordId <> " + std::to_string(Refused);
        if (GetParam() == Database::Postgres) {
            job.Execute("ALTER TABLE " + table + " ADD CONSTRAINT refuse_one CHECK (" + check + ")");
        } else {
            job.Execute("CREATE TRIGGER refuse_one BEFORE INSERT ON " + table + " WHEN NOT (NEW." + check +
                        ") BEGIN SELECT RAISE(ABORT, 'record refused'); END");
        }
    };

    EXPECT_FALSE(job.Run());

    const auto& m = job.monitor.Messages;
    const auto at = std::find(m.begin(), m.end(), "The database did not allow the addition of a record.");
    ASSERT_NE(at, m.end()) << ::testing::PrintToString(m);
    ASSERT_GE(m.end() - at, 6);
    EXPECT_EQ(at[1], "Here is the error message that it returned:");
    EXPECT_EQ(at[4], "");
    EXPECT_EQ(at[5], "The batch job was aborted before having completed.");
    EXPECT_EQ(std::count(m.begin(), m.end(), "Here is the error message that it returned:"), 1);
    std::vector<Row> accepted;
    std::vector<Row> rejected;
    for (int i = 1; i < Refused; ++i) {
        (i % 7 == 0 ? rejected : accepted).push_back({std::to_string(i)});
    }
    EXPECT_EQ(job.Query("SELECT RecordId FROM " + table + " ORDER BY RecordId"), accepted);
    EXPECT_EQ(job.Query("SELECT \"BadRecordId\" FROM " + odbc::QuoteIdentifier(err) + " ORDER BY 1"),
              rejected);
}

// An input column named like one of the error table's own columns (as the database compares names) keeps
// its values under a name of its own; the job runs instead of failing at the creation of the error table.
TEST_P(RunOnDatabasesTest, InputColumnsNamedLikeTheErrorTablesOwnAreRenamed) {
    const std::string clashing = UniqueName("Clash");
    job.Execute("CREATE TABLE " + odbc::QuoteIdentifier(clashing) +
                " (\"street\" VARCHAR(20), \"grc\" VARCHAR(5), \"BadRecordId\" VARCHAR(5), \"Input_GRC\" "
                "VARCHAR(5))");
    job.Execute("INSERT INTO " + odbc::QuoteIdentifier(clashing) + " VALUES ('MAIN', 'g', 'b', 'i')");
    job.config.InputTableName = {clashing, 1};
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
    SetAnswers({{"13", "Z"}});

    ASSERT_TRUE(job.Run()) << ::testing::PrintToString(job.monitor.Messages);

    std::vector<odbc::ColumnInfo> columns;
    odbc::Diagnostic diag;
    ASSERT_NO_THROW(columns = odbc::ListColumns(job.connection, err));
    std::vector<std::string> names;
    for (const odbc::ColumnInfo& column : columns) {
        names.push_back(column.Name);
    }
    // SQLite compares names without regard to case, PostgreSQL's quoted names keep it.
    const std::vector<std::string> expected =
        GetParam() != Database::Postgres
            ? std::vector<std::string>{"GRC",         "ReasonCode",        "BadRecordId", "street",
                                       "Input_grc_2", "Input_BadRecordId", "Input_GRC"}
            : std::vector<std::string>{"GRC", "ReasonCode",        "BadRecordId", "street",
                                       "grc", "Input_BadRecordId", "Input_GRC"};
    EXPECT_EQ(names, expected);
    const auto rows = job.Query("SELECT * FROM " + odbc::QuoteIdentifier(err));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][4], "g");
    EXPECT_EQ(rows[0][5], "b");
    EXPECT_EQ(rows[0][6], "i");
    job.Execute("DROP TABLE " + odbc::QuoteIdentifier(clashing));
}

// Sinks that would meet in one table, and names the database would cut, are refused before anything is
// dropped: the old results stay.
TEST_P(RunOnDatabasesTest, AJobThatCannotRunDropsNothing) {
    Insert("'x', 1, 1.0, 'n', NULL, 1");
    job.Execute("CREATE TABLE " + odbc::QuoteIdentifier(out) + " (\"Old\" INTEGER)");
    job.Execute("INSERT INTO " + odbc::QuoteIdentifier(out) + " VALUES (7)");
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
    struct Case {
        std::string Error;
        std::string Line;
    };
    std::vector<Case> cases = {{out, "are one and the same; each needs its own table."},
                               {input, "is the input table"}};
    if (GetParam() != Database::Postgres) {
        // SQLite takes names that differ only in case for the same table.
        std::string upper = out;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        cases.push_back({upper, "are one and the same"});
    } else {
        cases.push_back(
            {std::string(70, 'e'), "is 70 bytes long; the database keeps table names of at most 63 bytes."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        job.output.ErrorTableName = c.Error;
        EXPECT_FALSE(job.Run());
        const auto& m = job.monitor.Messages;
        ASSERT_FALSE(m.empty());
        EXPECT_THAT(m.front(), ::testing::HasSubstr(c.Line));
        EXPECT_EQ(job.Query("SELECT \"Old\" FROM " + odbc::QuoteIdentifier(out)), (std::vector<Row>{{"7"}}));
    }
}

// A field selected twice (a shape make and show take) would give the output table two columns of one name:
// the database refuses it only after the old table is dropped. The check and the run's start refuse it.
TEST_P(RunOnDatabasesTest, TwoOutputColumnsOfOneNameAreRefusedBeforeAnythingIsDropped) {
    Insert("'x', 1, 1.0, 'n', NULL, 1");
    job.Execute("CREATE TABLE " + odbc::QuoteIdentifier(out) + " (\"Old\" INTEGER)");
    job.Execute("INSERT INTO " + odbc::QuoteIdentifier(out) + " VALUES (7)");
    const auto grc = [] { return std::make_shared<OutputField>("WA1_GRC", 1, 716, 2); };
    struct Case {
        OutputFieldList Fields;
        std::string Line;
    };
    std::vector<Case> cases = {
        {{grc(), grc()}, "The output field WA1_GRC is selected twice (entries 0 and 1 of SelectedFields)"},
        {{grc(), std::make_shared<OutputField>("recordid", 1, 716, 2)},
         "The output field recordid would be a second column RecordId"},
    };
    if (GetParam() != Database::Postgres) {
        // SQLite takes names that differ only in case for one column.
        cases.push_back({{grc(), std::make_shared<OutputField>("wa1_grc", 1, 716, 2)},
                         "The output fields WA1_GRC and wa1_grc name one column"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        job.output.SelectedFields = c.Fields;
        const JobCheck check = job.Check();
        ASSERT_FALSE(check.CanRun());
        EXPECT_THAT(check.Problems.front().Text, ::testing::HasSubstr(c.Line));
        job.output.SelectedFields = c.Fields;
        job.monitor.Messages.clear();
        EXPECT_FALSE(job.Run());
        ASSERT_FALSE(job.monitor.Messages.empty());
        EXPECT_THAT(job.monitor.Messages.front(), ::testing::HasSubstr(c.Line));
        EXPECT_EQ(job.Query("SELECT \"Old\" FROM " + odbc::QuoteIdentifier(out)), (std::vector<Row>{{"7"}}));
    }
    // Text files have no columns: the same field twice is two fields of each line.
    job.output.SelectedFields = {grc(), grc()};
    job.output.WriteToTextFiles = 1;
    job.output.OutputTableName = dir.File("out.csv");
    job.output.ErrorTableName = dir.File("err.csv");
    EXPECT_TRUE(job.Check().CanRun());
}

INSTANTIATE_TEST_SUITE_P(Databases, RunOnDatabasesTest,
                         ::testing::Values(Database::Sqlite, Database::SqliteWal, Database::Postgres),
                         [](const auto& info) {
                             switch (info.param) {
                             case Database::Sqlite:
                                 return "Sqlite";
                             case Database::SqliteWal:
                                 return "SqliteWal";
                             case Database::Postgres:
                                 break;
                             }
                             return "Postgres";
                         });

} // namespace
} // namespace qeltraq::test
