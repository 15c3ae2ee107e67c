// Re-runs of a job's rejects against the real databases, with a scripted engine: rows that now pass move to
// the output with their record ids, the others stay with their new codes, and however a re-run ends every
// row is in exactly one place.

#include "job/JobRerun.h"
#include "tests/batch/JobHarness.h"
#include "tests/batch/SharedDatabase.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace qeltraq::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Tests re-running a job's rejected rows against SQLite and PostgreSQL, and against text files,
// with scripted or fixed engines. RunWithRejects fills the input table and runs the job once with
// every row rejected. job.Rerun then sends the error table's rows through the engine again: rows
// that pass move to the output table under their record ids, and the rest stay with their new
// codes. The tests check the monitor's counts line, the rows in both tables, the index the
// re-run's lookups use, and that a cancel or a refused write leaves each record id in exactly one
// table. They also check the problems that stop a re-run before it starts, two concurrent re-runs
// on one shared database, and file mode, where a new error file replaces the old one.
enum class Database { Sqlite, Postgres };

class RerunTest : public ::testing::TestWithParam<Database> {
  protected:
    // SQLite gets a file in the fixture's folder. When no PostgreSQL server is configured, the
    // constructor throws with the reason.
    static std::string ConnectionString(Database database, const TempDir& dir) {
        if (database == Database::Sqlite) {
            return SqliteConnectionString(dir.File("job.sqlite"));
        }
        const auto conn = PostgresConnectionString();
        if (!conn) {
            throw std::runtime_error("the PostgreSQL test server is not running");
        }
        return *conn;
    }

