// A signal during `qeltraq-batch run` cancels the job as the Cancel button does: the row in hand finishes,
// the job ends with the user's abort lines, what was written stays written, and the exit status is 1. A
// process killed outright leaves text files that end with a whole line.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qeltraq::test {
namespace {

// A sample database with a table Big of 300,000 addresses and an F1E job on it.
class BigJob {
  public:
    // Builds a separate sample file with 300,000 rows in Big so the run lasts long enough to be
    // interrupted mid-table. If the generator fails, its error text is thrown and the test ends
    // there.
    explicit BigJob(bool textFiles) {
        const ProgramResult big = RunProgram(std::string(QELTRAQ_MAKE_SAMPLE) + " --out '" +
                                             job.File("sample.sqlite") + "' --addresses 300000 --table Big");
        if (big.Status != 0) {
            throw std::runtime_error(big.Err);
        }
        job.Make(R"({"format": "TQI", "settings": {
            "InputTableName": {"value": "Big", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
            "F1HouseNumberKind": {"value": 1033, "isSet": 1}, "F1HouseNumberColumn": {"value": 1, "isSet": 1},
            "F1StreetKind": {"value": 1042, "isSet": 1}, "F1StreetColumn": {"value": 2, "isSet": 1},
            "F1BoroughColumn": {"value": 3, "isSet": 1}, "F1BoroughKind": {"value": 1175, "isSet": 1}}})",
                 "job.TQI");
        // In text mode these are file paths; otherwise they are table names in the sample
        // database.
        const std::string out = textFiles ? job.File("out.csv") : "BigOut";
        const std::string err = textFiles ? job.File("err.csv") : "BigErr";
        job.Make(R"({"format": "TQO", "SelectedFields": [{"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716,
                     "Length": 2}], "OutputTableName": ")" +
                     out + R"(", "ErrorTableName": ")" + err + R"(", "OutputType": 4, "WriteToTextFiles": )" +
                     (textFiles ? "1" : "0") + "}",
                 "job.TQO");
    }

    // Starts the run with its standard output on a pipe.
    void Start() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            throw std::runtime_error("no pipe");
        }
        // The child points its standard output at the write end of the pipe and then execs the
        // batch; _exit(127) is reached only if execl fails, and it skips the test process's exit
        // handlers.
        child = fork();
        if (child == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            // These strings must outlive execl, because only their c_str pointers are passed to
            // it.
            const std::string connect = job.ConnectionString();
            const std::string tqi = job.File("job.TQI");
            const std::string tqo = job.File("job.TQO");
            execl(QELTRAQ_BATCH, QELTRAQ_BATCH, "run", "--connect", connect.c_str(), "--tqi", tqi.c_str(),
                  "--tqo", tqo.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent closes its write end so that read reports end of file once the child closes
        // its output; otherwise ReadSending would never return.
        close(pipeEnds[1]);
        out = pipeEnds[0];
    }

    // Reads the run's output to its end, sending the signal once the rows are being read.
    bool ReadSending(int signal) {
        char buffer[4096];
        bool sent = false;
        // The signal goes out only once, on the first chunk whose accumulated text contains the
        // processing line. Reading continues to end of file so that the abort lines are captured,
        // and a false return means the run ended without that line.
        for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
            if (!sent && text.find("Processing Input Table Big.") != std::string::npos) {
                kill(child, signal);
                sent = true;
            }
        }
        close(out);
        return sent;
    }

    // Returns the raw wait status, to be decoded with WIFEXITED and WEXITSTATUS.
    int Wait() {
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    SampleJob job;
    pid_t child = -1;
    int out = -1;
    std::string text;
};

TEST(Interrupt, CtrlCTermAndHangUpCancelTheJobAndKeepWhatWasWritten) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        BigJob big(false);
        big.Start();
        ASSERT_TRUE(big.ReadSending(signal)) << big.text;
        const int status = big.Wait();

        // A clean exit with status 1 shows the signal was handled as a cancel rather than killing
        // the process.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << big.text;
        EXPECT_THAT(big.text,
                    ::testing::HasSubstr("\n\nThe batch job was aborted by the user.\nElapsed time is "));
        EXPECT_THAT(big.text, ::testing::Not(::testing::HasSubstr("Job complete!")));

        odbc::Environment environment;
        odbc::Connection connection(environment);
        odbc::Diagnostic diag;
        ASSERT_NO_THROW(connection.Open(big.job.ConnectionString()));
        const long written =
            std::stol(QueryRows(connection, "SELECT COUNT(*) FROM BigOut").at(0).at(0).value());
        // Fewer than 300,000 rows in BigOut shows the job stopped before the table was finished.
        EXPECT_LT(written, 300000);
    }
}

// A file that cannot be opened reads as an empty string, which the polling loop below relies on
// before out.csv appears.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(Interrupt, AKilledRunLeavesTextFilesOfWholeLines) {
    BigJob big(true);
    big.Start();
    // Kill it outright once the output file holds some lines.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 20 ms until out.csv reaches 20,000 bytes or 60 seconds pass; SIGKILL then gives
    // the process no chance to finish a line.
    while (Slurp(big.job.File("out.csv")).size() < 20000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(big.child, SIGKILL);
    big.Wait();
    close(big.out);

    for (const char* name : {"out.csv", "err.csv"}) {
        SCOPED_TRACE(name);
        const std::string text = Slurp(big.job.File(name));
        // An empty file has no last byte to check and no lines to match.
        if (text.empty()) {
            continue;
        }
        EXPECT_EQ(text.back(), '\n');
        std::istringstream lines(text);
        // Each line must match completely: either a quoted number followed by one or more quoted
        // fields, or two quoted fields, a quoted number and any further quoted fields. A line cut
        // off mid-field fails.
        const std::regex whole(R"("[0-9]+"(,"[^"]*")+|"[^"]*","[^"]*","[0-9]+"(,"[^"]*")*)");
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            ASSERT_TRUE(std::regex_match(line, whole)) << "line " << count + 1 << ": " << line;
        }
    }
    // Confirms the kill came after the size threshold rather than at the deadline.
    EXPECT_GE(Slurp(big.job.File("out.csv")).size(), 20000u);
}

} // namespace
} // namespace qeltraq::test
