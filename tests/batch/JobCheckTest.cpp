// The checks a job makes before a run, as the output configuration page and qeltraq-batch ask them.

#include "batch/FunctionFacts.h"
#include "job/Job.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qeltraq::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class JobCheckTest : public ::testing::Test {
  protected:
    JobCheckTest() {
        connection.Open(SqliteConnectionString(dir.File("check.sqlite")));
        connection.Execute("CREATE TABLE Addr (House VARCHAR(10), Street VARCHAR(40), Boro VARCHAR(2))");
        config.InputTableName = {"Addr", 1};
        config.FunctionId = {"F1E", 1};
        config.F1HouseNumberColumn = {0, 1};
        config.F1StreetColumn = {1, 1};
        config.F1BoroughColumn = {2, 1};
        output.OutputType = output_type::WorkArea1Only;
        output.OutputTableName = "Out";
        output.ErrorTableName = "Err";
    }

    JobCheck Check() {
        Job job(connection, config, output, prompter);
        return job.Check(true, "job.TQO");
    }

    TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
    Configuration config;
    OutputConfiguration output;
    FixedPrompter prompter;
};

TEST_F(JobCheckTest, AJobThatCanRunSettlesItsFieldsAndNamesNothingToReplace) {
    const JobCheck check = Check();
    EXPECT_THAT(check.Problems, IsEmpty());
    EXPECT_THAT(check.Existing, IsEmpty());
    EXPECT_FALSE(check.Fields.empty());
    EXPECT_EQ(check.Fields, output.SelectedFields);
    EXPECT_EQ(check.InputColumns.size(), 3u);
}

TEST_F(JobCheckTest, AnInputTableThatDoesNotExistIsNamedWithTheTablesThatDo) {
    config.InputTableName = {"addr", 1};
    connection.Execute("CREATE TABLE Other (A INTEGER)");
    const JobCheck check = Check();
    ASSERT_EQ(check.Problems.size(), 1u);
    EXPECT_EQ(check.Problems[0], "The input table addr does not exist in the database. Did you mean Addr? "
                                 "Table names are compared exactly. Its tables are: Addr, Other.");
}

TEST_F(JobCheckTest, AColumnSettingOffTheEndSaysColumnsCountFromZero) {
    config.F1StreetColumn = {3, 1};
    const JobCheck check = Check();
    ASSERT_EQ(check.Problems.size(), 1u);
    EXPECT_EQ(check.Problems[0],
              "The setting F1StreetColumn names column position 3, but input table Addr has 3 "
              "columns. Column positions count from 0: 0 House, 1 Street, 2 Boro.");
}

TEST_F(JobCheckTest, AnUnknownFunctionListsTheFifteen) {
    config.FunctionId = {"F9", 1};
    const JobCheck check = Check();
    ASSERT_EQ(check.Problems.size(), 1u);
    EXPECT_EQ(check.Problems[0],
              "The job's function identifier \"F9\" is unknown; it is one of F1, F1A, F1B, "
              "F1E, F1N, F2, F3, F3C, F3S, FBL, FBN, FD, FDG, FDN, FAP.");
}

// The run takes a code the function does not name as any other code; the check only says so.
TEST_F(JobCheckTest, AKindCodeTheFunctionDoesNotNameIsANoteNotAProblem) {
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
        Configuration saved = config;
        config.FunctionId = {c.FunctionId, 1};
        config.*c.Setting = {1202, 1};
        const JobCheck check = Check();
        EXPECT_THAT(check.Problems, IsEmpty());
        EXPECT_TRUE(check.CanRun());
        EXPECT_THAT(check.Warnings, ElementsAre(c.Note));
        config = saved;
    }
}

TEST_F(JobCheckTest, ExistingTablesAreNamedAndFlaggedForReplacement) {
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
        ASSERT_EQ(check.Problems.size(), 1u);
        EXPECT_EQ(check.Problems[0], c.Problem);
        // The code is what a front end picks its dialog by.
        EXPECT_EQ(check.Problems[0].Code, c.Code);
    }
}

// What describe lists for a function identifier alone is what a job of that function offers, less the input
// columns that only the job's table has.
TEST_F(JobCheckTest, AFunctionIdentifierAloneOffersTheJobsFieldsWithoutItsInputColumns) {
    const auto same = [](const OutputFieldList& a, const OutputFieldList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const OutputFieldPtr& x, const OutputFieldPtr& y) { return *x == *y; });
    };
    for (const FunctionFacts& facts : FunctionTable) {
        const std::string id(facts.FunctionId);
        config.FunctionId = {id, 1};
        const Job job(connection, config, output, prompter);
        for (std::int32_t type = 0; type < output_type::Count; ++type) {
            SCOPED_TRACE(id + " " + OutputTypeCaption(type));
            OutputFieldList offered = job.AvailableFields(type);
            if (type == output_type::Custom) {
                ASSERT_GE(offered.size(), 3u);
                offered.erase(offered.begin(), offered.begin() + 3); // House, Street, Boro
            }
            EXPECT_TRUE(same(Job::FunctionFields(id, type), offered));
        }
    }
    EXPECT_TRUE(Job::FunctionFields("F9", output_type::Wa1AndWa2).empty());
}

} // namespace
} // namespace qeltraq::test