    // Unlike the first run in each test, the input rows are added per test. Both input columns are
    // selected, n as an integer, so moved rows carry every input value.
    RerunTest()
        : job(ConnectionString(GetParam(), dir)), input(UniqueName("Input")), out(UniqueName("Out")),
          err(UniqueName("Err")) {
        job.Execute("CREATE TABLE " + odbc::QuoteIdentifier(input) +
                    " (\"street\" VARCHAR(40), \"n\" INTEGER)");
        job.config.InputTableName = {input, 1};
        job.output.OutputTableName = out;
        job.output.ErrorTableName = err;
        job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2),
                                     InputField(input, "street", 1, SQL_VARCHAR),
                                     InputField(input, "n", 2, SQL_INTEGER)};
    }

    // Each table is dropped separately, and DatabaseError is ignored, so a missing table does not
    // stop the other drops.
    ~RerunTest() override {
        for (const std::string& table : {input, out, err}) {
            try {
                job.Execute("DROP TABLE " + odbc::QuoteIdentifier(table));
            } catch (const odbc::DatabaseError&) {
            }
        }
    }

    // Rows "s1", 1 to "sN", N, all rejected by a first run.
    void RunWithRejects(int rows) {
        // Inserts are grouped 500 to a transaction: BEGIN before rows 1, 501, 1001 and so on, and
        // COMMIT after each multiple of 500 and after the last row. For 1,200 rows, the commits
        // come after rows 500, 1000 and 1200.
        for (int i = 1; i <= rows; ++i) {
            if (i % 500 == 1) {
                job.Execute("BEGIN");
            }
            job.Execute("INSERT INTO " + odbc::QuoteIdentifier(input) + " VALUES ('s" + std::to_string(i) +
                        "', " + std::to_string(i) + ")");
            if (i % 500 == 0 || i == rows) {
                job.Execute("COMMIT");
            }
        }
        SetAnswers({{"11", "S"}});
        // An ASSERT in a void helper only returns from the helper, so a failed first run is
        // recorded and the calling test still goes on.
        ASSERT_TRUE(job.Run()) << ::testing::PrintToString(job.monitor.Messages);
    }

    // The first column of each row is parsed as a number; a NULL makes value() throw. The result
    // is sorted, so comparisons do not depend on the order the database returns rows in.
    std::vector<long> Ids(const std::string& table, const std::string& column) {
        std::vector<long> ids;
        for (const Row& row : job.Query("SELECT " + column + " FROM " + odbc::QuoteIdentifier(table))) {
            ids.push_back(std::stol(row.at(0).value()));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Every record id of the input in the output or the error table, none in both; the ids in the output.
    std::vector<long> ExpectEveryRowInOnePlace(int rows) {
        const std::vector<long> moved = Ids(out, "RecordId");
        const std::vector<long> kept = Ids(err, "\"BadRecordId\"");
        std::vector<long> all = moved;
        all.insert(all.end(), kept.begin(), kept.end());
        std::sort(all.begin(), all.end());
        // The ids 1 to rows, which is what the input's record ids are, as the checks of moved rows
        // below show.
        std::vector<long> expected(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            expected[static_cast<std::size_t>(i)] = i + 1;
        }
        EXPECT_EQ(all, expected);
        // The moved ids come back sorted, so a caller can check how many there are and which is
        // the last.
        return moved;
    }

    // Checks the first monitor message that contains " rows re-run, ". If there is none, an empty
    // string is compared, so the failure shows every message.
    std::string CountsLine(const std::string& counts) {
        const auto& m = job.monitor.Messages;
        const auto found = std::find_if(m.begin(), m.end(), [](const std::string& line) {
            return line.find(" rows re-run, ") != std::string::npos;
        });
        EXPECT_EQ(found != m.end() ? *found : "", counts) << ::testing::PrintToString(m);
        return counts;
    }

    TempDir dir;
    JobHarness job;
    std::string input;
    std::string out;
    std::string err;
};

TEST_P(RerunTest, RowsThatNowPassMoveWithTheirIdsAndTheOthersGetTheirNewCodes) {
    RunWithRejects(4);
    // The user corrects rows 2 and 4; the scripted engine lets through what starts with "fixed".
    job.Execute("UPDATE " + odbc::QuoteIdentifier(err) +
                " SET \"street\" = 'fixed 2' WHERE \"BadRecordId\" = 2");
    // Rows 1 and 3 keep their first-run streets.
    job.Execute("UPDATE " + odbc::QuoteIdentifier(err) +
                " SET \"street\" = 'fixed 4' WHERE \"BadRecordId\" = 4");
    // Answers in record order: 1 gets 12 A and is rejected, 2 gets 00, 3 gets 13 B and is
    // rejected, and 4 gets 01 W. Record 4 passing shows that 01 counts as accepted.
    SetAnswers({{"12", "A"}, {"00"}, {"13", "B"}, {"01", "W"}});

    const JobOutcome outcome = job.Rerun();

    ASSERT_EQ(outcome.End, JobEnd::Completed) << ::testing::PrintToString(job.monitor.Messages);
    EXPECT_EQ(outcome.RowsProcessed, 4u);
    EXPECT_EQ(outcome.RowsRejected, 2u);
    CountsLine("4 rows re-run, 2 now accepted, 2 still rejected.");
    // The first message names the error table and how many rows it holds when the re-run starts.
    EXPECT_EQ(job.monitor.Messages.front(),
              "Re-running the rejected records of Error Table " + err + ". This table has 4 records.");
    // The output record is the run's: the record id, the chosen fields, the corrected value.
    EXPECT_EQ(job.Query("SELECT RecordId, \"WA1_GRC\", \"" + input + "_street\", \"" + input + "_n\" FROM " +
                        odbc::QuoteIdentifier(out) + " ORDER BY RecordId"),
              (std::vector<Row>{{"2", "00", "fixed 2", "2"}, {"4", "01", "fixed 4", "4"}}));
    const auto errors = job.Query("SELECT \"GRC\", \"ReasonCode\", \"BadRecordId\", \"street\", \"n\" FROM " +
                                  odbc::QuoteIdentifier(err) + " ORDER BY \"BadRecordId\"");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0][0], "12");
    // Only the first character of ReasonCode is compared, so whatever the column holds after the
    // code does not matter.
    EXPECT_EQ(errors[0][1].value().substr(0, 1), "A");
    EXPECT_EQ(errors[1][0], "13");
    EXPECT_EQ(errors[1][1].value().substr(0, 1), "B");
    // The rows that stay keep their record ids and their uncorrected streets.
    EXPECT_EQ(
        (std::vector<std::optional<std::string>>{errors[0][2], errors[0][3], errors[1][2], errors[1][3]}),
        (std::vector<std::optional<std::string>>{"1", "s1", "3", "s3"}));

    // Nothing left that passes: nothing moves. Nothing left at all: nothing to do.
    SetAnswers({{"12", "A"}});
    // Every remaining row is answered 12 A, so nothing moves and both rows stay.
    ASSERT_EQ(job.Rerun().End, JobEnd::Completed);
    CountsLine("2 rows re-run, 0 now accepted, 2 still rejected.");
    EXPECT_EQ(Ids(err, "\"BadRecordId\""), (std::vector<long>{1, 3}));
    job.Execute("DELETE FROM " + odbc::QuoteIdentifier(err));
    // An empty error table is not an error: the re-run completes, says there is nothing to do, and
    // reports zero counts.
    ASSERT_EQ(job.Rerun().End, JobEnd::Completed);
    EXPECT_THAT(job.monitor.Messages, Contains("There are no rejected records to re-run."));
    CountsLine("0 rows re-run, 0 now accepted, 0 still rejected.");
}

