// A job run as a real Slurm job array: `sbatch --array=0-3 --wait` on the one-node cluster of the test
// fixture, each task one slice (`run --slice $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT`) with the
// connection from QELTRAQ_CONNECT, all into the tables of the private PostgreSQL server. The slices together
// must hold the rows and record ids of one run of the same job.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

// Wraps text in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, which the
// skip message below relies on.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Quotes every CSV field and doubles embedded quotes, so a"b is written as "a""b"; a NULL column
// is written as "", the same as an empty string.
std::string CsvField(const std::optional<std::string>& value) {
    std::string field = "\"";
    for (char c : value.value_or("")) {
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return field + "\"";
}

// Sorting makes the comparison ignore the order in which rows were inserted, which differs between
// one run and four concurrent slices; the double quotes keep the mixed-case table name as written.
std::vector<Row> Sorted(const odbc::Connection& connection, const std::string& table) {
    std::vector<Row> rows = QueryRows(connection, "SELECT * FROM \"" + table + "\"");
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The job's tables on the shared server, dropped at the end whatever happened.
class ServerTables {
  public:
    // Holds only a reference, so the connection must outlive this object; it is declared after the
    // connection below and is therefore destroyed first.
    explicit ServerTables(odbc::Connection& connection) : connection_(connection) {}
    ~ServerTables() {
        for (const std::string& table : names) {
            // A failed drop is swallowed so the destructor never throws and the remaining tables
            // are still dropped.
            try {
                connection_.Execute("DROP TABLE IF EXISTS \"" + table + "\"");
            } catch (const odbc::DatabaseError&) {
            }
        }
    }
    ServerTables(const ServerTables&) = delete;
    ServerTables& operator=(const ServerTables&) = delete;
    // Filled in after construction; only the names listed here are dropped.
    std::vector<std::string> names;

  private:
    odbc::Connection& connection_;
};

TEST(SlurmArrayJob, FourSlicesOfAnArrayJobHoldTheRowsOfOneRun) {
    const std::optional<std::string> server = PostgresConnectionString();
    ASSERT_TRUE(server) << "no PostgreSQL server: the test needs the postgres fixture";
    const char* clusterDir = std::getenv("QELTRAQ_SLURM_TEST_DIR");
    ASSERT_NE(clusterDir, nullptr) << "QELTRAQ_SLURM_TEST_DIR is not set: the test needs the slurm fixture";
    const std::string env = std::string(clusterDir) + "/env";
    // Without the env file the fixture did not bring the cluster up; its reason, if any, is read
    // from a file named after the directory with ".why" appended.
    if (!std::filesystem::exists(env)) {
        const std::string why = Slurp(std::string(clusterDir) + ".why");
        GTEST_SKIP() << "Slurm array test skipped: "
                     << (why.empty() ? std::string("the one-node cluster did not start") : why);
    }

    // The sample's address table, loaded into the server through the import command.
    SampleJob sample;
    odbc::Environment environment;
    odbc::Connection sqlite(environment);
    sqlite.Open(sample.ConnectionString());
    const std::vector<Row> addresses =
        QueryRows(sqlite, "SELECT Id, HouseNumber, StreetName, Borough FROM Addresses ORDER BY Id");
    ASSERT_GE(addresses.size(), 8u);
    const std::string input = UniqueName("slurm_in");
    const std::string csv = sample.File(input + ".csv");
    {
        std::ofstream out(csv, std::ios::binary);
        out << "Id,HouseNumber,StreetName,Borough\n";
        for (const Row& row : addresses) {
            out << CsvField(row[0]) << "," << CsvField(row[1]) << "," << CsvField(row[2]) << ","
                << CsvField(row[3]) << "\n";
        }
    }
    odbc::Connection connection(environment);
    connection.Open(*server);
    ServerTables tables(connection);
    const std::string oneOut = UniqueName("slurm_one_out");
    const std::string oneErr = UniqueName("slurm_one_err");
    const std::string sliceOut = UniqueName("slurm_out");
    const std::string sliceErr = UniqueName("slurm_err");
    // The names are registered before any command creates a table, so a failed assertion further
    // on still drops whatever was created.
    tables.names = {input, oneOut, oneErr, sliceOut, sliceErr};
    const std::string batch = QELTRAQ_BATCH;
    // The connection string goes in as an environment prefix on each command line rather than as
    // an argument.
    const std::string connect = "QELTRAQ_CONNECT=" + Quote(*server) + " ";
    const ProgramResult imported =
        RunProgram(connect + batch + " import " + Quote(csv) + " --table " + Quote(input));
    ASSERT_EQ(imported.Status, 0) << imported.Out << imported.Err;

    sample.Make(R"({"format": "TQI", "settings": {
        "InputTableName": {"value": ")" +
                    input + R"(", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
        "F1HouseNumberKind": {"value": 1033, "isSet": 1}, "F1HouseNumberColumn": {"value": 1, "isSet": 1},
        "F1StreetKind": {"value": 1042, "isSet": 1}, "F1StreetColumn": {"value": 2, "isSet": 1},
        "F1BoroughColumn": {"value": 3, "isSet": 1}, "F1BoroughKind": {"value": 1175, "isSet": 1},
        "StreetByName": {"value": 1, "isSet": 1}}})",
                "job.TQI");
    // Both output files share one layout and differ only in their table names, so the tables of
    // the single run and of the sliced run can be compared row for row.
    const auto output = [](const std::string& out, const std::string& err) {
        return R"({"format": "TQO", "SelectedFields": [
            {"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716, "Length": 2},
            {"Name": "WA1_Message", "WorkArea": 1, "Offset": 720, "Length": 80}],
            "EnableMaxRejects": 0, "MaxRejects": 200, "OutputTableName": ")" +
               out + R"(", "ErrorTableName": ")" + err + R"(", "OutputType": 4, "WriteToTextFiles": 0})";
    };
    sample.Make(output(oneOut, oneErr), "one.TQO");
    sample.Make(output(sliceOut, sliceErr), "sliced.TQO");
    const std::string tqi = " --tqi " + Quote(sample.File("job.TQI"));
    const ProgramResult one =
        RunProgram(connect + batch + " run" + tqi + " --tqo " + Quote(sample.File("one.TQO")));
    ASSERT_EQ(one.Status, 0) << one.Out << one.Err;
    const std::string sliced = tqi + " --tqo " + Quote(sample.File("sliced.TQO"));
    // The sliced job is prepared once, before any array task starts.
    const ProgramResult prepared = RunProgram(connect + batch + " prepare" + sliced);
    ASSERT_EQ(prepared.Status, 0) << prepared.Out << prepared.Err;

    // A batch script as in the README, with this build's program; each task writes its own log.
    const std::string logs = sample.File("slice_%a.txt");
    const std::string script = sample.File("slices.sh");
    // exec replaces the shell with the program; Slurm sets the task id and count, so the four
    // tasks run slices 0/4 to 3/4.
    std::ofstream(script, std::ios::binary) << "#!/bin/sh\n"
                                            << "#SBATCH --job-name=qeltraq-slices\n"
                                            << "#SBATCH --output=" << logs << "\n"
                                            << "exec " << Quote(batch) << " run" << sliced
                                            << " --slice \"$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT\"\n";
    // sbatch --wait returns when every task has ended, non-zero when one failed; the time limit keeps a
    // task that never starts from holding the test.
    const ProgramResult array = RunProgram(". " + Quote(env) + " && " + connect +
                                           "timeout 180 sbatch --array=0-3 --wait " + Quote(script));
    // The task logs are gathered before the status is checked, so a failing array shows what each
    // task printed.
    std::string taskLogs;
    for (int k = 0; k < 4; ++k) {
        taskLogs += "--- task " + std::to_string(k) + "\n" +
                    Slurp(sample.File("slice_" + std::to_string(k) + ".txt"));
    }
    ASSERT_EQ(array.Status, 0) << array.Out << array.Err << taskLogs;
    EXPECT_THAT(array.Out, HasSubstr("Submitted batch job"));
    for (int k = 0; k < 4; ++k) {
        EXPECT_THAT(taskLogs, HasSubstr("Slice " + std::to_string(k) + "/4 done")) << taskLogs;
    }

    // The four slices together must have written exactly the output and error rows of the single
    // run.
    EXPECT_EQ(Sorted(connection, sliceOut), Sorted(connection, oneOut));
    EXPECT_EQ(Sorted(connection, sliceErr), Sorted(connection, oneErr));
    // The summary of the sliced job must report all four slices done and account for every input
    // address.
    const ProgramResult summary = RunProgram(connect + batch + " summary" + sliced);
    EXPECT_THAT(summary.Out, HasSubstr("Slices: 4 done, 0 running, 0 failed, 0 not started, of 4."));
    EXPECT_THAT(summary.Out,
                HasSubstr("All slices are done: " + std::to_string(addresses.size()) + " records answered"));
}

} // namespace
} // namespace qeltraq::test
