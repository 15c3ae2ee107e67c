// Engine worker processes that fail: a worker whose engine crashes on a row, or hangs on it past the
// limit, ends the job as aborted with a message naming the row; every row before it is written, none after
// it, and no worker process is left behind. The engine is the test engine of the reference engine's soname,
// told by its environment which request to crash or hang on.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

constexpr int Rows = 3000;
constexpr int MarkedRow = 1700;

// The processes (other than this one) whose environment holds TEXT.
std::vector<std::string> ProcessesWith(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid())) {
            continue;
        }
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        std::ostringstream bytes;
        bytes << environ.rdbuf();
        if (bytes.str().find(text) != std::string::npos) {
            found.push_back(pid);
        }
    }
    return found;
}

class WorkersTest : public ::testing::Test {
  protected:
    WorkersTest() {
        const ProgramResult big =
            RunProgram(std::string(QELTRAQ_MAKE_SAMPLE) + " --out '" + job.File("sample.sqlite") +
                       "' --addresses " + std::to_string(Rows) + " --table Big");
        if (big.Status != 0) {
            throw std::runtime_error(big.Err);
        }
        connection.Open(job.ConnectionString());
        connection.NewStatement().ExecuteDirect("UPDATE Big SET StreetName = 'ZZMARKED AVENUE' WHERE Id = " +
                                                std::to_string(MarkedRow));
        job.Make(R"({"format": "TQI", "settings": {
            "InputTableName": {"value": "Big", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
            "F1HouseNumberKind": {"value": 1033, "isSet": 1}, "F1HouseNumberColumn": {"value": 1, "isSet": 1},
            "F1StreetKind": {"value": 1042, "isSet": 1}, "F1StreetColumn": {"value": 2, "isSet": 1},
            "F1BoroughColumn": {"value": 3, "isSet": 1}, "F1BoroughKind": {"value": 1175, "isSet": 1}}})",
                 "job.TQI");
        job.Make(R"({"format": "TQO", "SelectedFields": [{"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716,
                     "Length": 2}], "OutputTableName": "BigOut", "ErrorTableName": "BigErr",
                     "OutputType": 4, "WriteToTextFiles": 0})",
                 "job.TQO");
    }

    // A run with the test engine, its workers marked by a variable of their environment.
    ProgramResult Run(const std::string& arguments, const std::string& engineSetting) {
        return job.Run(arguments, std::string("LD_LIBRARY_PATH=") + QELTRAQ_COST_ENGINE_DIR +
                                      " QELTRAQ_ENGINE_WORKER=" + QELTRAQ_ENGINE_WORKER_EXE + " " +
                                      engineSetting + " QELTRAQ_TEST_MARK=" + mark);
    }

    // The record ids written to the output and the error table, in order.
    std::vector<int> WrittenIds() {
        std::vector<int> ids;
        for (const Row& row : QueryRows(connection, "SELECT RecordId FROM BigOut UNION ALL SELECT "
                                                    "BadRecordId FROM BigErr ORDER BY 1")) {
            ids.push_back(std::stoi(row.at(0).value_or("0")));
        }
        return ids;
    }

    std::vector<int> IdsBefore(int row) {
        std::vector<int> ids;
        for (int id = 1; id < row; ++id) {
            ids.push_back(id);
        }
        return ids;
    }

    SampleJob job;
    odbc::Environment environment;
    odbc::Connection connection{environment};
    const std::string mark = "workers-test-" + std::to_string(getpid());
};

TEST_F(WorkersTest, AWorkerThatCrashesEndsTheJobNamingItsRow) {
    const ProgramResult run = Run("--workers 3", "QELTRAQ_TEST_ENGINE_CRASH_ON=ZZMARKED");
    EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("The geocoding engine failed on record " + std::to_string(MarkedRow) +
                                   ": its worker process ended on signal 11"));
    EXPECT_THAT(run.Out, HasSubstr("ZZMARKED AVENUE"));
    EXPECT_THAT(run.Out, HasSubstr("The batch job was aborted before having completed."));
    EXPECT_EQ(WrittenIds(), IdsBefore(MarkedRow));
    EXPECT_THAT(ProcessesWith(mark), ::testing::IsEmpty());
}

