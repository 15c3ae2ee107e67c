// Ctrl-C during `qeltraq-batch run` cancels the job as the Cancel button does: the row in hand finishes,
// the job ends with the user's abort lines, what was written stays written, and the exit status is 1.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qeltraq::test {
namespace {

TEST(Interrupt, CtrlCCancelsTheJobAndKeepsWhatWasWritten) {
    SampleJob job;
    const ProgramResult big = RunProgram(std::string(QELTRAQ_MAKE_SAMPLE) + " --out '" +
                                         job.File("sample.sqlite") + "' --addresses 300000 --table Big");
    ASSERT_EQ(big.Status, 0) << big.Err;
    job.Make(R"({"format": "TQI", "settings": {
        "InputTableName": {"value": "Big", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
        "F1HouseNumberKind": {"value": 1033, "isSet": 1}, "F1HouseNumberColumn": {"value": 1, "isSet": 1},
        "F1StreetKind": {"value": 1042, "isSet": 1}, "F1StreetColumn": {"value": 2, "isSet": 1},
        "F1BoroughColumn": {"value": 3, "isSet": 1}, "F1BoroughKind": {"value": 1175, "isSet": 1}}})",
             "job.TQI");
    job.Make(R"({"format": "TQO", "SelectedFields": [{"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716,
                 "Length": 2}], "OutputTableName": "BigOut", "ErrorTableName": "BigErr", "OutputType": 4})",
             "job.TQO");

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string connect = job.ConnectionString();
        const std::string tqi = job.File("job.TQI");
        const std::string tqo = job.File("job.TQO");
        execl(QELTRAQ_BATCH, QELTRAQ_BATCH, "run", "--connect", connect.c_str(), "--tqi", tqi.c_str(),
              "--tqo", tqo.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // Interrupt once the rows are being read.
    std::string text;
    char buffer[4096];
    bool interrupted = false;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
        if (!interrupted && text.find("Processing Input Table Big.") != std::string::npos) {
            kill(child, SIGINT);
            interrupted = true;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);

    ASSERT_TRUE(interrupted) << text;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_THAT(text, ::testing::HasSubstr("\n\nThe batch job was aborted by the user.\nElapsed time is "));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("Job complete!")));

    odbc::Environment environment;
    odbc::Connection connection(environment);
    odbc::Diagnostic diag;
    ASSERT_TRUE(connection.Open(job.ConnectionString(), diag)) << diag.Message;
    const long written = std::stol(QueryRows(connection, "SELECT COUNT(*) FROM BigOut").at(0).at(0).value());
    EXPECT_LT(written, 300000);
}

} // namespace
} // namespace qeltraq::test
