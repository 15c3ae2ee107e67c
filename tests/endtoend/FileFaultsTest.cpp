// The qeltraq-batch program's text files and re-runs under faults: a file size limit reached in the middle of
// a run, re-runs killed with kill -9 at any moment and then run again, two re-runs of one job at once. After
// each, every row of the input is in exactly one place, every file ends with a whole record, and the
// summary counts what the files hold.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

constexpr long long BigRows = 20000;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The records of a file the job wrote: every field quoted, a record ends at a line feed outside quotes.
// False when the file does not end with a whole record or a record is not quoted fields.
bool ReadRecords(const std::string& text, std::vector<std::vector<std::string>>& records) {
    records.clear();
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '"') {
            return false;
        }
        std::string field;
        for (++at;; ++at) {
            if (at >= text.size()) {
                return false;
            }
            if (text[at] == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    field += '"';
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            field += text[at];
        }
        fields.push_back(field);
        if (at >= text.size()) {
            return false;
        }
        if (text[at] == ',') {
            ++at;
        } else if (text[at] == '\n') {
            ++at;
            records.push_back(std::move(fields));
            fields.clear();
        } else {
            return false;
        }
    }
    return true;
}

// The TQI of the Big table; with the street taken from the house number's column every row is rejected.
std::string BigJob(int streetColumn) {
    return R"({"format": "TQI", "settings": {
        "InputTableName": {"value": "Big", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
        "F1HouseNumberKind": {"value": 1033, "isSet": 1}, "F1HouseNumberColumn": {"value": 1, "isSet": 1},
        "F1StreetKind": {"value": 1042, "isSet": 1}, "F1StreetColumn": {"value": )" +
           std::to_string(streetColumn) + R"(, "isSet": 1},
        "F1BoroughColumn": {"value": 3, "isSet": 1}, "F1BoroughKind": {"value": 1175, "isSet": 1}}})";
}

std::string BigOutput(bool textFiles, const std::string& out, const std::string& err) {
    return R"({"format": "TQO", "SelectedFields": [
        {"Name": "Big_Id", "WorkArea": 0, "Offset": 10, "Length": 2, "ColumnNumber": 1, "SqlType": 4},
        {"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716, "Length": 2}],
        "EnableMaxRejects": 0, "MaxRejects": 200, "OutputTableName": ")" +
           out + R"(", "ErrorTableName": ")" + err +
           R"(", "OutputType": 4, "RejectWarnings": 0, "WriteToTextFiles": )" + (textFiles ? "1" : "0") + "}";
}

// A job on the Big table whose first run rejected every row; the job files now take the right street.
class BigRejects {
  public:
    explicit BigRejects(bool textFiles) : textFiles_(textFiles) {
        const ProgramResult big =
            RunProgram(std::string(QELTRAQ_MAKE_SAMPLE) + " --out '" + job.File("sample.sqlite") +
                       "' --addresses " + std::to_string(BigRows) + " --table Big");
        if (big.Status != 0) {
            throw std::runtime_error(big.Err);
        }
        job.Make(BigJob(1), "job.TQI");
        job.Make(BigOutput(textFiles, OutputName(), ErrorName()), "job.TQO");
        const ProgramResult run = job.Run("--replace");
        if (run.Status != 0) {
            throw std::runtime_error(run.Out + run.Err);
        }
        job.Make(BigJob(2), "job.TQI");
    }

    std::string OutputName() const { return textFiles_ ? job.File("out.csv") : "BigOut"; }
    std::string ErrorName() const { return textFiles_ ? job.File("err.csv") : "BigErr"; }

