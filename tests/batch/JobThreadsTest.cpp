// Jobs are plain objects: several live in one process, each with its own engine and engine call, and a job
// runs on a worker thread while another thread cancels it.

#include "engines/EngineFactory.h"
#include "job/Job.h"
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
        odbc::Diagnostic diag;
        if (!connection.Open(SqliteConnectionString(dir.File(name + ".sqlite")), diag)) {
            throw std::runtime_error(diag.Message);
        }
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
    struct Case {
        const char* Name;
        std::string Connection; // empty: a SQLite file of the test's own with these options
        std::string SqliteOptions;
    };
    std::vector<Case> cases = {{"SQLite WAL", "", ";JournalMode=WAL;SyncPragma=NORMAL"},
                               {"SQLite rollback journal", "", ""}};
    if (const auto postgres = PostgresConnectionString()) {
        cases.push_back({"PostgreSQL", *postgres, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string conn = c.Connection.empty()
                                     ? SqliteConnectionString(dir.File("shared.sqlite")) + c.SqliteOptions
                                     : c.Connection;
        const std::string input = UniqueName("Shared");
        odbc::Environment environment;
        odbc::Connection setup(environment);
        odbc::Diagnostic diag;
        ASSERT_TRUE(setup.Open(conn, diag)) << diag.Message;
        setup.Execute("CREATE TABLE " + odbc::QuoteIdentifier(input) +
                      " (House VARCHAR(10), Street VARCHAR(40), Boro VARCHAR(2))");
        setup.Execute("INSERT INTO " + odbc::QuoteIdentifier(input) + " VALUES ('1', 'MAIN STREET', '1')");
        for (int i = 0; i < 14; ++i) { // 16,384 rows
            setup.Execute("INSERT INTO " + odbc::QuoteIdentifier(input) + " SELECT * FROM " +
                          odbc::QuoteIdentifier(input));
        }
        struct Side {
            explicit Side(const odbc::Environment& environment) : connection(environment) {}
            odbc::Connection connection;
            Configuration config;
            OutputConfiguration output;
            FixedPrompter prompter;
            RecordingObserver observer;
            JobOutcome outcome;
        };
        std::vector<std::unique_ptr<Side>> sides;
        for (int n = 0; n < 2; ++n) {
            auto side = std::make_unique<Side>(environment);
            ASSERT_TRUE(side->connection.Open(conn, diag)) << diag.Message;
            side->config.InputTableName = {input, 1};
            side->config.FunctionId = {"F1E", 1};
            side->config.F1StreetColumn = {1, 1};
            side->config.F1BoroughColumn = {2, 1};
            side->output.OutputType = output_type::Custom;
            side->output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
            side->output.OutputTableName = UniqueName("Out");
            side->output.ErrorTableName = UniqueName("Err");
            sides.push_back(std::move(side));
        }
        std::vector<std::thread> threads;
        for (auto& side : sides) {
            threads.emplace_back([&side] {
                Job job(side->connection, side->config, side->output, side->prompter, &AcceptingEngine);
                side->outcome = job.Run(side->observer, side->observer.Cancel);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (auto& side : sides) {
            EXPECT_EQ(side->outcome.End, JobEnd::Completed)
                << ::testing::PrintToString(side->observer.Messages);
            EXPECT_EQ(*QueryRows(setup, "SELECT COUNT(*) FROM " +
                                            odbc::QuoteIdentifier(side->output.OutputTableName))
                           .at(0)
                           .at(0),
                      "16384");
            for (const std::string& table : {side->output.OutputTableName, side->output.ErrorTableName}) {
                setup.Execute("DROP TABLE " + odbc::QuoteIdentifier(table));
            }
        }
        setup.Execute("DROP TABLE " + odbc::QuoteIdentifier(input));
    }
}

} // namespace
} // namespace qeltraq::test
