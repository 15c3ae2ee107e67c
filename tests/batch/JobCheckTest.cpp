// The checks a job makes before a run, as the output configuration page and qeltraq-batch ask them.

#include "batch/FunctionFacts.h"
#include "job/Job.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace qeltraq::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each test gets a new SQLite database in its own temporary folder, holding a three-column Addr
// table. It also gets a configuration that passes the check with no problem, so a test changes
// only the setting it is about and then calls Check.
class JobCheckTest : public ::testing::Test {
  protected:
    JobCheckTest() {
        connection.Open(SqliteConnectionString(dir.File("check.sqlite")));
        connection.Execute("CREATE TABLE Addr (House VARCHAR(10), Street VARCHAR(40), Boro VARCHAR(2))");
        config.InputTableName = {"Addr", 1};
        config.FunctionId = {"F1E", 1};
        // Column settings count from 0, so House, Street and Boro are positions 0, 1 and 2 of
        // Addr.
        config.F1HouseNumberColumn = {0, 1};
        config.F1StreetColumn = {1, 1};
        config.F1BoroughColumn = {2, 1};
        output.OutputType = output_type::WorkArea1Only;
        output.OutputTableName = "Out";
        output.ErrorTableName = "Err";
    }

    // Builds a new Job over the fixture's members at each call, so whatever a test has changed in
    // config or output before calling is what gets checked.
    JobCheck Check() {
        Job job(connection, config, output, prompter);
        return job.Check(true, "job.TQO");
    }

    // Members are destroyed in reverse order, so the connection is closed before its environment
    // goes and before the temporary folder holding its database file is removed.
    TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
    Configuration config;
    OutputConfiguration output;
    FixedPrompter prompter;
};

TEST_F(JobCheckTest, AJobThatCanRunSettlesItsFieldsAndNamesNothingToReplace) {
    // No Out or Err table exists yet, so nothing is named for replacement; the settled fields are
    // expected both in the check and in output.SelectedFields.
    const JobCheck check = Check();
    EXPECT_THAT(check.Problems, IsEmpty());
    EXPECT_THAT(check.Existing, IsEmpty());
    EXPECT_FALSE(check.Fields.empty());
    EXPECT_EQ(check.Fields, output.SelectedFields);
    EXPECT_EQ(check.InputColumns.size(), 3u);
}

TEST_F(JobCheckTest, AnInputTableThatDoesNotExistIsNamedWithTheTablesThatDo) {
    // The name differs from Addr only by letter case: the message offers Addr and then lists every
    // table, Other included.
    config.InputTableName = {"addr", 1};
    connection.Execute("CREATE TABLE Other (A INTEGER)");
    const JobCheck check = Check();
    ASSERT_EQ(check.Problems.size(), 1u);
    EXPECT_EQ(check.Problems[0], "The input table addr does not exist in the database. Did you mean Addr? "
                                 "Table names are compared exactly. Its tables are: Addr, Other.");
}

TEST_F(JobCheckTest, AColumnSettingOffTheEndSaysColumnsCountFromZero) {
    // Position 3 is one past the last of the three columns.
    config.F1StreetColumn = {3, 1};
    const JobCheck check = Check();
    ASSERT_EQ(check.Problems.size(), 1u);
    EXPECT_EQ(check.Problems[0],
              "The setting F1StreetColumn names column position 3, but input table Addr has 3 "
              "columns. Column positions count from 0: 0 House, 1 Street, 2 Boro.");
}

TEST_F(JobCheckTest, AnUnknownFunctionListsTheFifteen) {
    // F9 is not a known identifier, so the message lists all fifteen that are.
    config.FunctionId = {"F9", 1};
    const JobCheck check = Check();
    ASSERT_EQ(check.Problems.size(), 1u);
    EXPECT_EQ(check.Problems[0],
              "The job's function identifier \"F9\" is unknown; it is one of F1, F1A, F1B, "
              "F1E, F1N, F2, F3, F3C, F3S, FBL, FBN, FD, FDG, FDN, FAP.");
}

