// qeltraq-batch as a new user meets it: a job written for a table of one's own (by column names), checked
// before it runs, a summary after it, and a clear line for each common mistake.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qeltraq::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Wraps text in single quotes so the shell passes a path or a connection string with spaces or
// semicolons, such as "My Addresses", as one argument.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// Makes a shell command line for RunProgram by putting the program's path before the arguments.
std::string Batch(const std::string& arguments) {
    return std::string(QELTRAQ_BATCH) + " " + arguments;
}

// An F1E job by column names on TABLE, a table with the columns of "My Addresses".
std::string AddressJob(const std::string& table) {
    // Columns are given as {"column": name} and kinds by name, not by position or number, so the
    // job holds whatever order the table's columns have. The table name is spliced into the JSON
    // as it stands.
    return R"({"format": "TQI", "settings": {
        "InputTableName": {"value": ")" +
           table + R"(", "isSet": 1},
        "FunctionId": {"value": "F1E", "isSet": 1},
        "F1HouseNumberKind": {"value": "address_number", "isSet": 1},
        "F1HouseNumberColumn": {"column": "num"},
        "F1StreetKind": {"value": "street_name", "isSet": 1},
        "F1StreetColumn": {"column": "street"},
        "F1BoroughColumn": {"column": "boro"},
        "F1BoroughKind": {"value": "borough_code", "isSet": 1}}})";
}

// Each test gets its own sample database and folder, a connection to it, the table "My Addresses"
// and the two job files mine.json and out.json.
class RealUsersTest : public ::testing::Test {
  protected:
    // The connection must be open before the table is created and the job files are written, since
    // the constructor body uses it at once.
    RealUsersTest() {
        connection.Open(job.ConnectionString());
        // A table of the user's own: other names, other order, the columns of the sample's addresses.
        connection.Execute("CREATE TABLE \"My Addresses\" (boro TEXT, street TEXT, num TEXT, note TEXT)");
        // ORDER BY Id gives the copied rows their rowids in the sample's order; the join on
        // a.rowid = o.RecordId in AJobByColumnNamesRunsWithItsSummary relies on it.
        connection.Execute("INSERT INTO \"My Addresses\" SELECT Borough, StreetName, HouseNumber, Note "
                           "FROM Addresses ORDER BY Id");
        Write("mine.json", AddressJob("My Addresses"));
        // "My Addresses_num" names an input column by table and column name, beside two work area
        // fields; max rejects is off, so a run goes through every row whatever is rejected.
        Write("out.json",
              R"({"format": "TQO", "SelectedFields": ["My Addresses_num", "WA1_GRC", "WA2_XCoordinate"],
            "EnableMaxRejects": 0, "MaxRejects": 0, "OutputTableName": "MineOut", "ErrorTableName": "MineErr",
            "OutputType": 4, "RejectWarnings": 0, "WriteToTextFiles": 0})");
    }

    // The unnamed stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line runs the program.
    void Write(const std::string& name, const std::string& text) { std::ofstream(job.File(name)) << text; }
    std::string Connect() const { return "--connect " + Quote(job.ConnectionString()); }
    // Starts with a space so it can follow Connect() or a command word directly; the defaults are
    // the fixture's two job files.
    std::string Job(const std::string& tqi = "mine.json", const std::string& tqo = "out.json") const {
        return " --tqi " + Quote(job.File(tqi)) + " --tqo " + Quote(job.File(tqo));
    }
    // Takes the first cell of the first row with value(), so a query that yields no row or a NULL
    // cell ends the test with an exception instead of comparing a made-up string.
    std::string Count(const std::string& sql) { return QueryRows(connection, sql).at(0).at(0).value(); }

    SampleJob job;
    // Members are built in declaration order: the environment must exist before the connection
    // that takes it, and is destroyed after it.
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

