// Address jobs of functions 1, 1E and 1N run by qeltraq-batch on the sample database: every row lands in
// the output or the error table with the return code the sample says it should get.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

// Addresses: Id 0, HouseNumber 1, StreetName 2, Borough 3, ZipCode 4.
std::string AddressJob(const std::string& functionId) {
    // Only F1N gets house-number kind 1036; F1 and F1E both get 1033, so they are configured
    // identically apart from FunctionId, and the column numbers follow the Addresses layout in the
    // comment above.
    return R"({"format": "TQI", "settings": {
        "InputTableName": {"value": "Addresses", "isSet": 1},
        "FunctionId": {"value": ")" +
           functionId + R"(", "isSet": 1},
        "F1HouseNumberKind": {"value": )" +
           (functionId == "F1N" ? "1036" : "1033") + R"(, "isSet": 1},
        "F1HouseNumberColumn": {"value": 1, "isSet": 1},
        "F1StreetKind": {"value": 1042, "isSet": 1},
        "F1StreetColumn": {"value": 2, "isSet": 1},
        "F1BoroughColumn": {"value": 3, "isSet": 1},
        "F1BoroughKind": {"value": 1175, "isSet": 1},
        "StreetByName": {"value": 1, "isSet": 1}}})";
}

// When textFiles is set, out and err are written as file paths rather than table names.
// EnableMaxRejects 0 leaves the rejects unlimited, so every one of the 207 rows reaches one of the
// two destinations.
std::string CustomOutput(bool textFiles, const std::string& out, const std::string& err) {
    return R"({"format": "TQO", "SelectedFields": [
        {"Name": "Addresses_Id", "WorkArea": 0, "Offset": 10, "Length": 2, "ColumnNumber": 1, "SqlType": 4},
        {"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716, "Length": 2}],
        "EnableMaxRejects": 0, "MaxRejects": 200, "OutputTableName": ")" +
           out + R"(", "ErrorTableName": ")" + err + R"(",
        "OutputType": 4, "RejectWarnings": 0, "WriteToTextFiles": )" +
           (textFiles ? "1" : "0") + "}";
}

// Each test gets a fresh SampleJob database, and the constructor opens a connection to it so that
// tests can compare what the run wrote with the sample.
class Function1EJobsTest : public ::testing::Test {
  protected:
    Function1EJobsTest() { connection.Open(job.ConnectionString()); }

    // Count returns the first column of the first row; .at throws on an empty result and value()
    // throws on NULL, so it suits COUNT(*) queries only.
    std::string Count(const std::string& sql) { return QueryRows(connection, sql).at(0).at(0).value(); }

    SampleJob job;
    odbc::Environment environment;
    // The connection is built from environment, which works only because environment is declared,
    // and so constructed, before it.
    odbc::Connection connection{environment};
};

TEST_F(Function1EJobsTest, EveryRowGetsTheExpectedCodeInTableMode) {
    // The second pass finds the TRAQOut and TRAQErr tables left by the first, so the run below
    // needs --replace; without it the batch exits with status 2.
    for (const std::string functionId : {"F1", "F1E"}) {
        SCOPED_TRACE(functionId);
        job.Make(AddressJob(functionId), "job.TQI");
        job.Make(CustomOutput(false, "TRAQOut", "TRAQErr"), "job.TQO");

        const ProgramResult result = job.Run("--replace");

        ASSERT_EQ(result.Status, 0) << result.Out << result.Err;
        // The sample's Grc1E column predicts the code of each row, and any code other than 00 or
        // 01 sends the row to the error table. It stays a string so that it can be spliced into
        // the expected message.
        const std::string rejected = Count("SELECT COUNT(*) FROM Addresses WHERE Grc1E NOT IN ('00', '01')");
        EXPECT_THAT(result.Out,
                    HasSubstr("\nJob complete!\n207 records were processed.\nOf these, " + rejected +
                              " records were rejected.\nOutput Table TRAQOut generated.\n"
                              "Error Table TRAQErr generated.\nElapsed time is 0 days, "));
        // For example, with 30 predicted rejects the output table must hold 207 - 30 = 177 rows.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TRAQOut"), std::to_string(207 - std::stoi(rejected)));
        // This counts matching rows rather than all rows, so a row with a wrong code or a shifted
        // RecordId lowers the count below the expected total.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TRAQOut o JOIN Addresses a ON a.Id = o.Addresses_Id "
                        "WHERE o.WA1_GRC = a.Grc1E AND o.RecordId = a.Id"),
                  std::to_string(207 - std::stoi(rejected)));
        // The error table carries the input's Id column alongside GRC and BadRecordId, and both
        // must point at the same input row.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TRAQErr e JOIN Addresses a ON a.Id = e.Id "
                        "WHERE e.GRC = a.Grc1E AND e.BadRecordId = a.Id"),
                  rejected);
    }
}

