// A run driven by the scripted engine on the embedded database: judging, routing, record ids, text lines,
// the maximum of rejects, cancel, empty tables, failing statements, a second Start.

#include "tests/batch/JobHarness.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qeltraq::test {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Each test gets a fresh temporary folder and SQLite database with a two-column table "Addr". The
// harness defaults stay in force unless a test changes them: table output to TRAQOut and TRAQErr,
// function F1E, and the maximum of rejects switched off.
class JobRunTest : public ::testing::Test {
  protected:
    // The harness is built from `dir`. Because `dir` is declared before `job`, it is constructed
    // first, so the path to job.sqlite exists when the connection opens.
    JobRunTest() : job(SqliteConnectionString(dir.File("job.sqlite"))) {
        job.Execute("CREATE TABLE \"Addr\" (\"name\" VARCHAR(40), \"num\" INTEGER)");
        job.config.InputTableName = {"Addr", 1};
    }

    // Row i gets name "N<i>" and num i*10. For example, AddRows(3) inserts (N1,10), (N2,20),
    // (N3,30); a later test keeps only num 30, which is N3.
    void AddRows(int count) {
        for (int i = 1; i <= count; ++i) {
            job.Execute("INSERT INTO \"Addr\" VALUES ('N" + std::to_string(i) + "', " +
                        std::to_string(i * 10) + ")");
        }
    }

    // In text mode the two table-name fields hold file paths instead, here out.csv and err.csv in
    // the temporary folder. Setting them again is harmless, so loops call this on every case.
    void UseTextFiles() {
        job.output.WriteToTextFiles = 1;
        job.output.OutputTableName = dir.File("out.csv");
        job.output.ErrorTableName = dir.File("err.csv");
    }

    // Reads the whole file as bytes, so the exact-match checks below also see line endings and
    // quoting.
    std::string OutputFile() { return ReadFile(job.output.OutputTableName); }
    std::string ErrorFile() { return ReadFile(job.output.ErrorTableName); }

    // Must stay above `job`: members are constructed in declaration order, and the harness
    // constructor uses this folder.
    TempDir dir;
    JobHarness job;
};

TEST_F(JobRunTest, JudgesReturnCodesAndRoutesRows) {
    struct Case {
        int rejectWarnings;
        const char* outputIds;
        const char* errorIds;
    };
    // Answers per row: 00, 01, 02, blanks, 0 followed by a blank.
    const Case cases[] = {{0, "12", "345"}, {1, "1", "2345"}};
    // The fixture lives across the loop, so each case first empties Addr and then refills it with
    // the same five rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rejectWarnings);
        job.Execute("DELETE FROM \"Addr\"");
        AddRows(5);
        UseTextFiles();
        job.output.RejectWarnings = c.rejectWarnings;
        job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
        SetAnswers({{"00"}, {"01"}, {"02", "X"}, {"  "}, {"0 "}});
        EXPECT_TRUE(job.Run());

        std::string expectedOutput;
        // Each id character picks its code by position; for example, '2' gives codes[1] = "01" and
        // the line "\"2\",\"01\"\n". An output line is therefore the record id followed by the
        // selected field.
        for (const char* id = c.outputIds; *id != '\0'; ++id) {
            const char* codes[] = {"00", "01", "02", "  ", "0 "};
            expectedOutput += std::string("\"") + *id + "\",\"" + codes[*id - '1'] + "\"\n";
        }
        // An exact comparison: it holds only if each run empties its output file before writing.
        EXPECT_EQ(OutputFile(), expectedOutput);
        std::string errorIds;
        std::istringstream lines(ErrorFile());
        // An error line starts with the code, then the reason, then the record id. In
        // "\"42\",\"T\",\"2\"...", searching from index 6 skips the separator at 3 and finds the
        // one at 7; index 7 + 3 = 10 is the id's first character, '2'. One character is enough
        // because ids here stay below 10.
        for (std::string line; std::getline(lines, line);) {
            errorIds += line.substr(line.find("\",\"", 6) + 3, 1);
        }
        EXPECT_EQ(errorIds, c.errorIds);
        // The run ends with four fixed messages after the rejected count (output table, error
        // table, elapsed time), so the count sits fourth from the end.
        EXPECT_EQ(job.monitor.Messages.at(job.monitor.Messages.size() - 4),
                  "Of these, " + std::to_string(std::string(c.errorIds).size()) + " records were rejected.");
    }
}

