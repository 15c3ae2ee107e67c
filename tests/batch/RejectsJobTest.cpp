// The job's side of the rejects grid, on the real databases with a scripted engine: the error records read in
// slices, rows tried without anything written, corrections written back all or none; and an error file
// rewritten with only the corrected records changed, byte for byte.

#include "job/Job.h"
#include "tests/batch/JobHarness.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qeltraq::test {
namespace {

// Tests the rejects grid's calls on Job, against SQLite and PostgreSQL and against an error file,
// using a scripted engine. The fixture fills a five-row input table and runs the job once, so
// every row is in the error table before a test starts. A Job built on the harness's connection
// and configuration then hands out a RejectReader, which reads error records in slices and gives
// their layout and code texts. TryRows runs the engine over candidate rows without writing
// anything. SaveRejectEdits writes corrections, keyed by record id and input column index, either
// all of them or none.
enum class Database { Sqlite, Postgres };

class RejectsJobTest : public ::testing::TestWithParam<Database> {
  protected:
    // SQLite gets a database file in the fixture's temporary folder. When no PostgreSQL server is
    // configured, the constructor throws, so the test fails with the reason instead of running
    // without a database.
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

    // Only street is selected as an output field, but both input columns still show up in the
    // reader's layout.
    RejectsJobTest()
        : job(ConnectionString(GetParam(), dir)), input(UniqueName("Input")), out(UniqueName("Out")),
          err(UniqueName("Err")) {
        job.Execute("CREATE TABLE " + odbc::QuoteIdentifier(input) +
                    " (\"street\" VARCHAR(40), \"n\" INTEGER)");
        job.config.InputTableName = {input, 1};
        job.output.OutputTableName = out;
        job.output.ErrorTableName = err;
        job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2),
                                     InputField(input, "street", 1, SQL_VARCHAR)};
        // Rows "s1", 1 to "s5", 5, so a record id, its street suffix and its n all agree, which
        // the record checks below rely on.
        for (int i = 1; i <= 5; ++i) {
            job.Execute("INSERT INTO " + odbc::QuoteIdentifier(input) + " VALUES ('s" + std::to_string(i) +
                        "', " + std::to_string(i) + ")");
        }
        // Every row is answered with codes 11 and S, so all five rows are rejected and the error
        // table holds five rows.
        SetAnswers({{"11", "S"}});
        // An EXPECT rather than an ASSERT: a failed first run is recorded, and the test body still
        // runs.
        EXPECT_TRUE(job.Run()) << ::testing::PrintToString(job.monitor.Messages);
    }

    // Each table is dropped on its own, and DatabaseError is ignored, so a table that is not there
    // does not keep the others from being dropped.
    ~RejectsJobTest() override {
        for (const std::string& table : {input, out, err}) {
            try {
                job.Execute("DROP TABLE " + odbc::QuoteIdentifier(table));
            } catch (const odbc::DatabaseError&) {
            }
        }
    }

    // Ordered by record id, so while all five rows remain, index i holds record i + 1.
    std::vector<Row> ErrorRows() {
        return job.Query("SELECT \"BadRecordId\", \"street\", \"n\" FROM " + odbc::QuoteIdentifier(err) +
                         " ORDER BY \"BadRecordId\"");
    }

    // Declared before job because members are built in declaration order, and job's SQLite
    // connection string names a file in this folder.
    TempDir dir;
    JobHarness job;
    std::string input;
    std::string out;
    std::string err;
};