TEST_F(WorkersTest, AWorkerThatHangsIsStoppedAtItsLimit) {
    const ProgramResult run = Run("--workers 2 --worker-timeout 1", "QELTRAQ_TEST_ENGINE_HANG_ON=ZZMARKED");
    EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("The geocoding engine did not answer record " + std::to_string(MarkedRow) +
                                   " within 1 seconds; its worker process was stopped."));
    EXPECT_EQ(WrittenIds(), IdsBefore(MarkedRow));
    EXPECT_THAT(ProcessesWith(mark), ::testing::IsEmpty());
}

// Slow calls, so that the run is still answering when it is interrupted: it ends within a second as a
// cancelled job, its rows written in order without a gap, and its workers gone.
TEST_F(WorkersTest, AnInterruptEndsTheWorkersWithTheJob) {
    const std::string command = std::string("( LD_LIBRARY_PATH=") + QELTRAQ_COST_ENGINE_DIR +
                                " QELTRAQ_ENGINE_WORKER=" + QELTRAQ_ENGINE_WORKER_EXE +
                                " QELTRAQ_TEST_ENGINE_MICROSECONDS=5000 QELTRAQ_TEST_MARK=" + mark + " " +
                                QELTRAQ_BATCH + " run --workers 2 --connect '" + job.ConnectionString() +
                                "' --tqi '" + job.File("job.TQI") + "' --tqo '" + job.File("job.TQO") +
                                "' & sleep 2; kill -INT $!; wait $! )";
    const ProgramResult run = RunProgram(command);
    EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("The batch job was aborted by the user."));
    const std::vector<int> ids = WrittenIds();
    EXPECT_GT(ids.size(), 0u);
    EXPECT_LT(ids.size(), static_cast<std::size_t>(Rows));
    EXPECT_EQ(ids, IdsBefore(static_cast<int>(ids.size()) + 1));
    EXPECT_THAT(ProcessesWith(mark), ::testing::IsEmpty());
}

// A re-run answers in a worker process of its own too: an engine that crashes on a re-run row ends the
// re-run, naming the row, instead of taking the program with it. The unfinished group goes back, so every
// row is still in exactly one place, and no worker is left behind.
TEST_F(WorkersTest, AnEngineThatCrashesInAReRunEndsItAndEveryRowStaysInOnePlace) {
    ASSERT_EQ(Run("", "").Status, 0);
    ASSERT_EQ(QueryRows(connection, "SELECT BadRecordId FROM BigErr").size(), 1u);

    const ProgramResult rerun =
        RunProgram(std::string("LD_LIBRARY_PATH=") + QELTRAQ_COST_ENGINE_DIR +
                   " QELTRAQ_ENGINE_WORKER=" + QELTRAQ_ENGINE_WORKER_EXE +
                   " QELTRAQ_TEST_ENGINE_CRASH_ON=ZZMARKED QELTRAQ_TEST_MARK=" + mark + " " + QELTRAQ_BATCH +
                   " rerun --connect '" + job.ConnectionString() + "' --tqi '" + job.File("job.TQI") +
                   "' --tqo '" + job.File("job.TQO") + "'");

    EXPECT_EQ(rerun.Status, 1) << rerun.Out << rerun.Err;
    EXPECT_THAT(rerun.Out, HasSubstr("The geocoding engine failed on record " + std::to_string(MarkedRow) +
                                     ": its worker process ended on signal 11"));
    EXPECT_THAT(rerun.Out, HasSubstr("The batch job was aborted before having completed."));
    EXPECT_EQ(WrittenIds(), IdsBefore(Rows + 1));
    EXPECT_EQ(QueryRows(connection, "SELECT BadRecordId FROM BigErr").at(0).at(0), std::to_string(MarkedRow));
    EXPECT_THAT(ProcessesWith(mark), ::testing::IsEmpty());
}

} // namespace
} // namespace qeltraq::test