    // A re-run started in a process of its own, its messages in FILE. A slow engine (microseconds a call)
    // makes the re-run long beside the program's start, so that a kill can be timed into it.
    pid_t StartRerun(const std::string& messages, int microsecondsPerCall = 0) const {
        const pid_t child = fork();
        if (child == 0) {
            if (microsecondsPerCall > 0) {
                setenv("LD_LIBRARY_PATH", QELTRAQ_COST_ENGINE_DIR, 1);
                setenv("QELTRAQ_TEST_ENGINE_MICROSECONDS", std::to_string(microsecondsPerCall).c_str(), 1);
            }
            const int out = ::open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            const std::string connect = job.ConnectionString();
            const std::string tqi = job.File("job.TQI");
            const std::string tqo = job.File("job.TQO");
            execl(QELTRAQ_BATCH, QELTRAQ_BATCH, "rerun", "--connect", connect.c_str(), "--tqi", tqi.c_str(),
                  "--tqo", tqo.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }

    // The record ids of the output and of the error records, checking that both files end with whole
    // records.
    void TextIds(std::vector<std::uint32_t>& output, std::vector<std::uint32_t>& errors) const {
        std::vector<std::vector<std::string>> records;
        ASSERT_TRUE(ReadRecords(Slurp(OutputName()), records)) << "the output file ends in part of a record";
        output.clear();
        for (const auto& record : records) {
            output.push_back(static_cast<std::uint32_t>(std::stoul(record.at(0))));
        }
        ASSERT_TRUE(ReadRecords(Slurp(ErrorName()), records)) << "the error file ends in part of a record";
        errors.clear();
        for (const auto& record : records) {
            errors.push_back(static_cast<std::uint32_t>(std::stoul(record.at(2))));
        }
    }

    void TableIds(std::vector<std::uint32_t>& output, std::vector<std::uint32_t>& errors) const {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        connection.Open(job.ConnectionString());
        output.clear();
        for (const Row& row : QueryRows(connection, "SELECT RecordId FROM BigOut")) {
            output.push_back(static_cast<std::uint32_t>(std::stoul(row.at(0).value())));
        }
        errors.clear();
        for (const Row& row : QueryRows(connection, "SELECT BadRecordId FROM BigErr")) {
            errors.push_back(static_cast<std::uint32_t>(std::stoul(row.at(0).value())));
        }
    }

    // Every record id of the input is in the output or among the errors, once.
    void ExpectEveryRowOnce() const {
        std::vector<std::uint32_t> output;
        std::vector<std::uint32_t> errors;
        if (textFiles_) {
            TextIds(output, errors);
        } else {
            TableIds(output, errors);
        }
        std::map<std::uint32_t, int> places;
        for (const std::uint32_t id : output) {
            ++places[id];
        }
        for (const std::uint32_t id : errors) {
            ++places[id];
        }
        std::size_t twice = 0;
        for (const auto& [id, count] : places) {
            twice += count > 1 ? 1 : 0;
        }
        EXPECT_EQ(twice, 0u) << "rows in more than one place";
        EXPECT_EQ(places.size(), static_cast<std::size_t>(BigRows)) << "rows lost";
    }

    SampleJob job;

  private:
    bool textFiles_;
};

// Each call of the killed re-runs' engine costs this much, so that a re-run takes about half a second.
constexpr int SlowCall = 25;

// The time a whole re-run of the rejects takes here, so that the kills fall across all of it: the shortest
// of two, as a re-run slowed by other work on the machine would put the later kills after its end.
std::chrono::milliseconds RerunTime(const BigRejects& rejects, const std::string& messages,
                                    const std::function<void()>& restore) {
    std::chrono::milliseconds shortest = std::chrono::milliseconds::max();
    for (int time = 0; time < 2; ++time) {
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        waitpid(rejects.StartRerun(messages, SlowCall), &status, 0);
        shortest = std::min(shortest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start));
        restore();
    }
    return shortest;
}

TEST(FileFaults, ARerunKilledAtAnyMomentIsMendedByTheNext) {
    BigRejects rejects(true);
    const std::string output = Slurp(rejects.OutputName());
    const std::string errors = Slurp(rejects.ErrorName());
    const auto restore = [&] {
        std::ofstream(rejects.OutputName(), std::ios::binary | std::ios::trunc) << output;
        std::ofstream(rejects.ErrorName(), std::ios::binary | std::ios::trunc) << errors;
    };
    const std::chrono::milliseconds whole = RerunTime(rejects, rejects.job.File("timing.txt"), restore);

    constexpr int Trials = 8;
    int killedMidway = 0;
    for (int trial = 0; trial < Trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const pid_t rerun = rejects.StartRerun(rejects.job.File("killed.txt"), SlowCall);
        std::this_thread::sleep_for(whole * (trial + 1) / (Trials + 1));
        kill(rerun, SIGKILL);
        int status = 0;
        waitpid(rerun, &status, 0);
        killedMidway += WIFSIGNALED(status) ? 1 : 0;

        const ProgramResult again = rejects.job.Rerun();
        ASSERT_EQ(again.Status, 0) << again.Out << again.Err;
        rejects.ExpectEveryRowOnce();
        // A third re-run finds nothing torn and moves nothing twice.
        const ProgramResult third = rejects.job.Rerun();
        ASSERT_EQ(third.Status, 0) << third.Out << third.Err;
        rejects.ExpectEveryRowOnce();
        restore();
    }
    EXPECT_GT(killedMidway, Trials / 2) << "the kills came after the re-runs had ended";
}

// A run killed in the middle of a write leaves part of a record at the end of the output file (written
// here by hand, as a kill cannot be timed to a write): the re-run cuts it away before it appends.
TEST(FileFaults, ARerunCutsAnUnfinishedRecordBeforeItAppends) {
    BigRejects rejects(true);
    std::ofstream(rejects.OutputName(), std::ios::binary | std::ios::app) << "\"17\",\"0";

    const ProgramResult rerun = rejects.job.Rerun();

    ASSERT_EQ(rerun.Status, 0) << rerun.Out << rerun.Err;
    EXPECT_THAT(rerun.Out, HasSubstr("The file " + rejects.OutputName() +
                                     " ended in an unfinished record of 7 bytes, left by a run that was "
                                     "stopped in the middle of a write; it was removed."));
    rejects.ExpectEveryRowOnce();
}

TEST(FileFaults, TwoRerunsOfOneJobAtOnceMoveEveryRowOnce) {
    for (const bool textFiles : {true, false}) {
        SCOPED_TRACE(textFiles ? "text files" : "tables");
        BigRejects rejects(textFiles);
        const pid_t first = rejects.StartRerun(rejects.job.File("first.txt"));
        const pid_t second = rejects.StartRerun(rejects.job.File("second.txt"));
        int firstStatus = 0;
        int secondStatus = 0;
        waitpid(first, &firstStatus, 0);
        waitpid(second, &secondStatus, 0);
        const std::string messages =
            Slurp(rejects.job.File("first.txt")) + Slurp(rejects.job.File("second.txt"));
        ASSERT_TRUE(WIFEXITED(firstStatus) && WIFEXITED(secondStatus)) << messages;
        // Text files: one re-run holds the files and the other is refused; tables: both go on, and each
        // row is moved by the one that claims it first.
        const int statuses = WEXITSTATUS(firstStatus) + WEXITSTATUS(secondStatus);
        EXPECT_TRUE(statuses == 0 || (textFiles && statuses == 2)) << messages;
        if (statuses == 2) {
            EXPECT_THAT(messages, HasSubstr("are in use by another run or re-run of it"));
        }
        rejects.ExpectEveryRowOnce();
    }
}

// A file size limit reached in the middle of a run, as a full disk: the run ends as a file error, the error
// file ends with a whole record, and the summary counts the rows whose records are in the files.
TEST(FileFaults, AFileSizeLimitLeavesWholeRecordsAndCountsOnlyThem) {
    SampleJob job;
    const ProgramResult big =
        RunProgram(std::string(QELTRAQ_MAKE_SAMPLE) + " --out '" + job.File("sample.sqlite") +
                   "' --addresses " + std::to_string(BigRows) + " --table Big");
    ASSERT_EQ(big.Status, 0) << big.Err;
    job.Make(BigJob(1), "job.TQI");
    job.Make(BigOutput(true, job.File("out.csv"), job.File("err.csv")), "job.TQO");

    // 64 blocks of 512 bytes; the signal the limit sends is ignored, so that the write fails instead.
    const ProgramResult run =
        job.Run("--summary '" + job.File("summary.json") + "'", "ulimit -f 64; trap '' XFSZ;");

    EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("Could not write to file " + job.File("err.csv") + "."));
    std::vector<std::vector<std::string>> output;
    std::vector<std::vector<std::string>> errors;
    ASSERT_TRUE(ReadRecords(Slurp(job.File("out.csv")), output));
    ASSERT_TRUE(ReadRecords(Slurp(job.File("err.csv")), errors)) << "the error file ends in part of a record";
    ASSERT_GT(errors.size(), 0u);
    const nlohmann::json summary = nlohmann::json::parse(Slurp(job.File("summary.json")));
    EXPECT_EQ(summary["rowsAccepted"], output.size());
    EXPECT_EQ(summary["rowsRejected"], errors.size());
    EXPECT_EQ(summary["rowsProcessed"], output.size() + errors.size());
    std::size_t byCode = 0;
    for (const auto& code : summary["codes"]) {
        byCode += code["rows"].get<std::size_t>();
    }
    EXPECT_EQ(byCode, output.size() + errors.size());
}

} // namespace
} // namespace qeltraq::test