// The run takes a code the function does not name as any other code; the check only says so.
TEST_F(JobCheckTest, AKindCodeTheFunctionDoesNotNameIsANoteNotAProblem) {
    // Setting is a pointer to member, so one loop can set a different kind setting for each
    // function.
    struct Case {
        const char* FunctionId;
        IntSetting Configuration::*Setting;
        const char* Note;
    };
    const Case cases[] = {
        {"F1A", &Configuration::F1aBoroughKind,
         "The setting F1aBoroughKind holds 1202, which function F1A does not know; it takes borough_code = "
         "1197, zip_code = 1201. The run takes it as any code not named there."},
        {"F1E", &Configuration::F1BoroughKind,
         "The setting F1BoroughKind holds 1202, which function F1E does not know; it takes borough_code = "
         "1175, zip_code = 1176. The run takes it as any code not named there."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FunctionId);
        // The configuration is saved and restored around each pass, so the second case starts from
        // the fixture's settings rather than the first case's.
        Configuration saved = config;
        config.FunctionId = {c.FunctionId, 1};
        // 1202 is among the codes named by neither function, so the check gives a warning only: no
        // problem, and CanRun stays true.
        config.*c.Setting = {1202, 1};
        const JobCheck check = Check();
        EXPECT_THAT(check.Problems, IsEmpty());
        EXPECT_TRUE(check.CanRun());
        EXPECT_THAT(check.Warnings, ElementsAre(c.Note));
        config = saved;
    }
}

TEST_F(JobCheckTest, ExistingTablesAreNamedAndFlaggedForReplacement) {
    // Existing is expected to name the output table before the error table.
    connection.Execute("CREATE TABLE Out (A INTEGER)");
    connection.Execute("CREATE TABLE Err (A INTEGER)");
    const JobCheck check = Check();
    EXPECT_THAT(check.Problems, IsEmpty());
    EXPECT_THAT(check.Existing, ElementsAre("Out", "Err"));
    EXPECT_TRUE(check.OutputTableExists);
    EXPECT_TRUE(check.ErrorTableExists);
}