TEST_F(JobRunTest, TextLinesCarryCodesRecordIdsAndQuotedValues) {
    // The SQL literal doubles the apostrophe; the double quotes inside the value must come out
    // doubled in the text file.
    job.Execute("INSERT INTO \"Addr\" VALUES ('O''NEIL \"X\"', 7)");
    job.Execute("INSERT INTO \"Addr\" VALUES ('  BAD  ', NULL)");
    UseTextFiles();
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_Message", 1, 718, 12),
                                 std::make_shared<OutputField>("WA2_Head", 2, 0, 6),
                                 InputField("Addr", "num", 2, SQL_INTEGER),
                                 InputField("Addr", "name", 1, SQL_VARCHAR)};
    SetAnswers({{"00"}, {"42", "T"}});

    EXPECT_TRUE(job.Run());

    // Output values follow the order of SelectedFields (num before name) and are each quoted, with
    // inner quotes doubled.
    EXPECT_EQ(OutputFile(), "\"1\",\"O'NEIL \"\"X\"\"  \",\"W21   \",\"7\",\"O'NEIL \"\"X\"\"\"\n");
    // The error line holds code, reason and record id 2, then the input columns in table order
    // (name, then num). The selected work-area fields do not appear in it.
    EXPECT_EQ(ErrorFile(), "\"42\",\"T\",\"2\",\"BAD\",\"NULL\"\n");
    EXPECT_THAT(job.monitor.Messages,
                ElementsAre("Opened output file " + job.output.OutputTableName, "",
                            "Opened error file " + job.output.ErrorTableName, "",
                            "Processing Input Table Addr. This table has 2 records.", "", "Job complete!",
                            "2 records were processed.", "Of these, 1 records were rejected.",
                            "Output Table " + job.output.OutputTableName + " generated.",
                            "Error Table " + job.output.ErrorTableName + " generated.",
                            StartsWith("Elapsed time is 0 days, 00 hours, 00 minutes, and ")));
    EXPECT_EQ(job.monitor.Outcome->End, JobEnd::Completed);
    // The progress range is the table's row count, and there is one step per row.
    EXPECT_EQ(job.monitor.ProgressRangeSeen, 2u);
    EXPECT_EQ(job.monitor.ProgressSteps, 2u);
}

TEST_F(JobRunTest, OneBPassesOnEitherReturnCodeAndItsErrorRecordsCarryBoth) {
    job.config.FunctionId = {"F1B", 1};
    AddRows(4);
    job.output.RejectWarnings = 1;
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC_2", 1, 577, 2)};
    // Second code passes; first code passes; both fail; a warning in the first code is rejected.
    SetAnswers({{"EE", "A", "00"}, {"00", " ", "01"}, {"EE", "B", "EF", "C"}, {"01", " ", "EE", "D"}});

    EXPECT_TRUE(job.Run()) << ::testing::PrintToString(job.monitor.Messages);

    // Row 1 passes on its second code and row 2 on its first, so rejecting warnings does not touch
    // a warning in row 2's second code. The table holds RecordId, then the selected field.
    EXPECT_EQ(job.Query("SELECT * FROM \"TRAQOut\" ORDER BY RecordId"),
              (std::vector<Row>{{"1", "00"}, {"2", "01"}}));
    EXPECT_EQ(
        job.Query("SELECT \"GRC\", \"ReasonCode\", \"GRC2\", \"ReasonCode2\", \"BadRecordId\", \"name\" "
                  "FROM \"TRAQErr\" ORDER BY \"BadRecordId\""),
        (std::vector<Row>{{"EE", "B", "EF", "C", "3", "N3"}, {"01", " ", "EE", "D", "4", "N4"}}));

    // The text form names 1B by the function code the engine left in Work Area 1.
    job.Execute("DELETE FROM \"Addr\" WHERE \"num\" <> 30");
    // Only N3 is left, so in this run its record id is 1, since record ids count from one in each
    // run.
    UseTextFiles();
    SetAnswers({{"EE", "B", "EF", "C"}});
    EXPECT_TRUE(job.Run());
    // The text error line carries both code pairs, the record id, and then every input column
    // (name, num), although no input field is selected.
    EXPECT_EQ(ErrorFile(), "\"EE\",\"B\",\"EF\",\"C\",\"1\",\"N3\",\"30\"\n");
}