// Each row of a re-run is read, removed or updated by its record id: without an index every one of those
// reads the whole error table, and the re-run's time grows with the square of its rows. The plan of the
// removal must find the row through an index.
TEST_P(RerunTest, ARerunFindsItsRowsThroughAnIndexOfTheirRecordIds) {
    RunWithRejects(3);
    SetAnswers({{"12", "A"}});
    // The plan is read after a re-run has run on this table.
    ASSERT_EQ(job.Rerun().End, JobEnd::Completed) << ::testing::PrintToString(job.monitor.Messages);

    const std::string table = odbc::QuoteIdentifier(err);
    std::string plan;
    // The last column of SQLite's EXPLAIN QUERY PLAN holds the step's text. PostgreSQL's EXPLAIN
    // gives one text column per plan line.
    if (GetParam() == Database::Sqlite) {
        for (const Row& row :
             job.Query("EXPLAIN QUERY PLAN DELETE FROM " + table + " WHERE \"BadRecordId\" = 2")) {
            plan += row.back().value_or("") + "\n";
        }
    } else {
        // Too few rows for the planner to prefer the index on its own.
        job.Execute("SET enable_seqscan = off");
        for (const Row& row : job.Query("EXPLAIN DELETE FROM " + table + " WHERE \"BadRecordId\" = 2")) {
            plan += row.at(0).value_or("") + "\n";
        }
        // Turned back on, so statements that later run on this connection are planned as usual.
        job.Execute("SET enable_seqscan = on");
    }
    // Matches SQLite's "USING INDEX" wording and PostgreSQL's "Index Scan" or "Index Cond" lines.
    EXPECT_THAT(plan, ::testing::ContainsRegex("INDEX|Index")) << plan;
}

TEST_P(RerunTest, TheTwoCodeFunctionPassesOnEitherCodeAndKeepsBothNewCodes) {
    // Under F1B each answer holds two code pairs, and the error table gains GRC2 and ReasonCode2
    // columns.
    job.config.FunctionId = {"F1B", 1};
    job.Execute("INSERT INTO " + odbc::QuoteIdentifier(input) + " VALUES ('a', 1)");
    job.Execute("INSERT INTO " + odbc::QuoteIdentifier(input) + " VALUES ('b', 2)");
    SetAnswers({{"11", "X", "22", "Y"}});
    ASSERT_TRUE(job.Run());
    // Row 1's second pair is 00, so it passes even though its first code, 11, would reject it. Row
    // 2's pairs are 12 B and 13 C, so it stays.
    SetAnswers({{"11", "A", "00", " "}, {"12", "B", "13", "C"}});

    ASSERT_EQ(job.Rerun().End, JobEnd::Completed) << ::testing::PrintToString(job.monitor.Messages);

    EXPECT_EQ(Ids(out, "RecordId"), (std::vector<long>{1}));
    const auto errors =
        job.Query("SELECT \"GRC\", \"ReasonCode\", \"GRC2\", \"ReasonCode2\", \"BadRecordId\" FROM " +
                  odbc::QuoteIdentifier(err));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0], "12");
    EXPECT_EQ(errors[0][1].value().substr(0, 1), "B");
    EXPECT_EQ(errors[0][2], "13");
    EXPECT_EQ(errors[0][3].value().substr(0, 1), "C");
    EXPECT_EQ(errors[0][4], "2");
}