TEST_F(RealUsersTest, CheckShowsTheMappingByNameAndTheFirstRowsAndWritesNothing) {
    // --rows 2 limits the preview to two rows; the missing "row 3:" line below checks that limit.
    const ProgramResult result = RunProgram(Batch("check " + Connect() + Job() + " --rows 2"));
    ASSERT_EQ(result.Status, 0) << result.Out << result.Err;
    // Positions 2, 1 and 0 follow the table's own order boro, street, num, note, not the order in
    // which the job names them.
    EXPECT_THAT(result.Out, HasSubstr("column of the house number <- column 2 num"));
    EXPECT_THAT(result.Out, HasSubstr("column of the street name or code <- column 1 street"));
    EXPECT_THAT(result.Out, HasSubstr("column of the borough code or zip code <- column 0 boro"));
    EXPECT_THAT(result.Out, HasSubstr("row 1: boro=\"1\", street=\"1 STREET\", num=\"101\""));
    EXPECT_THAT(result.Out, HasSubstr("-> return code 00, reason code ' ' (accepted)"));
    EXPECT_THAT(result.Out, Not(HasSubstr("row 3:")));
    // sqlite_master lists the database's tables; a count of 0 means check created neither the
    // output nor the error table.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('MineOut', 'MineErr')"), "0");
}

TEST_F(RealUsersTest, AJobByColumnNamesRunsWithItsSummary) {
    const ProgramResult result =
        RunProgram(Batch("run " + Connect() + Job() + " --summary " + Quote(job.File("summary.json"))));
    ASSERT_EQ(result.Status, 0) << result.Out << result.Err;
    const std::string accepted = Count("SELECT COUNT(*) FROM MineOut");
    const std::string rejected = Count("SELECT COUNT(*) FROM MineErr");
    // The sample has 207 rows, and each one ends in exactly one of the two tables.
    EXPECT_EQ(std::stoi(accepted) + std::stoi(rejected), 207);
    // Each output row's num field must equal the trimmed num of the input row it came from,
    // matched by rowid; a count of 0 means no row was paired with another row's value.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MineOut o JOIN \"My Addresses\" a ON a.rowid = o.RecordId "
                    "WHERE o.\"My Addresses_num\" <> trim(a.num)"),
              "0");
    EXPECT_THAT(result.Out, HasSubstr("\nRows by return code and reason code:\n"));
    // The sample holds rows with a bad borough, so the summary's table of codes lists that reason.
    EXPECT_THAT(result.Out, HasSubstr("INVALID BOROUGH CODE"));
    EXPECT_THAT(result.Out, HasSubstr("rows accepted)\n"));

    // The file named by --summary is JSON; its counts must agree with the tables just queried.
    std::ifstream in(job.File("summary.json"));
    const nlohmann::json summary = nlohmann::json::parse(in);
    EXPECT_EQ(summary["end"], "completed");
    EXPECT_EQ(summary["rowsProcessed"], 207);
    EXPECT_EQ(summary["rowsRejected"], std::stoi(rejected));
    int rows = 0;
    // The rows of all codes add up to the 207 rows processed, so no code is left out of the
    // summary.
    for (const auto& code : summary["codes"]) {
        rows += code["rows"].get<int>();
    }
    EXPECT_EQ(rows, 207);
}

