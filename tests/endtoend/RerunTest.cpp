// `qeltraq-batch rerun` with the reference engine on the sample database: the user corrects rejected rows in
// the error table (or error file), and the re-run moves the rows that now pass to the output with their
// record ids, leaving the others where they were.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

// Addresses: Id 0, HouseNumber 1, StreetName 2, Borough 3, ZipCode 4, ...
constexpr const char* AddressJob = R"({"format": "TQI", "settings": {
    "InputTableName": {"value": "Addresses", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
    "F1HouseNumberKind": {"value": 1033, "isSet": 1}, "F1HouseNumberColumn": {"value": 1, "isSet": 1},
    "F1StreetKind": {"value": 1042, "isSet": 1}, "F1StreetColumn": {"value": 2, "isSet": 1},
    "F1BoroughColumn": {"value": 3, "isSet": 1}, "F1BoroughKind": {"value": 1175, "isSet": 1},
    "StreetByName": {"value": 1, "isSet": 1}}})";

// Builds a TQO with two fields, an input id and WA1_GRC. out and err are table names, or file
// paths when textFiles is true. Max rejects is off so every row runs.
std::string Output(int outputType, bool textFiles, const std::string& out, const std::string& err) {
    return R"({"format": "TQO", "SelectedFields": [
        {"Name": "Addresses_Id", "WorkArea": 0, "Offset": 10, "Length": 2, "ColumnNumber": 1, "SqlType": 4},
        {"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716, "Length": 2}],
        "EnableMaxRejects": 0, "MaxRejects": 200, "OutputTableName": ")" +
           out + R"(", "ErrorTableName": ")" + err + R"(", "OutputType": )" + std::to_string(outputType) +
           R"(, "RejectWarnings": 0, "WriteToTextFiles": )" + (textFiles ? "1" : "0") + "}";
}

// Reads in binary so that comparisons see the file's bytes and newlines exactly.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class RerunJobTest : public ::testing::Test {
  protected:
    // Finds the first row the reference F1E accepted (Grc1E '00'); its address is the correction
    // copied into rejected rows. .at(0) throws if the sample has none.
    RerunJobTest() {
        connection.Open(job.ConnectionString());
        job.Make(AddressJob, "job.TQI");
        const auto good = QueryRows(connection, "SELECT HouseNumber, StreetName, Borough FROM Addresses "
                                                "WHERE Grc1E = '00' ORDER BY Id LIMIT 1")
                              .at(0);
        goodHouse = good.at(0).value();
        goodStreet = good.at(1).value();
        goodBorough = good.at(2).value();
    }

    std::string One(const std::string& sql) {
        // A NULL cell reads as "NULL", so a query on an empty table still returns a string.
        return QueryRows(connection, sql).at(0).at(0).value_or("NULL");
    }

    SampleJob job;
    odbc::Environment environment;
    odbc::Connection connection{environment};
    std::string goodHouse;
    std::string goodStreet;
    std::string goodBorough;
};

TEST_F(RerunJobTest, CorrectedRowsOfTheErrorTableMoveToTheOutputWithTheirIds) {
    job.Make(Output(4, false, "TRAQOut", "TRAQErr"), "job.TQO");
    const ProgramResult run = job.Run("--replace");
    ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
    const int rejected = std::stoi(One("SELECT COUNT(*) FROM TRAQErr"));
    // At least 3, so after two rows are corrected at least one stays rejected for the second
    // re-run.
    ASSERT_GE(rejected, 3);
    // The user corrects the address of the first two rejected rows.
    const std::string first = One("SELECT MIN(BadRecordId) FROM TRAQErr");
    // The two smallest rejected ids, found in two steps: the second is the smallest above the
    // first.
    const std::string second = One("SELECT MIN(BadRecordId) FROM TRAQErr WHERE BadRecordId > " + first);
    // The error table holds the input columns by their own names, so correcting a row means
    // updating them in place.
    connection.Execute("UPDATE TRAQErr SET HouseNumber = '" + goodHouse + "', StreetName = '" + goodStreet +
                       "', Borough = '" + goodBorough + "' WHERE BadRecordId IN (" + first + ", " + second +
                       ")");

    const ProgramResult rerun = job.Rerun();

    ASSERT_EQ(rerun.Status, 0) << rerun.Out << rerun.Err;
    // With, for example, 10 rejected rows, the line reads "10 rows re-run, 2 now accepted, 8 still
    // rejected."
    EXPECT_THAT(rerun.Out,
                HasSubstr("Re-running the rejected records of Error Table TRAQErr. This table has " +
                          std::to_string(rejected) + " records.\n\nRe-run complete!\n" +
                          std::to_string(rejected) + " rows re-run, 2 now accepted, " +
                          std::to_string(rejected - 2) + " still rejected.\nElapsed time is 0 days, "));
    // Both RecordId and the copied Addresses_Id keep the original id, and the corrected rows now
    // carry GRC "00".
    EXPECT_EQ(
        QueryRows(connection, "SELECT RecordId, Addresses_Id, WA1_GRC FROM TRAQOut WHERE RecordId IN (" +
                                  first + ", " + second + ") ORDER BY RecordId"),
        (std::vector<Row>{{first, first, "00"}, {second, second, "00"}}));
    EXPECT_EQ(One("SELECT COUNT(*) FROM TRAQErr WHERE BadRecordId IN (" + first + ", " + second + ")"), "0");
    // Every input row is in exactly one of the two tables.
    EXPECT_EQ(
        One("SELECT COUNT(*) FROM Addresses a WHERE (SELECT COUNT(*) FROM TRAQOut WHERE RecordId = a.Id) + "
            "(SELECT COUNT(*) FROM TRAQErr WHERE BadRecordId = a.Id) = 1"),
        "207");

    // What still fails stays; a second re-run moves nothing.
    const ProgramResult again = job.Rerun();
    ASSERT_EQ(again.Status, 0) << again.Out << again.Err;
    // The rows still rejected are re-run once more, and none of them moves.
    EXPECT_THAT(again.Out, HasSubstr("\n" + std::to_string(rejected - 2) + " rows re-run, 0 now accepted, " +
                                     std::to_string(rejected - 2) + " still rejected.\n"));
    EXPECT_EQ(One("SELECT COUNT(*) FROM TRAQErr"), std::to_string(rejected - 2));
}

