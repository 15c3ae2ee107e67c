// A job killed outright (SIGKILL) at random moments and inside a group's commit, then taken up with
// `run --resume` until it completes, ends with the tables (or files) of one uninterrupted run of the same
// job: the same output, error and list rows, the same record ids, and a summary of the whole job. And
// --resume refuses, writing nothing, where it cannot be exact.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

enum class Store { SqliteWal, SqliteRollback, Postgres, TextFiles };

std::string Name(Store store) {
    switch (store) {
    case Store::SqliteWal:
        return "SQLite in WAL mode";
    case Store::SqliteRollback:
        return "SQLite with a rollback journal";
    case Store::Postgres:
        return "PostgreSQL";
    default:
        return "text files";
    }
}

// The sample's Addresses (valid and faulty addresses, each accepted one with its list of addresses) a
// hundred times over as the input table, and a function 1A job on it that writes output, error and list
// tables or files. Long enough (some seconds) to be killed in the middle.
class ResumeJob {
  public:
    explicit ResumeJob(Store store, int copies = 100) : store_(store) {
        odbc::Environment environment;
        odbc::Connection sample(environment);
        sample.Open(job_.ConnectionString());
        const std::string copies_ = std::to_string(copies);
        if (store == Store::Postgres) {
            const std::optional<std::string> postgres = PostgresConnectionString();
            if (!postgres) {
                throw std::runtime_error("no PostgreSQL server for the test");
            }
            connect_ = *postgres;
            input_ = UniqueName("ResumeIn");
            output_ = UniqueName("ResumeOut");
            errors_ = UniqueName("ResumeErr");
            list_ = UniqueName("ResumeList");
            ImportToPostgres(sample, copies);
        } else {
            connect_ = job_.ConnectionString();
            sample.Execute("PRAGMA journal_mode=" +
                           std::string(store == Store::SqliteRollback ? "DELETE" : "WAL"));
            sample.Execute(
                "CREATE TABLE \"Work\" AS SELECT a.* FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                "SELECT i + 1 FROM n WHERE i < " +
                copies_ + ") SELECT i FROM n) m, \"Addresses\" a ORDER BY m.i, a.rowid");
            input_ = "Work";
            const bool text = store == Store::TextFiles;
            output_ = text ? job_.File("out.csv") : "WorkOut";
            errors_ = text ? job_.File("err.csv") : "WorkErr";
            list_ = text ? job_.File("list.csv") : "WorkList";
        }
        MakeJob(0);
    }