// check refuses exactly what run refuses, with the same line: tables that exist without --replace, a
// database that refuses writes, a file that is no database.
TEST_F(RealUsersTest, CheckRefusesWhatRunRefusesWithTheSameLine) {
    // Runs check and run on the same connection and job. Both must exit with 2, and their error
    // lines must match from the "qeltraq-batch: " prefix on, whatever stands before it in either
    // stream.
    const auto bothRefuse = [&](const std::string& connect, const std::string& expected) {
        const ProgramResult checked = RunProgram(Batch("check " + connect + Job()));
        const ProgramResult ran = RunProgram(Batch("run " + connect + Job()));
        EXPECT_EQ(checked.Status, 2) << checked.Out << checked.Err;
        EXPECT_EQ(ran.Status, 2) << ran.Out << ran.Err;
        EXPECT_THAT(checked.Err, HasSubstr(expected));
        EXPECT_EQ(checked.Err.substr(checked.Err.find("qeltraq-batch: ")),
                  ran.Err.substr(ran.Err.find("qeltraq-batch: ")));
        // Besides the error line, check must not also announce that the job can run.
        EXPECT_THAT(checked.Out, Not(HasSubstr("The job can run.")));
    };
    {
        SCOPED_TRACE("existing tables");
        // A first successful run creates MineOut and MineErr, so that both commands below meet
        // existing tables.
        ASSERT_EQ(RunProgram(Batch("run " + Connect() + Job())).Status, 0);
        bothRefuse(Connect(), "the table MineOut already exists; use --replace to replace it");
    }
    {
        SCOPED_TRACE("not a database");
        // The file exists but holds text, so SQLite opens it and fails with "file is not a
        // database".
        std::ofstream(job.File("notes.sqlite")) << "these are my notes, not a database\n";
        bothRefuse("--connect " + Quote("Driver=SQLite3;Database=" + job.File("notes.sqlite")),
                   "file is not a database");
    }
    {
        SCOPED_TRACE("a database that refuses writes");
        // An immutable file refuses writes even to root; where the file system has no such flag, the case
        // cannot be made.
        connection.Execute("DROP TABLE MineOut");
        connection.Execute("DROP TABLE MineErr");
        connection.Close();
        const std::string file = job.File("sample.sqlite");
        // system returns nonzero when chattr is absent or the flag cannot be set; stderr is
        // discarded and GTEST_SKIP ends the test here.
        if (std::system(("chattr +i " + Quote(file) + " 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "chattr +i is not available here";
        }
        bothRefuse(Connect(),
                   "The database did not allow the creation of the table. Here is the error message "
                   "that it returned: [SQLite]attempt to write a readonly database");
        // The lambda only uses EXPECT, which never returns early, so this line is always reached
        // and the flag is cleared, leaving the folder removable.
        std::system(("chattr -i " + Quote(file)).c_str());
    }
}

// A read that fails in the middle of the table ends the job as aborted, with the database's words: exit
// status 1, the summary says why, and the rows before the failing one stay.
TEST_F(RealUsersTest, AReadThatFailsMidTableIsAnAbortedJob) {
    // abs of the smallest 64-bit integer, written as -9223372036854775807 - 1, raises "integer
    // overflow" in SQLite, so reading the row with rowid 150 fails after 149 rows have been read.
    connection.Execute("CREATE VIEW \"Failing\" AS SELECT boro, street, CASE WHEN rowid = 150 THEN "
                       "abs(-9223372036854775807 - 1) ELSE num END AS num, note FROM \"My Addresses\"");
    // The same mapping by names as mine.json, but reading the view so the failure comes during the
    // read.
    Write("failing.json", AddressJob("Failing"));
    Write("failing-out.json", R"({"format": "TQO", "SelectedFields": ["WA1_GRC"], "EnableMaxRejects": 0,
        "MaxRejects": 0, "OutputTableName": "FailOut", "ErrorTableName": "FailErr", "OutputType": 4,
        "RejectWarnings": 0, "WriteToTextFiles": 0})");
    const ProgramResult result =
        RunProgram(Batch("run " + Connect() + Job("failing.json", "failing-out.json") + " --summary " +
                         Quote(job.File("failing.summary.json"))));
    // Exit status 1 marks a job that started and was aborted; the refusals in the other tests exit
    // with 2.
    EXPECT_EQ(result.Status, 1) << result.Out << result.Err;
    EXPECT_THAT(result.Out, HasSubstr("Couldn't retrieve records from table.\nSQLState:HY000\n"));
    EXPECT_THAT(result.Out, HasSubstr("integer overflow"));
    EXPECT_THAT(result.Out, HasSubstr("The batch job was aborted before having completed."));
    EXPECT_THAT(result.Out, Not(HasSubstr("Job complete!")));
    std::ifstream in(job.File("failing.summary.json"));
    const nlohmann::json summary = nlohmann::json::parse(in);
    EXPECT_EQ(summary["end"], "aborted");
    EXPECT_EQ(summary["reason"], "database error");
    // Every row written is one of the rows before the failing one, and none is missing before it.
    const std::string written =
        Count("SELECT (SELECT COUNT(*) FROM FailOut) + (SELECT COUNT(*) FROM FailErr)");
    // At most the 149 rows before rowid 150 can have been written.
    EXPECT_LE(std::stoi(written), 149);
    // Ids start at 1, so the largest written id equal to the count means no id below it is
    // missing; for example 120 rows written must be ids 1 to 120. COALESCE gives 0 when nothing
    // was written, matching a count of 0.
    EXPECT_EQ(Count("SELECT COALESCE(MAX(id), 0) FROM (SELECT RecordId AS id FROM FailOut UNION ALL "
                    "SELECT BadRecordId FROM FailErr)"),
              written);
}

// Every command that connects takes the connection the same ways: import as run does.
TEST_F(RealUsersTest, ImportTakesTheConnectionFromAFileOrTheEnvironment) {
    // A header and two data lines: each import adds 2 rows, so both tables together hold 4.
    Write("few.csv", "house,street\n1,MAIN STREET\n2,SECOND AVENUE\n");
    // The connection file holds the string followed by a newline, as a user's editor would leave
    // it.
    Write("conn.txt", job.ConnectionString() + "\n");
    const std::string file = Quote(job.File("few.csv"));
    const ProgramResult byFile = RunProgram(
        Batch("import " + file + " --table FromFile --connect-file " + Quote(job.File("conn.txt"))));
    EXPECT_EQ(byFile.Status, 0) << byFile.Out << byFile.Err;
    // The variable assignment before the command sets QELTRAQ_CONNECT for that command only.
    const ProgramResult byEnvironment = RunProgram("QELTRAQ_CONNECT=" + Quote(job.ConnectionString()) + " " +
                                                   Batch("import " + file + " --table FromEnvironment"));
    EXPECT_EQ(byEnvironment.Status, 0) << byEnvironment.Out << byEnvironment.Err;
    EXPECT_EQ(Count("SELECT (SELECT COUNT(*) FROM FromFile) + (SELECT COUNT(*) FROM FromEnvironment)"), "4");
    // env -u removes the variable, so no source of a connection is left and import must refuse
    // with exit status 2.
    const ProgramResult none = RunProgram("env -u QELTRAQ_CONNECT " + Batch("import " + file));
    EXPECT_EQ(none.Status, 2);
    EXPECT_THAT(none.Err,
                HasSubstr("no connection: give --connect CONN, --connect-file FILE or set QELTRAQ_CONNECT"));
}

// export takes the JSON job that run takes, its names resolved against the job's table.
TEST_F(RealUsersTest, ExportTakesTheJsonJobThatRunTakes) {
    // The same file serves as the TQO of both run and export below.
    Write("map.json",
          R"({"format": "TQO", "SelectedFields": ["My Addresses_num", "WA1_GRC", "WA2_XCoordinate",
        "WA2_YCoordinate"], "EnableMaxRejects": 0, "MaxRejects": 0, "OutputTableName": "MapOut",
        "ErrorTableName": "MapErr", "OutputType": 4, "RejectWarnings": 0, "WriteToTextFiles": 0})");
    // The run comes first so the output table that export reads exists.
    const ProgramResult ran = RunProgram(Batch("run " + Connect() + Job("mine.json", "map.json")));
    ASSERT_EQ(ran.Status, 0) << ran.Out << ran.Err;
    const ProgramResult exported = RunProgram(Batch("export " + Connect() + Job("mine.json", "map.json") +
                                                    " --to " + Quote(job.File("map.geojson"))));
    EXPECT_EQ(exported.Status, 0) << exported.Out << exported.Err;
    // Only the file's existence is checked here, not its contents.
    EXPECT_TRUE(std::filesystem::exists(job.File("map.geojson")));
}