TEST_F(JobRunTest, MaximumOfRejectsEndsTheJobAfterTheRowThatReachesIt) {
    struct Case {
        int maxRejects;
        std::uint32_t rowsRead;
    };
    // With 5: rows 1–2 pass and rows 3–7 are the five rejects, so the job stops after row 7,
    // giving 7 engine calls and 7 steps. With 0, it stops after row 1 even though that row was
    // accepted: a maximum of zero counts as reached after the first row.
    for (const Case c : {Case{5, 7}, Case{0, 1}}) {
        SCOPED_TRACE(c.maxRejects);
        job.Execute("DELETE FROM \"Addr\"");
        AddRows(10);
        UseTextFiles();
        job.output.EnableMaxRejects = 1;
        job.output.MaxRejects = c.maxRejects;
        // Two accepted rows, then only rejects.
        SetAnswers({{"00"}, {"00"}, {"99"}});

        EXPECT_FALSE(job.Run());

        // Calls counts engine calls, so it shows that no row past the one that reached the maximum
        // was read.
        EXPECT_EQ(static_cast<std::uint32_t>(TheScript().Calls), c.rowsRead);
        EXPECT_EQ(job.monitor.ProgressSteps, c.rowsRead);
        const auto& m = job.monitor.Messages;
        ASSERT_GE(m.size(), 5u);
        // The last line is the elapsed time; the four fixed lines above it are checked from the
        // end.
        EXPECT_EQ(m[m.size() - 5],
                  "Maximum number (" + std::to_string(c.maxRejects) + ") of rejected records reached!");
        EXPECT_EQ(m[m.size() - 4], "Correct rejects or uncheck the ENABLE MAX REJECTS button and re-run");
        EXPECT_EQ(m[m.size() - 3], "");
        EXPECT_EQ(m[m.size() - 2], "The batch job was aborted before having completed.");
        EXPECT_EQ(job.monitor.Outcome->End, JobEnd::Aborted);
    }
}

TEST_F(JobRunTest, CancelFinishesTheCurrentRowAndEndsTheJob) {
    AddRows(6);
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
    // The monitor asks for a cancel when the second progress step is reported. The second row
    // still finishes and is written, so there are exactly two calls and two output rows.
    job.monitor.CancelAtStep = 2;

    EXPECT_FALSE(job.Run());

    EXPECT_EQ(TheScript().Calls, 2);
    // What was written before the cancel stays written.
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM \"TRAQOut\""), (std::vector<Row>{{"2"}}));
    const auto& m = job.monitor.Messages;
    EXPECT_EQ(m[m.size() - 3], "");
    EXPECT_EQ(m[m.size() - 2], "The batch job was aborted by the user.");
    EXPECT_THAT(m.back(), StartsWith("Elapsed time is "));
    ASSERT_TRUE(job.monitor.Outcome);
    EXPECT_EQ(job.monitor.Outcome->End, JobEnd::Cancelled);
    EXPECT_EQ(job.monitor.Outcome->RowsProcessed, 2u);
    // The monitor's running flag is cleared when the job ends, even when it ends by cancel.
    EXPECT_FALSE(job.monitor.Running);
}

TEST_F(JobRunTest, OutputThatCannotReachTheDiskIsNoCompleteJob) {
    AddRows(3);
    UseTextFiles();
    // On Linux, opening /dev/full succeeds but every write fails with "no space left", so the
    // failure shows up while writing rather than at open.
    job.output.OutputTableName = "/dev/full";
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};

    EXPECT_FALSE(job.Run());

    const auto& m = job.monitor.Messages;
    EXPECT_EQ(std::find(m.begin(), m.end(), "Job complete!"), m.end());
    const auto at = std::find(m.begin(), m.end(), "Could not write to file /dev/full.");
    ASSERT_NE(at, m.end()) << ::testing::PrintToString(m);
    // The rfind with position 0 is a starts-with test: the line after the file message carries the
    // system's error text.
    EXPECT_EQ(at[1].rfind("Error:", 0), 0u);
    EXPECT_EQ(at[2], "");
    EXPECT_EQ(at[3], "The batch job was aborted before having completed.");
}