TEST_F(Function1EJobsTest, OneNIgnoresHouseNumbersAndRunsEveryRow) {
    job.Make(AddressJob("F1N"), "job.TQI");
    job.Make(CustomOutput(false, "TRAQOut", "TRAQErr"), "job.TQO");

    const ProgramResult result = job.Run();

    ASSERT_EQ(result.Status, 0) << result.Out << result.Err;
    // A sum of exactly 207 shows each row landed in one table only, whatever F1N's split.
    EXPECT_EQ(std::stoi(Count("SELECT COUNT(*) FROM TRAQOut")) +
                  std::stoi(Count("SELECT COUNT(*) FROM TRAQErr")),
              207);
    // A house number out of range (row 196) is no failure without a house number.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TRAQOut WHERE Addresses_Id = 196"), "1");
}

TEST_F(Function1EJobsTest, TextModeWritesOneLinePerRow) {
    job.Make(AddressJob("F1E"), "job.TQI");
    job.Make(CustomOutput(true, job.File("out.csv"), job.File("err.csv")), "job.TQO");

    const ProgramResult result = job.Run();

    ASSERT_EQ(result.Status, 0) << result.Out << result.Err;
    const std::size_t rejected =
        std::stoul(Count("SELECT COUNT(*) FROM Addresses WHERE Grc1E NOT IN ('00', '01')"));
    std::ifstream out(job.File("out.csv"));
    std::ifstream err(job.File("err.csv"));
    std::stringstream outText, errText;
    outText << out.rdbuf();
    errText << err.rdbuf();
    EXPECT_EQ(CountLines(outText.str()), 207 - rejected);
    EXPECT_EQ(CountLines(errText.str()), rejected);
    // The first line holds RecordId, Addresses_Id and WA1_GRC, each quoted and comma-separated:
    // record 1 is accepted with code 00.
    EXPECT_EQ(outText.str().substr(0, 13), "\"1\",\"1\",\"00\"\n");
}

TEST_F(Function1EJobsTest, ExistingTablesAreReplacedOnlyWhenAsked) {
    job.Make(AddressJob("F1E"), "job.TQI");
    job.Make(CustomOutput(false, "TRAQOut", "TRAQErr"), "job.TQO");
    // The first run creates TRAQOut and TRAQErr, and the later runs then collide with them.
    ASSERT_EQ(job.Run().Status, 0);

    const ProgramResult refused = job.Run();
    EXPECT_EQ(refused.Status, 2);
    EXPECT_THAT(refused.Err, HasSubstr("the table TRAQOut already exists; use --replace to replace it"));
    // The refusal happens before any job output, so standard output stays empty.
    EXPECT_EQ(refused.Out, "");

    const ProgramResult replaced = job.Run("--replace");
    EXPECT_EQ(replaced.Status, 0) << replaced.Err;
    EXPECT_THAT(replaced.Out, HasSubstr("Deleting old table TRAQOut...\nTable deleted.\n"));
}

TEST_F(Function1EJobsTest, WorkAreaTwoOnlyWritesTheWholeCatalogue) {
    job.Make(AddressJob("F1E"), "job.TQI");
    // This output job has no SelectedFields and uses OutputType 1, so the layout of Wa2Out comes
    // from the function alone.
    job.Make(R"({"format": "TQO", "EnableMaxRejects": 1, "MaxRejects": 200, "OutputTableName": "Wa2Out",
                 "ErrorTableName": "Wa2Err", "OutputType": 1})",
             "job.TQO");

    const ProgramResult result = job.Run();

    ASSERT_EQ(result.Status, 0) << result.Out << result.Err;
    // RecordId and the 71 fields of function 1E.
    EXPECT_EQ(QueryRows(connection, "SELECT * FROM Wa2Out WHERE RecordId = 1").at(0).size(), 72u);
}

TEST_F(Function1EJobsTest, BadJobsDoNotStart) {
    job.Make(AddressJob("F1E"), "job.TQI");
    // A single control byte is not a parseable configuration, so loading fails before any
    // connection is made.
    std::ofstream(job.File("job.TQO"), std::ios::binary) << "\x01";
    const ProgramResult unreadable = job.Run();
    EXPECT_EQ(unreadable.Status, 2);
    EXPECT_THAT(unreadable.Err, HasSubstr("Could not load configuration file"));

    job.Make(CustomOutput(false, "TRAQOut", "TRAQErr"), "job.TQO");
    // RunProgram is called directly so that --connect can name a data source that does not exist
    // instead of the job's own connection string.
    const ProgramResult noDatabase =
        RunProgram(std::string(QELTRAQ_BATCH) + " run --connect NoSuchDataSource --tqi " +
                   job.File("job.TQI") + " --tqo " + job.File("job.TQO"));
    EXPECT_EQ(noDatabase.Status, 2);
    EXPECT_THAT(noDatabase.Err, HasSubstr("cannot connect"));
}

} // namespace
} // namespace qeltraq::test
