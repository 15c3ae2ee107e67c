// The program reaches the engine library by its soname through a RUNPATH, so a library of the same soname
// earlier in the loader's path replaces the bundled one.

#include "tests/endtoend/EndToEnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qeltraq::test {
namespace {

// The job selects only WA1_Message, so the first line of out.csv shows which engine answered. The
// first run uses the bundled library. The second puts the other engine's directory first in the
// loader path.
TEST(EngineReplacement, LibraryEarlierInTheLoaderPathAnswersInstead) {
    SampleJob job;
    job.Make(R"({"format": "TQI", "settings": {
        "InputTableName": {"value": "Addresses", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
        "F1HouseNumberKind": {"value": 1033, "isSet": 1}, "F1HouseNumberColumn": {"value": 1, "isSet": 1},
        "F1StreetKind": {"value": 1042, "isSet": 1}, "F1StreetColumn": {"value": 2, "isSet": 1},
        "F1BoroughColumn": {"value": 3, "isSet": 1}, "F1BoroughKind": {"value": 1175, "isSet": 1}}})",
             "job.TQI");
    // The file paths are spliced into the JSON unescaped, so they must hold no quote or backslash.
    job.Make(R"({"format": "TQO", "SelectedFields": [{"Name": "WA1_Message", "WorkArea": 1, "Offset": 718,
                 "Length": 80}], "OutputTableName": ")" +
                 job.File("out.csv") + R"(", "ErrorTableName": ")" + job.File("err.csv") +
                 R"(", "OutputType": 4, "WriteToTextFiles": 1})",
             "job.TQO");
    // Reads the file again on each call, so it sees what the latest run wrote.
    const auto firstLine = [&] {
        std::ifstream in(job.File("out.csv"));
        std::string line;
        std::getline(in, line);
        return line;
    };

    ASSERT_EQ(job.Run().Status, 0);
    EXPECT_THAT(firstLine(), ::testing::Not(::testing::HasSubstr("OTHER ENGINE")));

    // Both runs write the same out.csv, and the second run's first line is the one checked below.
    const ProgramResult replaced =
        job.Run("--replace", std::string("LD_LIBRARY_PATH=") + QELTRAQ_OTHER_ENGINE_DIR);
    ASSERT_EQ(replaced.Status, 0) << replaced.Err;
    EXPECT_THAT(firstLine(), ::testing::HasSubstr("ANSWERED BY THE OTHER ENGINE"));
}

} // namespace
} // namespace qeltraq::test
