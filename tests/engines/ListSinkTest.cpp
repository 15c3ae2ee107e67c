/*
 * Tests ListSink and the helpers it uses: ListLine formats a row as one text line, ListCount reads
 * a count field bounded by a room, and the create and insert statement texts. ListSinkTableTest
 * drives a sink against a database on SQLite and PostgreSQL, through a RunContext built on an
 * EngineJob with DirectWrites as its writer. ListSinkFileTest turns on WriteToTextFiles, so Open
 * asks the prompter for a file path instead of creating a table. In both, Open comes before
 * WriteRow and Close. A refused drop, create, insert or file open, or a cancel, ends the job with
 * JobStopped after its messages reach the monitor; a failed write surfaces as either JobStopped or
 * Close returning false.
 */
#include "sinks/ListSink.h"
#include "job/DirectWrites.h"

#include "tests/engines/EngineHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qeltraq::test {
namespace {

TEST(ListLineTest, QuotesEveryValueDoublesQuotesAndEndsWithOneLineFeed) {
    // Each value is wrapped in double quotes with inner quotes doubled, so commas and single
    // quotes need no other escaping, trailing blanks are kept, and an empty value becomes two
    // quotes.
    const std::string_view values[] = {"7", "AB\"C", "", "O'K ", "x,y"};
    EXPECT_EQ(ListLine(values), "\"7\",\"AB\"\"C\",\"\",\"O'K \",\"x,y\"\n");
}

// Every list count of the text (Parts 2.2, 2.3, 2.5, 2.6, 2.7): leading blanks skipped, digits read up to the
// first character that is not a digit, no digits giving 0. A sign is such a character.
TEST(ListCountTest, ReadsDecimalCharactersAndNeverExceedsTheRoom) {
    struct Case {
        std::string_view Text;
        std::size_t Room;
        std::size_t Expected;
    };
    // Traced examples: "12ab" stops at 'a' and gives 12, and "1 2 " stops at the inner blank and
    // gives 1. "0 03" reads 0 and then stops. A tab is not a skipped blank, so "\t003" gives 0.
    // "0331" with room 330 is capped to 330, and a twenty-digit count with room 5 gives 5.
    const Case cases[] = {
        {"0000", 330, 0},   {"    ", 330, 0},  {"0003", 330, 3},
        {"   3", 330, 3},   {"12ab", 330, 12}, {"1 2 ", 330, 1},
        {"-003", 330, 0},   {"+003", 330, 0},  {" +2 ", 330, 0},
        {"+02", 330, 0},    {" -2", 330, 0},   {"  +", 330, 0},
        {" 2+", 330, 2},    {"\t003", 330, 0}, {"  03", 330, 3},
        {"0 03", 330, 0},   {"x003", 330, 0},  {"0330", 330, 330},
        {"0331", 330, 330}, {"9999", 21, 21},  {"99999999999999999999", 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListCount(c.Text, c.Room), c.Expected) << "\"" << c.Text << "\" room " << c.Room;
    }
}

// Builds an F2 list of three columns. Judging by the create text below, the numbers 1, 3 and 4 set
// how many tabs follow each column name.
ListDefinition NodeList(const std::string& name) {
    ListDefinition list;
    list.Name = name;
    list.Columns = {{"InputTableRecord", 1, "INTEGER", ListValueKind::Number},
                    {"Node_index", 3, "INTEGER", ListValueKind::Number},
                    {"Node", 4, "CHAR(7)", ListValueKind::Text}};
    list.FunctionId = "F2";
    list.FileKind = "Auxiliary Node file";
    return list;
}

TEST(ListStatementTest, CreateAndInsertTextsQuoteTheNameAndKeepTheTabs) {
    // A name containing quotes exercises identifier quoting: Aux "N" becomes "Aux ""N""" in both
    // statement texts.
    const ListDefinition list = NodeList("Aux \"N\"");
    EXPECT_EQ(CreateListTableText(list),
              "CREATE TABLE \"Aux \"\"N\"\"\" "
              "(InputTableRecord\tINTEGER,Node_index\t\t\tINTEGER,Node\t\t\t\tCHAR(7))");
    // The insert has one placeholder per column, three here.
    EXPECT_EQ(InsertListRowText(list), "INSERT INTO \"Aux \"\"N\"\"\" VALUES (?, ?, ?)");
}

// A list sink used directly, outside a whole job, on one database.
class ListSinkTableTest : public ::testing::TestWithParam<EngineJob::Database> {
  protected:
    ListSinkTableTest()
        : job(GetParam()), run(job.connection, job.config, job.output, job.monitor, job.prompter,
                               job.monitor.Cancel, job.Engine) {
        // Gives the run a DirectWrites writer before any sink is opened on it.
        run.SetWriter(&writes);
    }

