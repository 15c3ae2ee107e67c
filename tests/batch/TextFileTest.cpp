// The text files of a run: an unfinished record left by a killed process is cut away before anything is
// added, and a record reaches the disk within the second also when no other record follows it.

#include "sinks/TextFile.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace qeltraq::test {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct CutCase {
    const char* Name;
    std::string Before;
    std::string After;
};

class CutToWholeRecordsTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutToWholeRecordsTest, CutsOnlyAnUnfinishedLastRecord) {
    TempDir dir;
    const std::string path = dir.File("file.csv");
    std::ofstream(path, std::ios::binary) << GetParam().Before;
    std::uintmax_t removed = 0;
    int error = 0;
    ASSERT_TRUE(CutToWholeRecords(path, removed, error));
    EXPECT_EQ(Slurp(path), GetParam().After);
    EXPECT_EQ(removed, GetParam().Before.size() - GetParam().After.size());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CutToWholeRecordsTest,
    ::testing::Values(CutCase{"Empty", "", ""},
                      CutCase{"Whole", "\"1\",\"a\"\n\"2\",\"b\"\n", "\"1\",\"a\"\n\"2\",\"b\"\n"},
                      CutCase{"CutInAValue", "\"1\",\"a\"\n\"2\",\"b", "\"1\",\"a\"\n"},
                      CutCase{"CutAfterAClosingQuote", "\"1\",\"a\"\n\"2\",\"b\"", "\"1\",\"a\"\n"},
                      CutCase{"CutAfterAComma", "\"1\",\"a\"\n\"2\",", "\"1\",\"a\"\n"},
                      CutCase{"NothingWhole", "\"1\",\"a", ""},
                      // A line feed inside a quoted value ends no record.
                      CutCase{"LineFeedInAValue", "\"1\",\"a\nb\"\n\"2\",\"c\nd", "\"1\",\"a\nb\"\n"},
                      CutCase{"DoubledQuotes", "\"1\",\"say \"\"hi\"\"\"\n\"2\",\"say \"\"\n",
                              "\"1\",\"say \"\"hi\"\"\"\n"},
                      CutCase{"PlainFieldsAndCarriageReturns", "1,a\r\n\"2\",\"b\"\r\n3,c",
                              "1,a\r\n\"2\",\"b\"\r\n"},
                      // Text after a closing quote: where the records end cannot be told, so nothing is cut.
                      CutCase{"Malformed", "\"1\",\"a\"x,\"b\"\n\"2\",\"c", "\"1\",\"a\"x,\"b\"\n\"2\",\"c"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CutToWholeRecords, LeavesAMissingFileMissing) {
    TempDir dir;
    std::uintmax_t removed = 1;
    int error = 0;
    EXPECT_TRUE(CutToWholeRecords(dir.File("none.csv"), removed, error));
    EXPECT_EQ(removed, 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.csv")));
}

// A reject written first and then a long wait for the engine: the record is on the disk within the second
// all the same. (The wait allows five seconds, so that a busy machine does not fail it.)
TEST(TextFileFlush, ARecordThatNoOtherFollowsReachesTheDisk) {
    TempDir dir;
    const std::string path = dir.File("err.csv");
    TextFile file;
    int error = 0;
    ASSERT_TRUE(file.Open(path, error));
    ASSERT_TRUE(file.Write("\"1\",\"a\"\n", error));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Slurp(path).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Slurp(path), "\"1\",\"a\"\n");
    EXPECT_EQ(file.RecordsWritten(), 1u);
    EXPECT_TRUE(file.Close(error));
}

} // namespace
} // namespace qeltraq::test