TEST_F(RerunJobTest, CorrectedLinesOfTheErrorFileMoveToTheOutputFile) {
    job.Make(Output(4, true, job.File("out.csv"), job.File("err.csv")), "job.TQO");
    // The same job runs twice, writing plain files first and then files with header lines;
    // --replace lets the second run overwrite the first one's files.
    for (const bool headers : {false, true}) {
        SCOPED_TRACE(headers ? "with header lines" : "standard files");
        const ProgramResult run = job.Run(headers ? "--replace --csv-header" : "--replace");
        ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
        const std::string output = Slurp(job.File("out.csv"));
        std::istringstream lines(Slurp(job.File("err.csv")));
        // The first record gets a good address; the header line and the other records stay as the run wrote
        // them.
        std::string header;
        std::string corrected;
        std::string kept;
        std::string firstId;
        for (std::string line; std::getline(lines, line);) {
            // With headers, the first line is the header, kept as it is.
            if (headers && header.empty()) {
                header = line + "\n";
                continue;
            }
            // Only the first record is corrected; every later line is kept verbatim.
            if (!firstId.empty()) {
                kept += line + "\n";
                continue;
            }
            std::vector<std::string> fields;
            // Splits a line of quoted fields on the three characters "," between them. For
            // `"a","b"`: at 1, end 2 gives a; at 5 there is no separator, so end is 6, the closing
            // quote, and the field is b.
            for (std::size_t at = 1, end; at < line.size(); at = end + 3) {
                end = line.find("\",\"", at);
                end = end == std::string::npos ? line.size() - 1 : end;
                fields.push_back(line.substr(at, end - at));
            }
            // Field 2 is BadRecordId. The input columns follow at 3 onward (Id, HouseNumber,
            // StreetName, Borough), so house, street and borough are fields 4, 5 and 6.
            firstId = fields.at(2);
            fields.at(4) = goodHouse;
            fields.at(5) = goodStreet;
            fields.at(6) = goodBorough;
            for (const std::string& field : fields) {
                corrected += (corrected.empty() ? "\"" : ",\"") + field + "\"";
            }
        }
        // Rewrites the error file as header, then the corrected record, then the kept lines.
        std::ofstream(job.File("err.csv"), std::ios::binary) << header << corrected << "\n" << kept;

        const ProgramResult rerun = job.Rerun();

        ASSERT_EQ(rerun.Status, 0) << rerun.Out << rerun.Err;
        // Records in the file: the corrected one plus each kept line.
        const std::size_t count = 1 + CountLines(kept);
        EXPECT_THAT(rerun.Out,
                    HasSubstr("Re-running the rejected records of Error File " + job.File("err.csv") +
                              ". This file has " + std::to_string(count) + " records.\n\nRe-run complete!\n" +
                              std::to_string(count) + " rows re-run, 1 now accepted, " +
                              std::to_string(count - 1) + " still rejected.\n"));
        // The output file gains exactly one line at its end: RecordId, Addresses_Id and GRC "00".
        EXPECT_EQ(Slurp(job.File("out.csv")), output + "\"" + firstId + "\",\"" + firstId + "\",\"00\"\n");
        // The error file loses only the corrected line; its header and other records stay byte for
        // byte.
        EXPECT_EQ(Slurp(job.File("err.csv")), header + kept);
    }
}