    // Names the list after the job's list table and sets the message Open shows when it creates
    // that table.
    ListDefinition List() {
        ListDefinition list = NodeList(job.ListTable);
        list.CreatingMessage = "Creating new Node Table " + job.ListTable + "...";
        return list;
    }

    // Declaration order is construction order. run refers to job's members and writes refers to
    // run, so these members must stay in this order.
    EngineJob job;
    RunContext run;
    DirectWrites writes{run};
    ListSink sink;
};

TEST_P(ListSinkTableTest, ReplacesAnExistingTableAndWritesRowsWithValuesUnchanged) {
    // A table of the same name but a different shape must be dropped and recreated; the messages
    // below show the drop before the create.
    job.connection.Execute("CREATE TABLE " + odbc::QuoteIdentifier(job.ListTable) + " (Old INTEGER)");

    ASSERT_NO_THROW(sink.Open(run, List()));
    const std::string_view first[] = {"7", "1", "O'Br\"n"};
    const std::string_view second[] = {"8", "2", "       "};
    ASSERT_NO_THROW(sink.WriteRow(run, first));
    ASSERT_NO_THROW(sink.WriteRow(run, second));
    EXPECT_TRUE(sink.Close(run));

    const std::vector<std::string> expected = {
        "Deleting old table " + job.ListTable + "...",      "Table deleted.", "",
        "Creating new Node Table " + job.ListTable + "...", "Table Created.", ""};
    EXPECT_EQ(job.monitor.Messages, expected);
    // A value of only blanks is stored as an empty string, while quotes inside a value reach the
    // table unchanged.
    const std::vector<std::vector<std::string>> rows = {{"7", "1", "O'Br\"n"}, {"8", "2", ""}};
    EXPECT_EQ(job.TableRows(job.ListTable, "1"), rows);
}

TEST_P(ListSinkTableTest, RefusedDropEndsTheJob) {
    // A view of that name is listed like a table, and DROP TABLE refuses it.
    job.connection.Execute("CREATE TABLE " + odbc::QuoteIdentifier(job.InputTable) + " (A INTEGER)");
    job.connection.Execute("CREATE VIEW " + odbc::QuoteIdentifier(job.ListTable) + " AS SELECT * FROM " +
                           odbc::QuoteIdentifier(job.InputTable));

    EXPECT_THROW(sink.Open(run, List()), JobStopped);

    // The four messages are the drop attempt, the refusal, a lead-in line, and the database's own
    // error text, which must not be empty.
    ASSERT_EQ(job.monitor.Messages.size(), 4u);
    EXPECT_EQ(job.monitor.Messages[0], "Deleting old table " + job.ListTable + "...");
    EXPECT_EQ(job.monitor.Messages[1], "The database did not allow the deletion of the table.");
    EXPECT_EQ(job.monitor.Messages[2], "Here is the error message that it returned:");
    EXPECT_FALSE(job.monitor.Messages[3].empty());
}

TEST_P(ListSinkTableTest, RefusedCreateEndsTheJob) {
    // An index is not listed as a table, but its name is taken.
    job.connection.Execute("CREATE TABLE " + odbc::QuoteIdentifier(job.InputTable) + " (A INTEGER)");
    job.connection.Execute("CREATE INDEX " + odbc::QuoteIdentifier(job.ListTable) + " ON " +
                           odbc::QuoteIdentifier(job.InputTable) + " (A)");

    EXPECT_THROW(sink.Open(run, List()), JobStopped);

    // No deletion message appears, because the index is not listed as a table, so Open goes
    // straight to creating.
    ASSERT_EQ(job.monitor.Messages.size(), 4u);
    EXPECT_EQ(job.monitor.Messages[0], "Creating new Node Table " + job.ListTable + "...");
    EXPECT_EQ(job.monitor.Messages[1], "The database did not allow the creation of the table.");
    EXPECT_EQ(job.monitor.Messages[2], "Here is the error message that it returned:");
    EXPECT_FALSE(job.monitor.Messages[3].empty());
}

TEST_P(ListSinkTableTest, RefusedInsertIsReportedWithTheDiagnosticAndEndsTheJob) {
    ASSERT_NO_THROW(sink.Open(run, List()));
    // Dropping the table behind the open sink makes the next insert fail at the database.
    job.connection.Execute("DROP TABLE " + odbc::QuoteIdentifier(job.ListTable));
    // Clearing the messages leaves only the insert failure's messages for the checks below.
    job.monitor.Messages.clear();

    const std::string_view row[] = {"1", "1", "N"};
    EXPECT_THROW(sink.WriteRow(run, row), JobStopped);

    ASSERT_GE(job.monitor.Messages.size(), 4u);
    EXPECT_EQ(job.monitor.Messages[0], "The database did not allow the addition of a record.");
    EXPECT_EQ(job.monitor.Messages[1], "Here is the error message that it returned:");
    // rfind from position 0 checks that the message starts with the prefix.
    EXPECT_EQ(job.monitor.Messages[2].rfind("SQLState:", 0), 0u);
    EXPECT_EQ(job.monitor.Messages[3].rfind("Error:", 0), 0u);
    sink.Close(run);
}

TEST_P(ListSinkTableTest, CancelBeforeARowEndsTheJobAndWritesNothing) {
    ASSERT_NO_THROW(sink.Open(run, List()));
    // The monitor is set to cancel when pumped; because the table stays empty, WriteRow must check
    // for the cancel before it inserts.
    job.monitor.CancelAtPump = 1;

    const std::string_view row[] = {"1", "1", "N"};
    EXPECT_THROW(sink.WriteRow(run, row), JobStopped);

    EXPECT_TRUE(run.CancelRequested());
    sink.Close(run);
    EXPECT_TRUE(job.TableRows(job.ListTable, "1").empty());
}

INSTANTIATE_TEST_SUITE_P(Databases, ListSinkTableTest,
                         ::testing::Values(EngineJob::Database::Sqlite, EngineJob::Database::Postgres),
                         [](const auto& info) {
                             return info.param == EngineJob::Database::Sqlite ? "Sqlite" : "Postgres";
                         });

class ListSinkFileTest : public ::testing::Test {
  protected:
    ListSinkFileTest()
        : run(job.connection, job.config, job.output, job.monitor, job.prompter, job.monitor.Cancel,
              job.Engine) {
        // Writing to text files makes Open ask the prompter for a path instead of creating a
        // table.
        job.output.WriteToTextFiles = 1;
    }