TEST_P(RerunTest, ACancelKeepsTheRowsDoneAndEveryRowInOnePlace) {
    RunWithRejects(2500);
    SetAnswers({{"00"}});
    // The monitor cancels at step 1,500 of 2,500, with every row accepted up to then.
    job.monitor.CancelAtStep = 1500;

    const JobOutcome outcome = job.Rerun();

    EXPECT_EQ(outcome.End, JobEnd::Cancelled);
    EXPECT_THAT(job.monitor.Messages, Contains("The batch job was aborted by the user."));
    CountsLine("1500 rows re-run, 1500 now accepted, 0 still rejected.");
    // The 1,500 rows done before the cancel stay moved. Since they are ids 1 to 1,500, the re-run
    // takes rows in record-id order.
    const std::vector<long> moved = ExpectEveryRowInOnePlace(2500);
    ASSERT_EQ(moved.size(), 1500u);
    EXPECT_EQ(moved.back(), 1500);
}

TEST_P(RerunTest, AFailureTakesBackTheOpenGroupAndKeepsEveryRowInOnePlace) {
    RunWithRejects(1200);
    // The output table refuses record 1100: its row fails between writes of its group.
    const std::string table = odbc::QuoteIdentifier(out);
    // PostgreSQL refuses record 1100 with a CHECK constraint, and SQLite with a trigger that
    // raises ABORT.
    if (GetParam() == Database::Postgres) {
        job.Execute("ALTER TABLE " + table + " ADD CONSTRAINT refuse_1100 CHECK (RecordId <> 1100)");
    } else {
        job.Execute("CREATE TRIGGER refuse_1100 BEFORE INSERT ON " + table +
                    " WHEN NEW.RecordId = 1100 BEGIN SELECT RAISE(ABORT, 'record 1100 refused'); END");
    }
    SetAnswers({{"00"}});

    const JobOutcome outcome = job.Rerun();

    EXPECT_EQ(outcome.End, JobEnd::Aborted);
    const auto& m = job.monitor.Messages;
    const auto at = std::find(m.begin(), m.end(), "The database did not allow the addition of a record.");
    ASSERT_NE(at, m.end()) << ::testing::PrintToString(m);
    EXPECT_THAT(m, Contains("The batch job was aborted before having completed."));
    const std::vector<long> moved = ExpectEveryRowInOnePlace(1200);
    // Whatever groups were committed before the failing one stay moved, and the counts say so.
    EXPECT_EQ(moved.size(), outcome.RowsProcessed);
    EXPECT_LT(moved.size(), 1100u);
    CountsLine(std::to_string(moved.size()) + " rows re-run, " + std::to_string(moved.size()) +
               " now accepted, 0 still rejected.");
}

TEST_P(RerunTest, ARerunThatCannotStartSaysWhy) {
    RunWithRejects(1);
    // Each case changes the job so that the re-run cannot start, and gives the one problem it must
    // report.
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        std::string Problem;
    };
    const std::vector<Case> cases = {
        {"errors only", [this] { job.output.OutputType = output_type::ErrorsOnly; },
         "The job's output type is \"Errors Only\": it writes no output, so the rows that now pass would "
         "have "
         "nowhere to go. Give the job an output type with output fields to re-run its rejects."},
        {"no error table", [this] { job.output.ErrorTableName = err + "Gone"; },
         "The error table " + err + "Gone does not exist; run the job first."},
        {"no output table", [this] { job.output.OutputTableName = out + "Gone"; },
         "The output table " + out + "Gone does not exist; run the job first."},
        {"not an error table", [this] { job.output.ErrorTableName = input; },
         "The table " + input +
             " is not an error table of this job: its first columns are not GRC, ReasonCode, "
             "BadRecordId."},
        {"error table of the two-code function",
         [this] {
             // Under the two-code function, the one-code error table written by the first run no
             // longer matches the columns it expects.
             job.config.FunctionId = {"F1B", 1};
         },
         "The table " + err +
             " is not an error table of this job: its first columns are not GRC, ReasonCode, "
             "GRC2, ReasonCode2, BadRecordId."},
        // Last, since it changes the input table.
        {"input table changed since the run",
         [this] {
             // Adds a third input column, while the error table holds two. The change is to the
             // database, so the configuration copies below cannot undo it.
             job.Execute("ALTER TABLE " + odbc::QuoteIdentifier(input) + " ADD COLUMN \"extra\" INTEGER");
         },
         "The error table " + err + " holds 2 input columns, but input table " + input +
             " has 3; it was written for another table."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Copies taken before Arrange, so each case starts from the fixture's configuration and
        // output settings.
        const Configuration config = job.config;
        const OutputConfiguration output = job.output;
        c.Arrange();
        ScriptedFunction function(job.config);
        Job rerun(job.connection, job.config, job.output, job.prompter, function, &ScriptedQelgeo);
        // CheckRerun lists problems without running. Rerun then aborts with the same text as its
        // first message.
        EXPECT_THAT(rerun.CheckRerun(), ElementsAre(c.Problem));
        EXPECT_EQ(rerun.Rerun(job.monitor, job.monitor.Cancel).End, JobEnd::Aborted);
        EXPECT_EQ(job.monitor.Messages.front(), c.Problem);
        job.config = config;
        job.output = output;
    }
    // None of the refused re-runs touched the error table: record 1 is still there.
    EXPECT_EQ(Ids(err, "\"BadRecordId\""), (std::vector<long>{1}));
}