TEST_P(RejectsJobTest, RecordsAreReadInSlicesTriedWithoutWritesAndCorrectedAllOrNone) {
    ScriptedFunction function(job.config);
    // The Job is built directly on the harness's connection, configuration and prompter, with a
    // scripted function and ScriptedQelgeo.
    Job made(job.connection, job.config, job.output, job.prompter, function, &ScriptedQelgeo);
    std::string problem;
    // On failure ReadRejects returns null and leaves the reason in problem.
    std::unique_ptr<RejectReader> reader = made.ReadRejects(problem);
    ASSERT_NE(reader, nullptr) << problem;
    EXPECT_EQ(reader->Layout().CodeNames, (std::vector<std::string>{"GRC", "ReasonCode"}));
    EXPECT_EQ(reader->Layout().InputNames, (std::vector<std::string>{"street", "n"}));
    // The scripted engine reads the first column only.
    EXPECT_EQ(reader->Layout().Read, (std::vector<bool>{true, false}));
    // Read appends to the vector it is given, up to the count asked for. It returns false once no
    // records are left, so five records read two at a time take three calls: 2, then 4, then 5.
    std::vector<RejectRecord> records;
    EXPECT_TRUE(reader->Read(2, records));
    EXPECT_EQ(records.size(), 2u);
    EXPECT_TRUE(reader->Read(2, records));
    EXPECT_FALSE(reader->Read(2, records));
    EXPECT_TRUE(reader->Problem().empty()) << reader->Problem();
    ASSERT_EQ(records.size(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(records[i].RecordId, i + 1);
        EXPECT_EQ(records[i].Codes, (std::vector<std::string>{"11", "S"}));
        EXPECT_EQ(records[i].Values, (qeltraq::Row{"s" + std::to_string(i + 1), std::to_string(i + 1)}));
    }
    // The engine's text for the codes, from a trial of a row that still answers with them (the scripted
    // engine's message is the street it was asked).
    EXPECT_EQ(reader->CodeTexts().at({"11", "S"}), "s1");
    reader.reset();

    // A trial: the codes, the text and the selected fields, and nothing written.
    SetAnswers({{"00"}, {"12", "X"}});
    // The first candidate is answered 00 and accepted. The second is answered 12 and X and is
    // rejected.
    std::vector<RejectTrial> trials;
    ASSERT_TRUE(made.TryRows({{"fixed", "2"}, {"s3", "3"}}, trials, problem)) << problem;
    ASSERT_EQ(trials.size(), 2u);
    EXPECT_TRUE(trials[0].Accepted);
    // Codes always holds both slots: an answer with no reason code gives an empty string.
    EXPECT_EQ(trials[0].Codes, (std::vector<std::string>{"00", ""}));
    EXPECT_EQ(trials[0].Text, "fixed");
    // Fields follow the order of TrialFieldNames: the engine's GRC, then the input field, which is
    // named table_street.
    EXPECT_EQ(trials[0].Fields, (std::vector<std::string>{"00", "fixed"}));
    EXPECT_FALSE(trials[1].Accepted);
    EXPECT_EQ(trials[1].Codes, (std::vector<std::string>{"12", "X"}));
    EXPECT_EQ(made.TrialFieldNames(), (std::vector<std::string>{"WA1_GRC", input + "_street"}));
    // The trials wrote nothing: the error table still has five rows and the output table none.
    EXPECT_EQ(ErrorRows().size(), 5u);
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(out)).at(0).at(0), "0");

    // Corrections: all of them, or none when one cannot be written.
    ASSERT_TRUE(
        made.SaveRejectEdits({{2, {{0, "it's \"fixed\""}}}, {4, {{0, "four"}, {1, "NULL"}}}}, problem))
        << problem;
    // Edits name columns by input index, with 0 for street and 1 for n. Record 2 sits at index 1
    // and record 4 at index 3.
    std::vector<Row> rows = ErrorRows();
    EXPECT_EQ(rows.at(1).at(1), "it's \"fixed\"");
    EXPECT_EQ(rows.at(3).at(1), "four");
    // The text NULL is written as SQL NULL, not as a string.
    EXPECT_EQ(rows.at(3).at(2), std::nullopt);
    EXPECT_EQ(rows.at(2).at(1), "s3");
    // Column 7 lies beyond the two input columns, so the whole batch fails, and record 1's edit in
    // the same batch is not written either.
    EXPECT_FALSE(made.SaveRejectEdits({{1, {{0, "one"}}}, {3, {{7, "outside"}}}}, problem));
    EXPECT_THAT(problem, ::testing::HasSubstr("fewer columns"));
    EXPECT_EQ(ErrorRows().at(0).at(1), "s1");
}

