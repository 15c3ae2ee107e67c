// Jobs are plain objects: several live in one process, each with its own engine and engine call, and a job
// runs on a worker thread while another thread cancels it.

#include "engines/EngineFactory.h"
#include "job/Job.h"
#include "tests/batch/SharedDatabase.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordingObserver.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace qeltraq::test {
namespace {

// Two engine calls that answer differently and count their own calls, so that a job that reached the other
// job's engine would show it.
std::atomic<int> acceptingCalls{0};
std::atomic<int> rejectingCalls{0};

void SetCode(char* wa1, const char* code) {
    wa1[wa1::GRC.Offset] = code[0];
    wa1[wa1::GRC.Offset + 1] = code[1];
}
void AcceptingEngine(char* wa1, char*) {
    ++acceptingCalls;
    SetCode(wa1, "00");
}
void RejectingEngine(char* wa1, char*) {
    ++rejectingCalls;
    SetCode(wa1, "42");
}

// One database of its own with an address table of `rows` rows, and a job for it.
struct Workplace {
    Workplace(const std::string& name, int rows) {
        connection.Open(SqliteConnectionString(dir.File(name + ".sqlite")));
        connection.Execute("CREATE TABLE Addr (House VARCHAR(10), Street VARCHAR(40), Boro VARCHAR(2))");
        connection.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                           std::to_string(rows) + ") INSERT INTO Addr SELECT i, 'MAIN STREET', '1' FROM n");
        config.InputTableName = {"Addr", 1};
        config.FunctionId = {"F1E", 1};
        config.F1HouseNumberColumn = {0, 1};
        config.F1StreetColumn = {1, 1};
        config.F1BoroughColumn = {2, 1};
        output.OutputType = output_type::WorkArea1Only;
        output.OutputTableName = "Out";
        output.ErrorTableName = "Err";
        output.EnableMaxRejects = 0;
    }

    std::string Count(const std::string& table) {
        return *QueryRows(connection, "SELECT COUNT(*) FROM " + table).at(0).at(0);
    }

    TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
    Configuration config;
    OutputConfiguration output;
    FixedPrompter prompter;
    RecordingObserver observer;
};

TEST(JobThreads, TwoJobsWithTheirOwnEnginesRunSideBySide) {
    Workplace first("first", 3000);
    Workplace second("second", 2000);
    Job accepting(first.connection, first.config, first.output, first.prompter, &AcceptingEngine);
    Job rejecting(second.connection, second.config, second.output, second.prompter, &RejectingEngine);
    ASSERT_NE(accepting.Engine(), rejecting.Engine());
    first.output.SelectedFields = accepting.Check(true).Fields;
    second.output.SelectedFields = rejecting.Check(true).Fields;
    acceptingCalls = 0;
    rejectingCalls = 0;

    JobOutcome firstOutcome;
    JobOutcome secondOutcome;
    std::thread one([&] { firstOutcome = accepting.Run(first.observer, first.observer.Cancel); });
    std::thread two([&] { secondOutcome = rejecting.Run(second.observer, second.observer.Cancel); });
    one.join();
    two.join();

    EXPECT_EQ(firstOutcome.End, JobEnd::Completed);
    EXPECT_EQ(secondOutcome.End, JobEnd::Completed);
    EXPECT_EQ(acceptingCalls, 3000);
    EXPECT_EQ(rejectingCalls, 2000);
    EXPECT_EQ(firstOutcome.RowsRejected, 0u);
    EXPECT_EQ(secondOutcome.RowsRejected, 2000u);
    const std::map<std::pair<std::string, std::string>, std::uint32_t> rejectedByCode = {{{"42", " "}, 2000}};
    EXPECT_EQ(secondOutcome.RowsByCode, rejectedByCode);
    EXPECT_EQ(first.Count("Out"), "3000");
    EXPECT_EQ(first.Count("Err"), "0");
    EXPECT_EQ(second.Count("Out"), "0");
    EXPECT_EQ(second.Count("Err"), "2000");
}

TEST(JobThreads, JobOnAWorkerThreadIsCancelledFromAnotherAndKeepsItsRows) {
    Workplace place("worker", 200000);
    Job job(place.connection, place.config, place.output, place.prompter, &AcceptingEngine);
    place.output.SelectedFields = job.Check(true).Fields;
    std::atomic<std::uint32_t> steps{0};
    struct CountingObserver : RecordingObserver {
        explicit CountingObserver(std::atomic<std::uint32_t>& steps) : steps_(steps) {}
        void ProgressStep() override { ++steps_; }
        std::atomic<std::uint32_t>& steps_;
    } observer(steps);
    CancelToken cancel;

    JobOutcome outcome;
    std::thread worker([&] { outcome = job.Run(observer, cancel); });
    while (steps < 500) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cancel.Request();
    worker.join();

    EXPECT_EQ(outcome.End, JobEnd::Cancelled);
    EXPECT_GE(outcome.RowsProcessed, 500u);
    EXPECT_LT(outcome.RowsProcessed, 200000u);
    ASSERT_GE(observer.Messages.size(), 3u);
    EXPECT_EQ(observer.Messages[observer.Messages.size() - 2], "The batch job was aborted by the user.");
    // Every row the run processed is in the output table: the group open at the cancel was committed.
    EXPECT_EQ(place.Count("Out"), std::to_string(outcome.RowsProcessed));
}

// Two jobs writing different tables of one database both complete, as two jobs one after the other would;
// neither waits for the other's whole run nor gives up with "database is locked".
TEST(JobThreads, TwoJobsOnOneDatabaseBothComplete) {
    for (const SharedDatabase::Case& c : SharedDatabase::Cases()) {
        SCOPED_TRACE(c.Name);
        SharedDatabase database(c, 14); // 16,384 rows
        database.AddSide();
        database.AddSide();
        database.OnThreads([](SharedDatabase::Side& side) {
            Job job(side.connection, side.config, side.output, side.prompter, &AcceptingEngine);
            side.outcome = job.Run(side.observer, side.observer.Cancel);
        });
        for (const auto& side : database.Sides) {
            EXPECT_EQ(side->outcome.End, JobEnd::Completed)
                << ::testing::PrintToString(side->observer.Messages);
            EXPECT_EQ(database.Count(side->output.OutputTableName), "16384");
        }
    }
}

} // namespace
} // namespace qeltraq::test