TEST_F(RerunJobTest, ARerunWithNowhereToReadOrWriteDoesNotStart) {
    const struct {
        const char* Name;
        std::string Output;
        std::string Message;
    } cases[] = {
        {"errors only", Output(3, false, "TRAQOut", "TRAQErr"),
         "qeltraq-batch: The job's output type is \"Errors Only\": it writes no output, so the rows that now "
         "pass would have nowhere to go. Give the job an output type with output fields to re-run its "
         "rejects.\n"},
        {"no error table", Output(4, false, "TRAQOut", "NeverRun"),
         "qeltraq-batch: The error table NeverRun does not exist; run the job first.\n"},
        {"no error file", Output(4, true, job.File("out.csv"), job.File("never.csv")),
         "qeltraq-batch: The error file " + job.File("never.csv") + " does not exist; run the job first.\n"},
    };
    // A first run creates TRAQErr. Each case then rewrites job.TQO, and only that job's output
    // settings change.
    job.Make(Output(4, false, "TRAQOut", "TRAQErr"), "job.TQO");
    ASSERT_EQ(job.Run("--replace").Status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        job.Make(c.Output, "job.TQO");
        const ProgramResult rerun = job.Rerun();
        // Each refusal comes before anything starts: exit status 2, the one line on standard error
        // and nothing on standard output.
        EXPECT_EQ(rerun.Status, 2);
        EXPECT_EQ(rerun.Err, c.Message);
        EXPECT_EQ(rerun.Out, "");
    }
}

TEST(RerunInterrupt, CtrlCLeavesEveryRowInExactlyOneTable) {
    SampleJob job;
    // A sample of 100000 addresses in a table Big, large enough that the re-run is still going
    // when the signal arrives.
    const ProgramResult big = RunProgram(std::string(QELTRAQ_MAKE_SAMPLE) + " --out '" +
                                         job.File("sample.sqlite") + "' --addresses 100000 --table Big");
    ASSERT_EQ(big.Status, 0) << big.Err;
    const auto tqi = [](int streetColumn) {
        return R"({"format": "TQI", "settings": {
            "InputTableName": {"value": "Big", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
            "F1HouseNumberKind": {"value": 1033, "isSet": 1}, "F1HouseNumberColumn": {"value": 1, "isSet": 1},
            "F1StreetKind": {"value": 1042, "isSet": 1}, "F1StreetColumn": {"value": )" +
               std::to_string(streetColumn) + R"(, "isSet": 1},
            "F1BoroughColumn": {"value": 3, "isSet": 1}, "F1BoroughKind": {"value": 1175, "isSet": 1}}})";
    };
    // A first run with the street taken from the wrong column rejects every row; the corrected job then
    // accepts most of them.
    job.Make(tqi(1), "job.TQI");
    job.Make(Output(4, false, "BigOut", "BigErr"), "job.TQO");
    // With the street read from column 1, the house number column, every row is rejected into
    // BigErr.
    ASSERT_EQ(job.Run().Status, 0);
    job.Make(tqi(2), "job.TQI");

    int out[2];
    // The child's standard output goes into the pipe, so the test can watch for the line that
    // starts the re-run.
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child, the pipe's write end becomes stdout and both original ends are closed.
    // _exit(127) ends a failed exec without running the test's own exit code.
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string connect = job.ConnectionString();
        const std::string tqiFile = job.File("job.TQI");
        const std::string tqoFile = job.File("job.TQO");
        execl(QELTRAQ_BATCH, QELTRAQ_BATCH, "rerun", "--connect", connect.c_str(), "--tqi", tqiFile.c_str(),
              "--tqo", tqoFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write end so that read returns 0 once the child exits.
    close(out[1]);
    std::string text;
    char buffer[4096];
    bool interrupted = false;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
        // SIGINT is sent once, as soon as the re-run announces the error table, while rows are
        // being moved.
        if (!interrupted &&
            text.find("Re-running the rejected records of Error Table BigErr.") != std::string::npos) {
            kill(child, SIGINT);
            interrupted = true;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);

    ASSERT_TRUE(interrupted) << text;
    // The program must exit on its own, with status 1, rather than be ended by the signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_THAT(text, HasSubstr("\n\nThe batch job was aborted by the user.\n"));
    odbc::Environment environment;
    odbc::Connection connection(environment);
    odbc::Diagnostic diag;
    ASSERT_NO_THROW(connection.Open(job.ConnectionString()));
    const auto one = [&](const std::string& sql) { return QueryRows(connection, sql).at(0).at(0).value(); };
    const std::string moved = one("SELECT COUNT(*) FROM BigOut");
    // The counts say what the tables hold: every row re-run was accepted or is still in the error table.
    std::smatch counts;
    const std::regex countsLine(
        "\n([0-9]+) rows re-run, ([0-9]+) now accepted, ([0-9]+) still rejected\\.\n");
    ASSERT_TRUE(std::regex_search(text, counts, countsLine)) << text;
    EXPECT_EQ(counts[2].str(), moved);
    // The counts line printed after the interrupt must balance: rows re-run = accepted + still
    // rejected.
    EXPECT_EQ(std::stol(counts[1].str()), std::stol(counts[2].str()) + std::stol(counts[3].str()));
    // Every one of the 100000 rows started in BigErr, so it keeps all of them except those moved.
    EXPECT_EQ(one("SELECT COUNT(*) FROM BigErr"), std::to_string(100000 - std::stol(moved)));
    // No id may be in both tables, so a row is never both moved and left behind.
    EXPECT_EQ(one("SELECT COUNT(*) FROM BigOut o JOIN BigErr e ON e.BadRecordId = o.RecordId"), "0");
}

} // namespace
} // namespace qeltraq::test