// Both files are opened before either is emptied: a job that cannot open its error file leaves the old
// output file as it was.
TEST_F(JobRunTest, ErrorFileThatCannotBeOpenedLeavesTheOldOutputFileAlone) {
    AddRows(1);
    UseTextFiles();
    // A folder of that name: it cannot be opened as a file.
    job.output.ErrorTableName = dir.File("err.csv");
    std::filesystem::create_directory(job.output.ErrorTableName);
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
    {
        // An old output file whose contents must survive: the job stops at the error file before
        // emptying either file.
        std::ofstream old(job.output.OutputTableName, std::ios::binary);
        old << "\"1\",\"00\"\n";
    }

    EXPECT_FALSE(job.Run());

    EXPECT_EQ(OutputFile(), "\"1\",\"00\"\n");
    const std::vector<std::string> expected = {"Opened output file " + job.output.OutputTableName,
                                               "",
                                               "Could not open error file.",
                                               "25",
                                               "Is a directory",
                                               "",
                                               "The batch job was aborted before having completed."};
    const auto& m = job.monitor.Messages;
    // One line more than expected for the elapsed-time message, whose seconds vary, so it is left
    // out of the comparison.
    ASSERT_EQ(m.size(), expected.size() + 1) << ::testing::PrintToString(m);
    EXPECT_EQ(std::vector<std::string>(m.begin(), m.end() - 1), expected);
}

// A text file that is the job's own database file would be emptied under the job's tables: refused before
// anything is opened, under any spelling, and the database keeps its rows.
TEST_F(JobRunTest, ATextFileThatIsTheDatabaseFileIsRefused) {
    AddRows(2);
    UseTextFiles();
    // A second spelling of the database path. The "sub" folder must exist for "sub/.." to resolve,
    // so the refusal has to compare resolved files, not strings.
    job.output.ErrorTableName = dir.File("sub/../job.sqlite");
    std::filesystem::create_directory(dir.File("sub"));
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};

    EXPECT_FALSE(job.Run());

    ASSERT_FALSE(job.monitor.Messages.empty());
    EXPECT_EQ(job.monitor.Messages.front(), "The error file " + job.output.ErrorTableName +
                                                " is the job's database file; a job never writes over its "
                                                "database.");
    // Would fail if the database file had been emptied, since the Addr table would be gone.
    AddRows(1); // the database still holds its table and takes rows
}

// Two sinks on one file would tear each other's lines: the same file under two spellings is refused before
// either is opened.
TEST_F(JobRunTest, OutputAndErrorOnOneFileAreRefusedBeforeEitherIsOpened) {
    AddRows(2);
    UseTextFiles();
    // The same file as out.csv spelled through "sub/.."; the old contents at 349 show that neither
    // sink was opened.
    job.output.ErrorTableName = dir.File("sub/../out.csv");
    std::filesystem::create_directory(dir.File("sub"));
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
    {
        std::ofstream old(job.output.OutputTableName, std::ios::binary);
        old << "old\n";
    }

    EXPECT_FALSE(job.Run());

    EXPECT_EQ(OutputFile(), "old\n");
    ASSERT_FALSE(job.monitor.Messages.empty());
    EXPECT_EQ(job.monitor.Messages.front(), "The output file " + job.output.OutputTableName +
                                                " and the error file " + job.output.ErrorTableName +
                                                " are one and the same; each needs its own file.");
}