INSTANTIATE_TEST_SUITE_P(Databases, RejectsJobTest, ::testing::Values(Database::Sqlite, Database::Postgres),
                         [](const auto& info) {
                             return info.param == Database::Sqlite ? std::string("Sqlite")
                                                                   : std::string("Postgres");
                         });

// In file mode the same calls work on an error file written by hand. It has a header line, a
// reason code that is a single space, an escaped quote, a CRLF ending, a blank line, and no
// newline after the last record.
TEST(RejectsFileTest, ACorrectionRewritesItsRecordAndLeavesEveryOtherByteAsItWas) {
    TempDir dir;
    JobHarness job(SqliteConnectionString(dir.File("job.sqlite")));
    job.Execute("CREATE TABLE Input (\"street\" VARCHAR(40), \"n\" INTEGER)");
    job.config.InputTableName = {"Input", 1};
    // With WriteToTextFiles set, the table names are file paths.
    job.output.WriteToTextFiles = 1;
    job.output.OutputTableName = dir.File("out.txt");
    job.output.ErrorTableName = dir.File("err.txt");
    const std::string before = "\"GRC\",\"ReasonCode\",\"BadRecordId\",\"street\",\"n\"\n"
                               "\"11\",\"S\",\"1\",\"s1\",\"1\"\n"
                               "\"11\",\" \",\"2\",\"say \"\"hi\"\"\",\"2\"\r\n"
                               "\n"
                               "\"12\",\"T\",\"3\",\"s3\",\"3\"";
    {
        // Binary mode, so the CRLF and the missing final newline reach the file exactly as
        // written.
        std::ofstream file(job.output.ErrorTableName, std::ios::binary);
        file << before;
    }
    ScriptedFunction function(job.config);
    Job made(job.connection, job.config, job.output, job.prompter, function, &ScriptedQelgeo);

    std::string problem;
    std::unique_ptr<RejectReader> reader = made.ReadRejects(problem);
    ASSERT_NE(reader, nullptr) << problem;
    std::vector<RejectRecord> records;
    // One call reads all three records and returns false at the end. The header and the blank line
    // are not records.
    EXPECT_FALSE(reader->Read(10, records));
    EXPECT_TRUE(reader->Problem().empty()) << reader->Problem();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].RecordId, 2u);
    // The reason code that is a single space is read as an empty string.
    EXPECT_EQ(records[1].Codes, (std::vector<std::string>{"11", ""}));
    EXPECT_EQ(records[1].Values, (qeltraq::Row{"say \"hi\"", "2"}));
    EXPECT_EQ(records[2].Codes, (std::vector<std::string>{"12", "T"}));

    // Record 2's street now needs quoting for its comma and its quotes, and record 3's n changes.
    // Every other byte must stay where it was.
    ASSERT_TRUE(made.SaveRejectEdits({{2, {{0, "fixed, \"now\""}}}, {3, {{1, "33"}}}}, problem)) << problem;
    EXPECT_EQ(ReadFile(job.output.ErrorTableName), "\"GRC\",\"ReasonCode\",\"BadRecordId\",\"street\",\"n\"\n"
                                                   "\"11\",\"S\",\"1\",\"s1\",\"1\"\n"
                                                   "\"11\",\" \",\"2\",\"fixed, \"\"now\"\"\",\"2\"\r\n"
                                                   "\n"
                                                   "\"12\",\"T\",\"3\",\"s3\",\"33\"");
    // A record no longer in the file: nothing changes.
    const std::string saved = ReadFile(job.output.ErrorTableName);
    // Record 9 is not in the file, so the save fails and record 1's edit is not applied either.
    EXPECT_FALSE(made.SaveRejectEdits({{1, {{0, "x"}}}, {9, {{0, "nine"}}}}, problem));
    EXPECT_EQ(ReadFile(job.output.ErrorTableName), saved);
    // No temporary .edit file is left behind after the failed save.
    EXPECT_FALSE(std::filesystem::exists(job.output.ErrorTableName + ".edit"));
}

} // namespace
} // namespace qeltraq::test