TEST_F(JobCheckTest, TheOutputPageChecksComeInItsOrderWithItsTexts) {
    struct Case {
        const char* Output;
        const char* Error;
        std::int32_t Type;
        ProblemCode Code;
        const char* Problem;
    };
    // With WorkArea1Only an empty output name is the problem. With ErrorsOnly both names are
    // empty, yet only the missing error name is reported, so that type asks for no output table.
    const Case cases[] = {
        {"", "Err", output_type::WorkArea1Only, ProblemCode::NoOutputTable,
         "Please specify an Output Table name before proceeding."},
        {"", "", output_type::ErrorsOnly, ProblemCode::NoErrorTable,
         "Please specify an Error Table name before proceeding."},
        {"Addr", "Err", output_type::WorkArea1Only, ProblemCode::OutputIsInputTable,
         "The table name that you have requested for output is already in use by the input table. Please "
         "specify a different table name."},
        {"Out", "Addr", output_type::WorkArea1Only, ProblemCode::ErrorIsInputTable,
         "The table name that you have requested for error repoting is already in use by the input table. "
         "Please specify a different table name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Problem);
        output.OutputTableName = c.Output;
        output.ErrorTableName = c.Error;
        output.OutputType = c.Type;
        const JobCheck check = Check();
        // Each case has exactly one thing wrong, so exactly one problem is expected.
        ASSERT_EQ(check.Problems.size(), 1u);
        EXPECT_EQ(check.Problems[0], c.Problem);
        // The code is what a front end picks its dialog by.
        EXPECT_EQ(check.Problems[0].Code, c.Code);
    }
}

// A text file that cannot be opened is a problem of the check in the words of the run's first line, but not
// one that keeps the run from starting: the run reports it with the open's own lines.
TEST_F(JobCheckTest, ATextFileThatCannotBeOpenedIsSaidWithTheRunsFirstLine) {
    // A regular file named plain makes any path below it fail with "Not a directory", while the
    // folder missing is never created.
    std::ofstream(dir.File("plain")) << "a plain file\n";
    struct Case {
        const char* FunctionId;
        const char* Output;
        const char* Error;
        const char* List;
        std::string Problem;
    };
    // The expected texts hold full paths, so they are built from dir rather than written out.
    const std::string missing = dir.File("missing");
    const std::string plain = dir.File("plain");
    const Case cases[] = {
        {"F1E", "missing/out.txt", "err.txt", "",
         "Could not open output file. The folder " + missing + " of the output file " + missing +
             "/out.txt does not exist."},
        {"F1E", "out.txt", "plain/err.txt", "",
         "Could not open error file. The folder " + plain + " of the error file " + plain +
             "/err.txt cannot hold it: Not a directory."},
        {"F1A", "out.txt", "err.txt", "missing/list.txt",
         "Could not open F1A extended data file. The folder " + missing + " of the list file " + missing +
             "/list.txt does not exist."},
        {"F2", "out.txt", "err.txt", "plain/list.txt",
         "Could not open F2 Auxiliary Node file. The folder " + plain + " of the list file " + plain +
             "/list.txt cannot hold it: Not a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Problem);
        Configuration saved = config;
        config.FunctionId = {c.FunctionId, 1};
        // Both the F1A list and the F2 auxiliary node settings point at the case's list path. The
        // F1E cases, whose list path is empty, still expect one problem only, so a list file is
        // opened only for the function it belongs to.
        config.OutputCompleteList = {1, 1};
        config.ExtendedListTable = {dir.File(c.List), 1};
        config.F2OutputAuxNodes = {1, 1};
        config.F2AuxNodesTable = {dir.File(c.List), 1};
        // With text files on, the output and error names are taken as file paths.
        output.WriteToTextFiles = 1;
        output.OutputTableName = dir.File(c.Output);
        output.ErrorTableName = dir.File(c.Error);
        const JobCheck check = Check();
        ASSERT_EQ(check.Problems.size(), 1u) << ::testing::PrintToString(check.Problems);
        EXPECT_EQ(check.Problems[0], c.Problem);
        EXPECT_EQ(check.Problems[0].Code, ProblemCode::UnopenableFile);
        // CanRun is false, yet Blocking gives null: the problem keeps the check from passing
        // without being one that blocks the start.
        EXPECT_FALSE(check.CanRun());
        EXPECT_EQ(check.Blocking(), nullptr);
        config = saved;
    }
}

// What describe lists for a function identifier alone is what a job of that function offers, less the input
// columns that only the job's table has.
TEST_F(JobCheckTest, AFunctionIdentifierAloneOffersTheJobsFieldsWithoutItsInputColumns) {
    // Compares the fields themselves rather than their pointers, and requires both lists to have
    // the same length.
    const auto same = [](const OutputFieldList& a, const OutputFieldList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const OutputFieldPtr& x, const OutputFieldPtr& y) { return *x == *y; });
    };
    // Every function in FunctionTable is tried with every output type below output_type::Count.
    for (const FunctionFacts& facts : FunctionTable) {
        const std::string id(facts.FunctionId);
        config.FunctionId = {id, 1};
        const Job job(connection, config, output, prompter);
        for (std::int32_t type = 0; type < output_type::Count; ++type) {
            SCOPED_TRACE(id + " " + OutputTypeCaption(type));
            OutputFieldList offered = job.AvailableFields(type);
            // For Custom, the job's list begins with the three input columns of Addr, which the
            // function-only list cannot know. They are dropped before comparing, and the assertion
            // makes sure there are three to drop.
            if (type == output_type::Custom) {
                ASSERT_GE(offered.size(), 3u);
                offered.erase(offered.begin(), offered.begin() + 3); // House, Street, Boro
            }
            EXPECT_TRUE(same(Job::FunctionFields(id, type), offered));
        }
    }
    // An unknown identifier gives an empty list rather than failing.
    EXPECT_TRUE(Job::FunctionFields("F9", output_type::Wa1AndWa2).empty());
}

} // namespace
} // namespace qeltraq::test