TEST_F(RealUsersTest, CommonMistakesGetOneClearLine) {
    // "addresses" differs from the sample's Addresses only in case; the message must suggest the
    // existing name.
    Write("wrongtable.json", R"({"format": "TQI", "settings": {
        "InputTableName": {"value": "addresses", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1}}})");
    // "My Addresses" has four columns, at positions 0 to 3, so position 4 is past the end.
    Write("offtheend.json", R"({"format": "TQI", "settings": {
        "InputTableName": {"value": "My Addresses", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
        "F1StreetColumn": {"value": 4, "isSet": 1}}})");
    // Leaves out the max rejects and text file settings, which the job may omit.
    Write("wa1.json", R"({"format": "TQO", "SelectedFields": ["WA1_GRC"], "OutputType": 4,
        "OutputTableName": "MineOut", "ErrorTableName": "MineErr"})");
    struct Case {
        std::string Arguments;
        std::string Line;
    };
    const Case cases[] = {
        {"check " + Connect() + Job("wrongtable.json", "wa1.json"),
         "The input table addresses does not exist in the database. Did you mean Addresses?"},
        {"run " + Connect() + Job("offtheend.json"), "names column position 4, but input table My Addresses "
                                                     "has 4 columns. Column positions count from 0: "
                                                     "0 boro, 1 street, 2 num, 3 note."},
        {"run --connect 'Driver=SQLite3;Database=" + job.File("missing.sqlite") + "'" + Job(),
         "the SQLite database file " + job.File("missing.sqlite") + " does not exist"},
        {"describe F9",
         "unknown function identifier \"F9\"; it is one of F1, F1A, F1B, F1E, F1N, F2, F3, F3C, "
         "F3S, FBL, FBN, FD, FDG, FDN, FAP"},
    };
    // Each case runs from the job's folder, so the names in the jobs are resolved there;
    // job.File("") is that folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const ProgramResult result = RunProgram("cd " + Quote(job.File("")) + " && " + Batch(c.Arguments));
        // Every mistake is found before the job starts: exit status 2 and no "Job complete!".
        EXPECT_EQ(result.Status, 2) << result.Out;
        EXPECT_THAT(result.Err, HasSubstr(c.Line));
        EXPECT_EQ(result.Out.find("Job complete!"), std::string::npos);
    }
    // Trying to connect to a missing SQLite file must not create it.
    EXPECT_FALSE(std::ifstream(job.File("missing.sqlite")).good());
}