// A file whose folder is missing, or is a plain file, fails as its open would, with the open's lines and
// cause, before either file is created or emptied.
TEST_F(JobRunTest, AFileInAFolderThatCannotHoldItFailsAsItsOpenBeforeAnythingIsCreated) {
    AddRows(2);
    // A plain file named "plain", so any path that treats it as a folder fails with "not a
    // directory".
    std::ofstream(dir.File("plain")) << "a plain file\n";
    struct Case {
        const char* Output;
        const char* Error;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"missing/out.csv", "err.csv", {"Could not open output file.", "2", "No such file or directory"}},
        {"plain/out.csv", "err.csv", {"Could not open output file.", "24", "Not a directory"}},
        {"out.csv", "plain/deeper/err.csv", {"Could not open error file.", "24", "Not a directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Output + std::string(" ") + c.Error);
        UseTextFiles();
        job.output.OutputTableName = dir.File(c.Output);
        job.output.ErrorTableName = dir.File(c.Error);
        job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
        std::filesystem::remove(dir.File("out.csv"));
        {
            std::ofstream old(dir.File("err.csv"), std::ios::binary);
            old << "old\n";
        }

        EXPECT_FALSE(job.Run());

        std::vector<std::string> expected = c.Lines;
        expected.insert(expected.end(), {"", "The batch job was aborted before having completed."});
        const auto& m = job.monitor.Messages;
        ASSERT_EQ(m.size(), expected.size() + 1) << ::testing::PrintToString(m);
        EXPECT_EQ(std::vector<std::string>(m.begin(), m.end() - 1), expected);
        EXPECT_THAT(m.back(), StartsWith("Elapsed time is "));
        ASSERT_TRUE(job.monitor.Outcome.has_value());
        EXPECT_EQ(job.monitor.Outcome->Reason, StopReason::FileError);
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
        EXPECT_EQ(ReadFile(dir.File("err.csv")), "old\n");
        // The engine is never reached, because the failure comes before any row is read.
        EXPECT_EQ(TheScript().Calls, 0);
    }
}

TEST_F(JobRunTest, EmptyInputTableEndsTheJob) {
    UseTextFiles();
    // No rows added, so the job ends during preparation and the engine is never called.
    EXPECT_FALSE(job.Run());
    const auto& m = job.monitor.Messages;
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(m[m.size() - 4], "Error: Input Table Addr has no records.");
    EXPECT_EQ(m[m.size() - 3], "");
    EXPECT_EQ(m[m.size() - 2], "The batch job was aborted before having completed.");
    EXPECT_EQ(TheScript().Calls, 0);
}

TEST_F(JobRunTest, FailingDropShowsTheDriverTextWithoutState) {
    AddRows(1);
    JobCheck plan;
    // The plan claims an output table that does not exist, so the planned drop fails with the
    // driver's own text.
    plan.OutputTableExists = true; // planned, but there is no such table
    EXPECT_FALSE(job.Run(plan));
    const auto& m = job.monitor.Messages;
    ASSERT_GE(m.size(), 7u);
    EXPECT_EQ(m[0], "Deleting old table TRAQOut...");
    EXPECT_EQ(m[1], "The database did not allow the deletion of the table.");
    EXPECT_EQ(m[2], "Here is the error message that it returned:");
    EXPECT_NE(m[3].find("TRAQOut"), std::string::npos) << m[3];
    // The driver message is shown without its "SQLState:" prefix.
    EXPECT_EQ(m[3].find("SQLState:"), std::string::npos);
    EXPECT_EQ(m[4], "");
    EXPECT_EQ(m[5], "The batch job was aborted before having completed.");
    EXPECT_EQ(TheScript().Calls, 0);
}

TEST_F(JobRunTest, CreationFailureEchoesTheStatementInPiecesOfEighty) {
    AddRows(1);
    // The table exists, but the empty plan at 435 says it does not, so the job tries CREATE and
    // the database refuses it.
    job.Execute("CREATE TABLE \"TRAQOut\" (x INTEGER)"); // exists, but not in the plan
    job.output.OutputTableName = "TRAQOut";
    // Thirty fields make the CREATE statement long enough to be echoed over several lines.
    for (int i = 0; i < 30; ++i) {
        job.output.SelectedFields.push_back(
            std::make_shared<OutputField>("WA1_Field" + std::to_string(i), 1, 0, 2));
    }
    EXPECT_FALSE(job.Run(JobCheck{}));
    const auto& m = job.monitor.Messages;
    const std::string statement =
        "CREATE TABLE \"TRAQOut\" (RecordId INTEGER, \"WA1_Field0\" CHAR(2), \"WA1_Field1\" CHAR(2)";
    ASSERT_GE(m.size(), 9u);
    EXPECT_EQ(m[0], "Creating new Output Table TRAQOut...");
    EXPECT_EQ(m[1], "The database did not allow the creation of the table.");
    EXPECT_EQ(m[2], "Here is the error message that it returned:");
    // m[3] holds the driver's text, and the statement echo starts at m[4].
    EXPECT_EQ(m[4], statement.substr(0, 80));
    for (int piece = 0; piece < 5; ++piece) {
        EXPECT_EQ(m[4 + piece].size(), 80u);
    }
    EXPECT_EQ(m[9], "");
    EXPECT_EQ(m[10], "The batch job was aborted before having completed.");
}

// The column query of the input table asks for a cancel before every fetch, also before the one that finds
// no more columns; a cancel there ends the job before the error table is made or the lists are opened.
TEST_F(JobRunTest, CancelBeforeTheLastColumnFetchEndsThePreparation) {
    class ListRecordingFunction : public ScriptedFunction {
      public:
        using ScriptedFunction::ScriptedFunction;
        void OpenLists(RunContext&) override { listsOpened = true; }
        bool listsOpened = false;
    };
    struct Case {
        bool textFiles;
        // Pumps before it: after each of the two drop steps, one per output field, one before the error
        // table; none in text mode. Then one before each fetch of the two-column query.
        std::uint32_t cancelAtPump;
    };
    AddRows(1);
    // Text mode: 0 pumps before the query, plus 3 (two fetches that find columns and one that
    // finds none). Table mode: 2 drop steps + 1 field + 1 before the error table, plus 3, giving
    // 7. In both cases the cancel lands on the final, empty fetch.
    for (const Case c : {Case{false, 7}, Case{true, 3}}) {
        SCOPED_TRACE(c.textFiles);
        if (c.textFiles) {
            UseTextFiles();
        }
        job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
        // The monitor outlives each case, so its pump count and cancel point are reset every time.
        job.monitor.Pumps = 0;
        job.monitor.CancelAtPump = c.cancelAtPump;
        ListRecordingFunction function(job.config);
        // Built directly rather than through the harness, whose Run makes a plain
        // ScriptedFunction, so that list opening can be observed.
        Job run(job.connection, job.config, job.output, job.prompter, function, &ScriptedQelgeo);

        EXPECT_EQ(run.Run(job.monitor, job.monitor.Cancel).End, JobEnd::Cancelled);

        // Lists are opened only after preparation; a cancel during the column query never reaches
        // them.
        EXPECT_FALSE(function.listsOpened);
        EXPECT_EQ(job.monitor.Pumps, c.cancelAtPump);
        const auto aborted = {std::string(""), std::string("The batch job was aborted by the user.")};
        std::vector<std::string> expected =
            c.textFiles ? std::vector<std::string>{"Opened output file " + job.output.OutputTableName, "",
                                                   "Opened error file " + job.output.ErrorTableName, ""}
                        : std::vector<std::string>{"Creating new Output Table TRAQOut...", "Table created.",
                                                   "", "Creating new Error Table TRAQErr..."};
        expected.insert(expected.end(), aborted.begin(), aborted.end());
        const auto& m = job.monitor.Messages;
        ASSERT_EQ(m.size(), expected.size() + 1) << ::testing::PrintToString(m);
        EXPECT_EQ(std::vector<std::string>(m.begin(), m.end() - 1), expected);
        EXPECT_THAT(m.back(), StartsWith("Elapsed time is "));
    }
    // Checked after both cases: in table mode the error table was announced but never created.
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TRAQErr'"),
              (std::vector<Row>{{"0"}}));
}