    ListDefinition List(const std::string& suggested) {
        ListDefinition list = NodeList(suggested);
        list.AlertText = "Please specify a filename for the Auxiliary Node list.";
        list.AlertCaption = "Caption";
        return list;
    }

    EngineJob job;
    RunContext run;
    ListSink sink;
};

TEST_F(ListSinkFileTest, AsksForTheFileAndWritesOneQuotedLinePerRow) {
    // The prompter's answer is the file actually written, while the suggested name is only passed
    // on to the dialog.
    const std::string path = job.directory.File("nodes.txt");
    job.prompter.Answer = path;

    ASSERT_NO_THROW(sink.Open(run, List("held.txt")));
    const std::string_view first[] = {"7", "1", "A\"B'C  "};
    const std::string_view second[] = {"7", "2", ""};
    ASSERT_NO_THROW(sink.WriteRow(run, first));
    ASSERT_NO_THROW(sink.WriteRow(run, second));
    ASSERT_TRUE(sink.Close(run));

    // Each row is one ListLine: quoted values, the inner quote doubled, trailing blanks kept, an
    // empty value as two quotes, and one line feed per line.
    EXPECT_EQ(ReadFile(path), "\"7\",\"1\",\"A\"\"B'C  \"\n\"7\",\"2\",\"\"\n");
    const std::vector<std::pair<std::string, std::string>> alerts = {
        {"Please specify a filename for the Auxiliary Node list.", "Caption"}};
    EXPECT_EQ(job.monitor.Alerts, alerts);
    EXPECT_EQ(job.prompter.Filter, "Text Files (*.txt)|*.txt||");
    EXPECT_EQ(job.prompter.DefaultExtension, "*.txt");
    EXPECT_EQ(job.prompter.Suggested, std::vector<std::string>{"held.txt"});
    const std::vector<std::string> expected = {"Opened F2 Auxiliary Node file " + path, ""};
    EXPECT_EQ(job.monitor.Messages, expected);
}

TEST_F(ListSinkFileTest, CancelledSaveDialogEndsTheJob) {
    // Resetting the optional answer makes the prompter report a cancelled dialog.
    job.prompter.Answer.reset();

    EXPECT_THROW(sink.Open(run, List("held.txt")), JobStopped);

    // The cancelled dialog says nothing itself; the job's end follows.
    EXPECT_TRUE(job.monitor.Messages.empty());
}

TEST_F(ListSinkFileTest, FileThatCannotBeCreatedIsReportedWithItsCauseInBase8) {
    job.prompter.Answer = job.directory.Path().string(); // a directory: EISDIR, 21, is 25 in base 8

    EXPECT_THROW(sink.Open(run, List("")), JobStopped);

    ASSERT_GE(job.monitor.Messages.size(), 3u);
    EXPECT_EQ(job.monitor.Messages[0], "Could not open F2 Auxiliary Node file.");
    // The error number is printed in base 8, followed by the system's text for it.
    EXPECT_EQ(job.monitor.Messages[1], "25");
    EXPECT_EQ(job.monitor.Messages[2], "Is a directory");
}

TEST_F(ListSinkFileTest, FullDiskIsReportedNotTakenForSuccess) {
    // The test relies on /dev/full, where every write fails for lack of space.
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    job.prompter.Answer = "/dev/full";
    ASSERT_NO_THROW(sink.Open(run, List("")));
    job.monitor.Messages.clear();

    // A line longer than any buffer fails at once; a short one fails when it is flushed at the latest.
    const std::string longValue(1 << 20, 'x');
    const std::string_view row[] = {"1", "1", longValue};
    // written starts true, so only a throw or a false Close can make it false; either way, the
    // same three messages must follow.
    bool written = true;
    try {
        sink.WriteRow(run, row);
        written = sink.Close(run);
    } catch (const JobStopped&) {
        written = false;
    }

    EXPECT_FALSE(written);
    ASSERT_GE(job.monitor.Messages.size(), 3u);
    EXPECT_EQ(job.monitor.Messages[0], "Could not write to F2 Auxiliary Node file.");
    EXPECT_EQ(job.monitor.Messages[1], "34"); // ENOSPC, 28
    EXPECT_EQ(job.monitor.Messages[2], "No space left on device");
}

} // namespace
} // namespace qeltraq::test