TEST_F(RealUsersTest, MakeRefusesFunctionsAndKindNamesNoRunCouldTake) {
    // "zip" is not one of the names F1BoroughKind takes, borough_code and zip_code.
    Write("badname.json", R"({"format": "TQI", "settings": {"FunctionId": {"value": "F1E", "isSet": 1},
        "F1BoroughKind": {"value": "zip", "isSet": 1}}})");
    Write("badfunction.json",
          R"({"format": "TQI", "settings": {"FunctionId": {"value": "F9", "isSet": 1}}})");
    std::string deep;
    // 70000 opening brackets with none closed: the parse must stop at the depth limit, with that
    // message, before it reaches the missing closers.
    for (int i = 0; i < 70000; ++i) {
        deep += "[";
    }
    Write("deep.json", deep);
    const struct {
        const char* File;
        const char* Line;
    } cases[] = {
        {"badname.json",
         "unknown kind \"zip\" (expected a number or one of borough_code (1175), zip_code (1176))"},
        {"badfunction.json", "unknown; it is one of F1, F1A,"},
        {"deep.json", "nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const ProgramResult result =
            RunProgram(Batch("make " + Quote(job.File(c.File)) + " " + Quote(job.File("made.TQI"))));
        EXPECT_EQ(result.Status, 2);
        EXPECT_THAT(result.Err, HasSubstr(c.Line));
        // The same made.TQI is checked in each case; none of the failed makes may write it.
        EXPECT_FALSE(std::ifstream(job.File("made.TQI")).good());
    }
}