    // The job files, stopping after MAXREJECTS rejects when it is not 0.
    void MakeJob(int maxRejects, int rejectWarnings = 0) const {
        job_.Make(R"({"format": "TQI", "settings": {"InputTableName": {"value": ")" + input_ +
                      R"(", "isSet": 1}, "FunctionId": {"value": "F1A", "isSet": 1},
            "F1aHouseNumberKind": {"value": 1081, "isSet": 1}, "F1aHouseNumberColumn": {"value": 1, "isSet": 1},
            "F1aStreetKind": {"value": 1088, "isSet": 1}, "F1aStreetColumn": {"value": 2, "isSet": 1},
            "F1aBoroughColumn": {"value": 3, "isSet": 1}, "F1aBoroughKind": {"value": 1197, "isSet": 1},
            "ExtendedListKind": {"value": 1108, "isSet": 1}, "StreetByName": {"value": 1, "isSet": 1},
            "OutputCompleteList": {"value": 1, "isSet": 1}, "ExtendedListTable": {"value": ")" +
                      list_ + R"(", "isSet": 1}}})",
                  "job.TQI");
        job_.Make(
            std::string(
                R"({"format": "TQO", "SelectedFields": [{"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716, "Length": 2}], "EnableMaxRejects": )") +
                (maxRejects != 0 ? "1" : "0") + R"(, "MaxRejects": )" + std::to_string(maxRejects) +
                R"(, "OutputTableName": ")" + output_ + R"(", "ErrorTableName": ")" + errors_ +
                R"(", "OutputType": 4, "RejectWarnings": )" + std::to_string(rejectWarnings) +
                R"(, "WriteToTextFiles": )" + (store_ == Store::TextFiles ? "1" : "0") + "}",
            "job.TQO");
    }

    std::vector<std::string> Arguments(const std::string& mode) const {
        return {QELTRAQ_BATCH,
                "run",
                "--connect",
                connect_,
                "--tqi",
                job_.File("job.TQI"),
                "--tqo",
                job_.File("job.TQO"),
                mode,
                "--summary",
                job_.File("summary.json")};
    }

    // Runs the job (MODE: --replace or --resume) and kills it outright after DELAY, or inside the
    // KILLINCOMMIT-th group's commit when that is not 0; the wait status.
    int RunKilled(const std::string& mode, std::chrono::milliseconds delay, int killInCommit = 0) const {
        const std::vector<std::string> arguments = Arguments(mode);
        const pid_t child = fork();
        if (child == 0) {
            std::vector<char*> argv;
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            if (killInCommit != 0) {
                setenv("QELTRAQ_TEST_KILL_IN_COMMIT", std::to_string(killInCommit).c_str(), 1);
            }
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (killInCommit == 0) {
            std::this_thread::sleep_for(delay);
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    ProgramResult Run(const std::string& mode) const {
        std::string line;
        for (const std::string& argument : Arguments(mode)) {
            line += "'" + argument + "' ";
        }
        return RunProgram(line);
    }

    nlohmann::json Summary() const { return nlohmann::json::parse(Slurp(job_.File("summary.json"))); }

    // Every table (as a sorted set of rows) or file (as its bytes) the job writes.
    std::vector<std::string> Results() const {
        if (store_ == Store::TextFiles) {
            return {Slurp(output_), Slurp(errors_), Slurp(list_)};
        }
        odbc::Environment environment;
        odbc::Connection connection(environment);
        connection.Open(connect_);
        std::vector<std::string> results;
        for (const std::string& table : {output_, errors_, list_}) {
            std::vector<std::string> rows;
            for (const Row& row : QueryRows(connection, "SELECT * FROM " + odbc::QuoteIdentifier(table))) {
                std::string text;
                for (const std::optional<std::string>& value : row) {
                    text += (value ? Quoted(*value) : "NULL") + ",";
                }
                rows.push_back(text);
            }
            std::sort(rows.begin(), rows.end());
            std::string all;
            for (const std::string& text : rows) {
                all += text + "\n";
            }
            results.push_back(all);
        }
        return results;
    }

    void Execute(const std::string& sql) const {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        connection.Open(connect_);
        connection.Execute(sql);
    }

    const std::string& Input() const { return input_; }
    const std::string& Errors() const { return errors_; }
    const std::string& List() const { return list_; }
    const std::string& Output() const { return output_; }

  private:
    // The sample's Addresses COPIES times over, through a CSV file and `qeltraq-batch import`.
    void ImportToPostgres(const odbc::Connection& sample, int copies) {
        const std::vector<odbc::ColumnInfo> columns = odbc::ListColumns(sample, "Addresses");
        std::string csv;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            csv += (i > 0 ? "," : "") + Quoted(columns[i].Name);
        }
        csv += "\n";
        const std::vector<Row> rows = QueryRows(sample, "SELECT * FROM \"Addresses\" ORDER BY rowid");
        for (int copy = 0; copy < copies; ++copy) {
            for (const Row& row : rows) {
                for (std::size_t i = 0; i < row.size(); ++i) {
                    csv += (i > 0 ? "," : "") + Quoted(row[i].value_or(""));
                }
                csv += "\n";
            }
        }
        const std::string file = job_.File(input_ + ".csv");
        std::ofstream(file, std::ios::binary) << csv;
        const ProgramResult imported = RunProgram(std::string(QELTRAQ_BATCH) + " import '" + file +
                                                  "' --connect '" + connect_ + "' --table '" + input_ + "'");
        if (imported.Status != 0) {
            throw std::runtime_error("import failed: " + imported.Err);
        }
    }

    Store store_;
    SampleJob job_;
    std::string connect_;
    std::string input_;
    std::string output_;
    std::string errors_;
    std::string list_;
};

class KilledAndResumed : public ::testing::TestWithParam<Store> {};

TEST_P(KilledAndResumed, EndsAsOneUninterruptedRun) {
    ResumeJob job(GetParam());
    const ProgramResult whole = job.Run("--replace");
    ASSERT_EQ(whole.Status, 0) << whole.Out << whole.Err;
    const std::vector<std::string> expected = job.Results();
    const nlohmann::json expectedSummary = job.Summary();
    ASSERT_GT(expectedSummary["rowsRejected"].get<int>(), 0);

    // Killed inside the second commit of its progress (after the progress is written with its rows, before
    // the commit; for text files, once the lines are on the disk and before the record is replaced), then
    // again inside the second commit of the resumed run, then at random moments, then resumed to the end.
    // Some random kills may come after the end, which leaves a completed job.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int status = job.RunKilled("--replace", {}, 2);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    status = job.RunKilled("--resume", {}, 2);
    bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ASSERT_TRUE(ended || WIFSIGNALED(status)) << status;
    std::uniform_int_distribution<int> delays(100, 2500);
    for (int kill = 0; kill < 4 && !ended; ++kill) {
        const std::chrono::milliseconds delay(delays(random));
        SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " ms");
        status = job.RunKilled("--resume", delay);
        ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(ended || WIFSIGNALED(status)) << status;
    }
    const ProgramResult last = job.Run("--resume");
    if (ended) {
        EXPECT_EQ(last.Status, 0) << last.Err;
        EXPECT_THAT(last.Out, HasSubstr("The job's last run completed"));
    } else {
        ASSERT_EQ(last.Status, 0) << last.Out << last.Err;
        EXPECT_THAT(last.Out, HasSubstr("Job complete!"));
        // The summary counts the whole job, and says how much of it this run did.
        const nlohmann::json summary = job.Summary();
        EXPECT_EQ(summary["rowsProcessed"], expectedSummary["rowsProcessed"]);
        EXPECT_EQ(summary["rowsRejected"], expectedSummary["rowsRejected"]);
        EXPECT_EQ(summary["codes"], expectedSummary["codes"]);
        EXPECT_LT(summary["rowsThisRun"].get<int>(), summary["rowsProcessed"].get<int>());
        EXPECT_THAT(last.Out, HasSubstr("Resumed: this run answered "));
    }
    const std::vector<std::string> results = job.Results();
    ASSERT_EQ(results.size(), expected.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].size(), expected[i].size());
        EXPECT_TRUE(results[i] == expected[i]);
    }

    // A completed job is left as it is.
    const ProgramResult again = job.Run("--resume");
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_THAT(again.Out,
                HasSubstr("The job's last run completed (20700 rows): there is nothing to resume."));
    EXPECT_TRUE(job.Results() == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, KilledAndResumed,
    ::testing::Values(Store::SqliteWal, Store::SqliteRollback, Store::Postgres, Store::TextFiles),
    [](const ::testing::TestParamInfo<Store>& info) {
        std::string name = Name(info.param);
        name.erase(std::remove_if(name.begin(), name.end(),
                                  [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
                   name.end());
        return name;
    });

// A job stopped by its maximum of rejects is resumed once the maximum is raised, and ends as one run.
TEST(Resume, AJobStoppedByItsMaximumOfRejectsGoesOnOnceItIsRaised) {
    for (Store store : {Store::SqliteWal, Store::TextFiles}) {
        SCOPED_TRACE(Name(store));
        ResumeJob job(store, 10);
        ASSERT_EQ(job.Run("--replace").Status, 0);
        const std::vector<std::string> expected = job.Results();

        job.MakeJob(40);
        const ProgramResult stopped = job.Run("--replace");
        ASSERT_EQ(stopped.Status, 1) << stopped.Out;
        EXPECT_THAT(stopped.Out, HasSubstr("Maximum number (40) of rejected records reached!"));
        EXPECT_THAT(stopped.Err, HasSubstr("--resume"));

        job.MakeJob(0);
        const ProgramResult resumed = job.Run("--resume");
        ASSERT_EQ(resumed.Status, 0) << resumed.Out << resumed.Err;
        EXPECT_THAT(resumed.Out, HasSubstr("Resuming the stopped job after record "));
        EXPECT_TRUE(job.Results() == expected);
    }
}

// Where the stopped run's record no longer matches, --resume says why and changes nothing.
TEST(Resume, RefusesWhatWouldNotEndAsOneRun) {
    struct Case {
        const char* Name;
        Store Where;
        // What happens between the stopped run and the resumption.
        std::function<void(ResumeJob&)> Change;
        const char* Says;
    };
    const std::vector<Case> cases = {
        {"SettingsChanged", Store::SqliteWal, [](ResumeJob& job) { job.MakeJob(40, 1); },
         "The job's settings changed since the stopped run"},
        {"RowAdded", Store::SqliteWal,
         [](ResumeJob& job) { job.Execute("INSERT INTO \"Work\" SELECT * FROM \"Addresses\" LIMIT 1"); },
         "It changed since"},
        {"DoneRowChanged", Store::SqliteRollback,
         [](ResumeJob& job) { job.Execute("UPDATE \"Work\" SET \"StreetName\" = 'X'"); },
         "is not the row it was"},
        {"ErrorRowRemoved", Store::SqliteWal,
         [](ResumeJob& job) { job.Execute("DELETE FROM \"WorkErr\" WHERE rowid = 1"); },
         "The error table WorkErr holds"},
        {"ListDropped", Store::SqliteWal, [](ResumeJob& job) { job.Execute("DROP TABLE \"WorkList\""); },
         "The table WorkList of the stopped run is missing."},
        {"FileCut", Store::TextFiles,
         [](ResumeJob& job) {
             const std::string text = Slurp(job.Output());
             std::ofstream(job.Output(), std::ios::binary | std::ios::trunc)
                 << text.substr(0, text.size() / 2);
         },
         "is shorter than the stopped run recorded"},
        {"NothingRecorded", Store::SqliteWal,
         [](ResumeJob& job) { job.Execute("DROP TABLE \"QeltraqResume\""); }, "there is nothing to resume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResumeJob job(c.Where, 10);
        job.MakeJob(40);
        ASSERT_EQ(job.Run("--replace").Status, 1);
        c.Change(job);
        // (A dropped table has no rows to compare.)
        const bool comparable = std::string(c.Name) != "ListDropped";
        const std::vector<std::string> before = comparable ? job.Results() : std::vector<std::string>{};
        job.MakeJob(0, std::string(c.Name) == "SettingsChanged" ? 1 : 0);
        const ProgramResult refused = job.Run("--resume");
        EXPECT_EQ(refused.Status, 2) << refused.Out;
        EXPECT_THAT(refused.Err, HasSubstr(c.Says));
        EXPECT_EQ(refused.Out, "");
        if (comparable) {
            EXPECT_TRUE(job.Results() == before);
        }
    }
}

} // namespace
} // namespace qeltraq::test