// An input column that is no longer in the input table leaves its column definition unfinished, so the
// output table is not created with a column of no type.
TEST_F(JobRunTest, OutputFieldOfAVanishedColumnFailsTheCreation) {
    AddRows(1);
    // "gone" is not a column of Addr, so its definition in the CREATE statement is left
    // unfinished.
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2),
                                 InputField("Addr", "gone", 1, SQL_VARCHAR)};

    EXPECT_FALSE(job.Run());

    const auto& m = job.monitor.Messages;
    ASSERT_GE(m.size(), 7u) << ::testing::PrintToString(m);
    EXPECT_EQ(m[0], "Creating new Output Table TRAQOut...");
    EXPECT_EQ(m[1], "The database did not allow the creation of the table.");
    EXPECT_EQ(m[2], "Here is the error message that it returned:");
    // The statement ends with the quote that opened the unfinished column, which makes the
    // database refuse it.
    EXPECT_EQ(m[4], "CREATE TABLE \"TRAQOut\" (RecordId INTEGER, \"WA1_GRC\" CHAR(2), \")");
    EXPECT_EQ(m[5], "");
    EXPECT_EQ(m[6], "The batch job was aborted before having completed.");
    EXPECT_EQ(TheScript().Calls, 0);
}

TEST_F(JobRunTest, SecondStartReplacesTheTablesAndCountsFromOne) {
    AddRows(3);
    job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
    SetAnswers({{"00"}, {"00"}, {"77"}});
    ASSERT_TRUE(job.Run());
    // After a completed run the check reports both tables, so the next run's plan drops them.
    const JobCheck plan = job.Check();
    EXPECT_TRUE(plan.OutputTableExists);
    EXPECT_TRUE(plan.ErrorTableExists);

    SetAnswers({{"00"}, {"00"}, {"77"}});
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(job.monitor.Messages[0], "Deleting old table TRAQOut...");
    // Ids start at 1 again rather than 4, and the error table holds only this run's single reject,
    // so the old rows were dropped with the tables.
    EXPECT_EQ(job.Query("SELECT RecordId FROM \"TRAQOut\" ORDER BY RecordId"),
              (std::vector<Row>{{"1"}, {"2"}}));
    EXPECT_EQ(job.Query("SELECT \"BadRecordId\" FROM \"TRAQErr\""), (std::vector<Row>{{"3"}}));
}