// A code the function does not name is a job the run takes (as any other code): make writes it with a note,
// check and run say the note on standard error, and the run's own messages never carry it.
TEST_F(RealUsersTest, AnUnnamedKindCodeIsANoteAndTheJobRuns) {
    // 1202 is a number, so the parse takes it, but F1E names only 1175 and 1176 for this setting.
    Write("oddkind.json", R"({"format": "TQI", "settings": {
        "InputTableName": {"value": "My Addresses", "isSet": 1},
        "FunctionId": {"value": "F1E", "isSet": 1},
        "F1HouseNumberKind": {"value": "address_number", "isSet": 1},
        "F1HouseNumberColumn": {"column": "num"},
        "F1StreetKind": {"value": "street_name", "isSet": 1},
        "F1StreetColumn": {"column": "street"},
        "F1BoroughColumn": {"column": "boro"},
        "F1BoroughKind": {"value": 1202, "isSet": 1}}})");
    // Its first 9 characters are "Warning: "; make puts the job file's name after that prefix.
    const std::string note =
        "Warning: The setting F1BoroughKind holds 1202, which function F1E does not know; "
        "it takes borough_code = 1175, zip_code = 1176. The run takes it as any code not "
        "named there.\n";

    // make takes column positions, not names.
    Write("oddkind-made.json", R"({"format": "TQI", "settings": {"FunctionId": {"value": "F1E", "isSet": 1},
        "F1BoroughKind": {"value": 1202, "isSet": 1}}})");
    // make has no table to resolve names against, so this file gives the kind code with no columns
    // by name.
    const ProgramResult made =
        RunProgram(Batch("make " + Quote(job.File("oddkind-made.json")) + " " + Quote(job.File("odd.TQI"))));
    EXPECT_EQ(made.Status, 0) << made.Err;
    EXPECT_EQ(made.Err, "Warning: " + job.File("oddkind-made.json") + ": " + note.substr(9));
    EXPECT_TRUE(std::ifstream(job.File("odd.TQI")).good());

    const ProgramResult checked = RunProgram(Batch("check " + Connect() + Job("oddkind.json")));
    EXPECT_EQ(checked.Status, 0) << checked.Err;
    // check prints the note and nothing else on standard error.
    EXPECT_EQ(checked.Err, note);

    const ProgramResult run = RunProgram(Batch("run " + Connect() + Job("oddkind.json")));
    EXPECT_EQ(run.Status, 0) << run.Err;
    // run prints the note first on standard error; what may follow is not checked.
    EXPECT_EQ(run.Err.substr(0, note.size()), note);
    EXPECT_THAT(run.Out, AllOf(HasSubstr("Job complete!"), Not(HasSubstr("F1BoroughKind"))));
    // Taken as a borough code, as borough_code itself is: the same rows pass.
    const std::string accepted = Count("SELECT COUNT(*) FROM MineOut");
    // mine.json names borough_code; --replace is needed because the run with 1202 left MineOut and
    // MineErr behind.
    ASSERT_EQ(RunProgram(Batch("run " + Connect() + Job() + " --replace")).Status, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MineOut"), accepted);
}

// A file the run cannot open because of its folder: check refuses it with the run's first line; run says the
// open's lines on standard output and ends as an aborted job, with nothing created.
TEST_F(RealUsersTest, AFileInAFolderThatCannotHoldItIsTheFailedOpenOfTheRun) {
    // A plain file where the output path expects a folder, so "plain/out.csv" cannot be created.
    std::ofstream(job.File("plain")) << "a plain file\n";
    Write("missing.json", R"({"format": "TQO", "SelectedFields": ["WA1_GRC"], "OutputType": 4,
        "OutputTableName": "no such folder/out.csv", "ErrorTableName": "err.csv", "WriteToTextFiles": 1})");
    Write("plain.json", R"({"format": "TQO", "SelectedFields": ["WA1_GRC"], "OutputType": 4,
        "OutputTableName": "plain/out.csv", "ErrorTableName": "err.csv", "WriteToTextFiles": 1})");
    const struct {
        const char* Tqo;
        const char* Check;
        const char* Run;
    } cases[] = {
        {"missing.json",
         "qeltraq-batch: Could not open output file. The folder no such folder of the output file no such "
         "folder/out.csv does not exist.\n",
         "Could not open output file.\n2\nNo such file or directory\n\n"
         "The batch job was aborted before having completed.\n"},
        {"plain.json",
         "qeltraq-batch: Could not open output file. The folder plain of the output file plain/out.csv "
         "cannot hold it: Not a directory.\n",
         "Could not open output file.\n24\nNot a directory\n\n"
         "The batch job was aborted before having completed.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tqo);
        // Relative output names resolve in the job's folder.
        const std::string in = "cd " + Quote(job.File("")) + " && ";
        const ProgramResult checked = RunProgram(in + Batch("check " + Connect() + Job("mine.json", c.Tqo)));
        EXPECT_EQ(checked.Status, 2);
        // check's whole error output is compared, so it must be exactly the one line.
        EXPECT_EQ(checked.Err, c.Check);

        const ProgramResult run = RunProgram(in + Batch("run " + Connect() + Job("mine.json", c.Tqo)));
        EXPECT_EQ(run.Status, 1) << run.Err;
        // The failed open is part of the run's own output, so nothing goes to standard error.
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out.substr(0, std::string(c.Run).size()), c.Run);
        // rfind(x, 0) == 0 tests that the rest of the output starts with the elapsed time line.
        EXPECT_EQ(run.Out.substr(std::string(c.Run).size()).rfind("Elapsed time is ", 0), 0u) << run.Out;
        // The expected run lines hold 5 newlines, for example "Could not open output file.\n2\nNo
        // such file or directory\n\nThe batch job was aborted before having completed.\n", and the
        // elapsed time line adds the 6th, so nothing else is printed.
        EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 6);
        // The error file is not created either, since nothing is created when the open fails.
        EXPECT_FALSE(std::ifstream(job.File("err.csv")).good());
    }
}