TEST_P(RerunTest, RowsThatCannotBeToldApartByTheirIdStopTheRerunBeforeItWrites) {
    RunWithRejects(2);
    const std::string table = odbc::QuoteIdentifier(err);
    // The changes add up: the second case runs on a table that already holds record 2 twice, and
    // sets both of those rows' ids to NULL.
    const struct {
        const char* Name;
        std::string Change;
        std::string Message;
    } cases[] = {
        {"an id twice", "INSERT INTO " + table + " SELECT * FROM " + table + " WHERE \"BadRecordId\" = 2",
         "The error table " + err +
             " holds record id 2 more than once; a re-run moves rows by their record id, so every row needs "
             "its own."},
        {"no id", "UPDATE " + table + " SET \"BadRecordId\" = NULL WHERE \"BadRecordId\" = 2",
         "The error table " + err +
             " holds a row whose record id (NULL) is no record id; a re-run moves rows by their record id, "
             "so "
             "every row needs one."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        job.Execute(c.Change);
        SetAnswers({{"00"}});
        EXPECT_EQ(job.Rerun().End, JobEnd::Aborted);
        EXPECT_THAT(job.monitor.Messages, Contains(c.Message));
        // The scripted engine was never called, so the check happens before any row is tried.
        EXPECT_EQ(TheScript().Calls, 0);
        EXPECT_EQ(Ids(out, "RecordId"), std::vector<long>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, RerunTest, ::testing::Values(Database::Sqlite, Database::Postgres),
                         [](const auto& info) {
                             // The names become part of each instantiated test's name.
                             return info.param == Database::Sqlite ? "Sqlite" : "Postgres";
                         });

// Writes the two code bytes into the work area at GRC's offset, with no terminator and nothing
// else changed.
void Answering(char* wa1, const char* code) {
    std::memcpy(wa1 + wa1::GRC.Offset, code, 2);
}
// These engines ignore their second work area and give every row the same code: 42 rejects every
// row, and 00 accepts every row.
void RejectingEngine(char* wa1, char*) {
    Answering(wa1, "42");
}
void AcceptingEngine(char* wa1, char*) {
    Answering(wa1, "00");
}

// Two re-runs on one database at once both complete: neither gives up with "database is locked" because
// its transaction began with the read of a page.
TEST(RerunThreads, TwoRerunsOnOneDatabaseBothComplete) {
    for (const SharedDatabase::Case& c : SharedDatabase::Cases()) {
        SCOPED_TRACE(c.Name);
        SharedDatabase database(c, 12); // 4,096 rows
        // Two sides share one database. Each one's first run rejects all of its rows into its own
        // error table.
        for (int n = 0; n < 2; ++n) {
            SharedDatabase::Side& side = database.AddSide();
            Job job(side.connection, side.config, side.output, side.prompter, &RejectingEngine);
            ASSERT_EQ(job.Run(side.observer, side.observer.Cancel).End, JobEnd::Completed);
        }
        // Both re-runs run at once, one per side, each on its own side's connection and tables,
        // with an engine that accepts every row.
        database.OnThreads([](SharedDatabase::Side& side) {
            Job job(side.connection, side.config, side.output, side.prompter, &AcceptingEngine);
            side.outcome = job.Rerun(side.observer, side.observer.Cancel);
        });
        // Each side must have completed and moved all 4,096 of its rows, leaving its error table
        // empty.
        for (const auto& side : database.Sides) {
            EXPECT_EQ(side->outcome.End, JobEnd::Completed)
                << ::testing::PrintToString(side->observer.Messages);
            EXPECT_EQ(database.Count(side->output.OutputTableName), "4096");
            EXPECT_EQ(database.Count(side->output.ErrorTableName), "0");
        }
    }
}

// File mode: the error file is rewritten beside the old one and replaces it, so the records not re-run keep
// their bytes.
class RerunFileTest : public ::testing::Test {
  protected:
    // Four input rows in file mode. Row 1 passes and rows 2 to 4 are rejected, as each test's
    // first look at the files shows.
    RerunFileTest() : job(SqliteConnectionString(dir.File("job.sqlite"))) {
        job.Execute("CREATE TABLE Input (\"street\" VARCHAR(40), \"n\" INTEGER)");
        for (int i = 1; i <= 4; ++i) {
            job.Execute("INSERT INTO Input VALUES ('s" + std::to_string(i) + "', " + std::to_string(i) + ")");
        }
        job.config.InputTableName = {"Input", 1};
        job.output.WriteToTextFiles = 1;
        job.output.OutputTableName = dir.File("out.csv");
        job.output.ErrorTableName = dir.File("err.csv");
        job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2),
                                     InputField("Input", "street", 1, SQL_VARCHAR)};
        SetAnswers({{"00"}, {"11", "S"}});
        // A gtest ASSERT cannot stop a constructor, so a failed first run throws, and the test
        // fails before its body runs.
        if (!job.Run()) {
            throw std::runtime_error("the first run failed");
        }
    }

    // Replaces the error file's bytes exactly; binary mode keeps CR characters and a missing final
    // newline as given.
    void WriteErrors(const std::string& bytes) {
        std::ofstream(dir.File("err.csv"), std::ios::binary) << bytes;
    }

    TempDir dir;
    JobHarness job;
};

TEST_F(RerunFileTest, MovesPassingLinesAndKeepsTheHeaderAndTheOtherLines) {
    // The job's own error file has no header line, and every field is quoted.
    ASSERT_EQ(ReadFile(dir.File("err.csv")), "\"11\",\"S\",\"2\",\"s2\",\"2\"\n"
                                             "\"11\",\"S\",\"3\",\"s3\",\"3\"\n"
                                             "\"11\",\"S\",\"4\",\"s4\",\"4\"\n");
    // A header line, a corrected row 3 with a quote in it, and a value that spans two lines.
    WriteErrors("\"GRC\",\"ReasonCode\",\"BadRecordId\",\"street\",\"n\"\n"
                "\"11\",\"S\",\"2\",\"s2\",\"2\"\n"
                "\"11\",\"S\",\"3\",\"the \"\"fixed\"\" 3\",\"3\"\n"
                "\"11\",\"S\",\"4\",\"s4\nsecond line\",\"4\"\n");
    // Answers in the order of the records re-run: 2 gets 12 Z, 3 gets 00, and 4 gets 13 Q.
    SetAnswers({{"12", "Z"}, {"00"}, {"13", "Q"}});

    ASSERT_EQ(job.Rerun().End, JobEnd::Completed) << ::testing::PrintToString(job.monitor.Messages);

    EXPECT_THAT(job.monitor.Messages, Contains("3 rows re-run, 1 now accepted, 2 still rejected."));
    // Record 3 is appended after the first run's record 1, with its corrected street. The output
    // holds record id, GRC and street, because n is not selected here.
    EXPECT_EQ(ReadFile(dir.File("out.csv")), "\"1\",\"00\",\"s1\"\n"
                                             "\"3\",\"00\",\"the \"\"fixed\"\" 3\"\n");
    // The header line stays first. The rows that stay get their new codes, and the value that
    // spans two lines is written back whole.
    EXPECT_EQ(ReadFile(dir.File("err.csv")), "\"GRC\",\"ReasonCode\",\"BadRecordId\",\"street\",\"n\"\n"
                                             "\"12\",\"Z\",\"2\",\"s2\",\"2\"\n"
                                             "\"13\",\"Q\",\"4\",\"s4\nsecond line\",\"4\"\n");
    // The file the new error file was written to is gone once it has replaced the old one.
    EXPECT_FALSE(std::filesystem::exists(RerunErrorFilePath(dir.File("err.csv"))));
}

TEST_F(RerunFileTest, ACancelPutsTheLinesNotReRunBackUnchanged) {
    // Written by hand in another quoting: a line not re-run keeps its bytes.
    WriteErrors("\"11\",\"S\",\"2\",\"s2\",\"2\"\n11,S,3,s3,3\r\n\"11\",\"S\",\"4\",\"s4\",\"4\"");
    SetAnswers({{"00"}});
    job.monitor.CancelAtStep = 1;

    EXPECT_EQ(job.Rerun().End, JobEnd::Cancelled);

    EXPECT_THAT(job.monitor.Messages, Contains("1 rows re-run, 1 now accepted, 0 still rejected."));
    // Only record 2 was re-run before the cancel, so it moved to the output.
    EXPECT_EQ(ReadFile(dir.File("out.csv")), "\"1\",\"00\",\"s1\"\n\"2\",\"00\",\"s2\"\n");
    // The lines not re-run keep their bytes, including the CRLF and the unquoted fields. The last
    // line now ends with a newline.
    EXPECT_EQ(ReadFile(dir.File("err.csv")), "11,S,3,s3,3\r\n\"11\",\"S\",\"4\",\"s4\",\"4\"\n");
}

TEST_F(RerunFileTest, AFileThatIsNoErrorFileOfTheJobChangesNothing) {
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Problem;
    } cases[] = {
        {"too few fields", "\"11\",\"S\",\"2\",\"s2\",\"2\"\n\"11\",\"S\",\"3\",\"s3\"\n",
         "Line 2 of error file " + dir.File("err.csv") +
             " is not an error record of this job: an error record has 5 fields, the record id in field 3."},
        {"text after a closing quote", "\"11\",\"S\",\"2\",\"s2,\"2\"\n",
         "The error file " + dir.File("err.csv") +
             " cannot be re-run: line 1 has text after a closing quote."},
        {"quote left open", "\"11\",\"S\",\"2\",\"s2\",\"2\"\n\"11\",\"S\",\"3\",\"s3\n",
         "The error file " + dir.File("err.csv") +
             " cannot be re-run: the quote opened on line 2 is never closed."},
    };
    // Each case rewrites the error file. The re-run must abort with its message and leave both
    // files exactly as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteErrors(c.Bytes);
        SetAnswers({{"00"}});
        EXPECT_EQ(job.Rerun().End, JobEnd::Aborted);
        EXPECT_THAT(job.monitor.Messages, Contains(c.Problem));
        EXPECT_EQ(ReadFile(dir.File("err.csv")), c.Bytes);
        EXPECT_EQ(ReadFile(dir.File("out.csv")), "\"1\",\"00\",\"s1\"\n");
    }
}

TEST_F(RerunFileTest, AFailureBeforeTheEndLeavesBothFilesAsTheyWere) {
    // A folder at the path where the new error file would be written means that file cannot be
    // opened.
    const std::string errors = ReadFile(dir.File("err.csv"));
    // The new error file cannot be made: a folder is in its place.
    std::filesystem::create_directory(RerunErrorFilePath(dir.File("err.csv")));
    SetAnswers({{"00"}});

    EXPECT_EQ(job.Rerun().End, JobEnd::Aborted);

    EXPECT_THAT(job.monitor.Messages, Contains("Could not open error file."));
    // The failed re-run changed neither file: the error file keeps its bytes, and the output keeps
    // only record 1.
    EXPECT_EQ(ReadFile(dir.File("err.csv")), errors);
    EXPECT_EQ(ReadFile(dir.File("out.csv")), "\"1\",\"00\",\"s1\"\n");
}

} // namespace
} // namespace qeltraq::test