TEST_F(JobRunTest, ErrorsOnlyCreatesNoOutputTableAndWritesNoOutput) {
    AddRows(2);
    job.output.OutputType = output_type::ErrorsOnly;
    SetAnswers({{"00"}, {"55"}});
    ASSERT_TRUE(job.Run());
    for (const std::string& line : job.monitor.Messages) {
        // Neither a creation message nor a summary line names an output table.
        EXPECT_EQ(line.find("Output Table"), std::string::npos) << line;
    }
    EXPECT_FALSE(job.Check().OutputTableExists);
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM \"TRAQErr\""), (std::vector<Row>{{"1"}}));
}

TEST_F(JobRunTest, ColumnSettingOutsideTheTableEndsTheJobBeforeTheFirstRow) {
    AddRows(1);
    UseTextFiles();
    // Column number 3 in a table with 2 columns: the job ends during preparation, before the first
    // engine call.
    job.output.SelectedFields = {InputField("Addr", "gone", 3, SQL_VARCHAR)};
    EXPECT_FALSE(job.Run());
    EXPECT_EQ(TheScript().Calls, 0);
    const auto& m = job.monitor.Messages;
    EXPECT_NE(std::find(m.begin(), m.end(),
                        "The output field Addr_gone names column 3, but input table Addr has 2 columns."),
              m.end());
}

TEST(ElapsedTimeText, FormatsDaysHoursMinutesSeconds) {
    // 3725 s = 1 h (3600) + 2 min (120) + 5 s. Hours and minutes are padded to two digits; days
    // are not.
    EXPECT_EQ(ElapsedTimeText(3725), "Elapsed time is 0 days, 01 hours, 02 minutes, and 05 seconds.");
    // 2 × 86400 + 59 gives two days and 59 seconds, with zero hours and minutes.
    EXPECT_EQ(ElapsedTimeText(2 * 86400 + 59),
              "Elapsed time is 2 days, 00 hours, 00 minutes, and 59 seconds.");
}

} // namespace
} // namespace qeltraq::test