TEST_F(RealUsersTest, APasswordIsNeverShownAndTheConnectionMayComeFromTheEnvironment) {
    // Braces let the password hold a semicolon; "cret" never appearing shows that the part after
    // the semicolon is masked too, not printed as a separate attribute.
    const ProgramResult refused =
        RunProgram(Batch("run --connect 'DSN=NoSuchSource;UID=me;PWD={se;cret}'" + Job()));
    EXPECT_EQ(refused.Status, 2);
    EXPECT_THAT(refused.Err, AllOf(HasSubstr("PWD=***"), Not(HasSubstr("cret"))));

    const ProgramResult fromEnvironment =
        RunProgram("QELTRAQ_CONNECT=" + Quote(job.ConnectionString()) + " " + Batch("check" + Job()));
    EXPECT_EQ(fromEnvironment.Status, 0) << fromEnvironment.Err;
}

TEST_F(RealUsersTest, CsvHeaderNamesTheFieldsOfBothFiles) {
    Write("text.json",
          R"({"format": "TQO", "SelectedFields": ["My Addresses_num", "WA1_GRC"], "OutputType": 4,
        "OutputTableName": "out.csv", "ErrorTableName": "err.csv", "WriteToTextFiles": 1})");
    // --csv-header adds a header line to both text files.
    const ProgramResult result =
        RunProgram("cd " + Quote(job.File("")) + " && " +
                   Batch("run " + Connect() + Job("mine.json", "text.json") + " --csv-header"));
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::ifstream out(job.File("out.csv"));
    std::ifstream err(job.File("err.csv"));
    std::string outHeader;
    std::string errHeader;
    std::getline(out, outHeader);
    std::getline(err, errHeader);
    // The output file names RecordId, then the selected fields in their order.
    EXPECT_EQ(outHeader, "\"RecordId\",\"My Addresses_num\",\"WA1_GRC\"");
    // The error file names GRC, ReasonCode and BadRecordId, then every input column in the table's
    // order, including note, which the job does not map.
    EXPECT_EQ(errHeader, "\"GRC\",\"ReasonCode\",\"BadRecordId\",\"boro\",\"street\",\"num\",\"note\"");
}

TEST_F(RealUsersTest, TheMaxRejectsLineSaysWhichSettingItIs) {
    // MaxRejects 1 is passed by the sample's rejected rows, so the run stops with exit status 1.
    Write("strict.json", R"({"format": "TQO", "SelectedFields": ["WA1_GRC"], "OutputType": 4,
        "EnableMaxRejects": 1, "MaxRejects": 1, "OutputTableName": "MineOut", "ErrorTableName": "MineErr"})");
    const ProgramResult result = RunProgram(Batch("run " + Connect() + Job("mine.json", "strict.json")));
    EXPECT_EQ(result.Status, 1);
    EXPECT_THAT(result.Out,
                HasSubstr("Correct rejects or uncheck the ENABLE MAX REJECTS button and re-run\n"));
    // The job's own line goes to standard output; standard error names the setting that stopped
    // it.
    EXPECT_THAT(result.Err, HasSubstr("the job's EnableMaxRejects setting (MaxRejects 1)"));
}

} // namespace
} // namespace qeltraq::test
