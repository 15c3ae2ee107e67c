// A job run as slices by qeltraq-batch on the sample database: prepare, then `run --slice K/N`, each slice
// adding its share to the job's tables. The slices together must give exactly the rows (record ids included)
// of one run of the same job; a slice run again replaces its own rows and no other's; summary tells how the
// slices stand before, during and after.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string Setting(const std::string& name, const std::string& value) {
    const bool number = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    return "\"" + name + "\": {\"value\": " + (number ? value : "\"" + value + "\"") + ", \"isSet\": 1}";
}

// Addresses: Id 1, HouseNumber 2, StreetName 3, Borough 4.
std::string AddressJob(const std::string& table) {
    return "{\"format\": \"TQI\", \"settings\": {" + Setting("InputTableName", table) + ", " +
           Setting("FunctionId", "F1E") + ", " + Setting("F1HouseNumberKind", "1033") + ", " +
           Setting("F1HouseNumberColumn", "1") + ", " + Setting("F1StreetKind", "1042") + ", " +
           Setting("F1StreetColumn", "2") + ", " + Setting("F1BoroughColumn", "3") + ", " +
           Setting("F1BoroughKind", "1175") + ", " + Setting("StreetByName", "1") + "}}";
}

// Function 1A with its property list, so that list rows move with their slice too.
std::string PropertyJob(const std::string& list) {
    return "{\"format\": \"TQI\", \"settings\": {" + Setting("InputTableName", "Addresses") + ", " +
           Setting("FunctionId", "F1A") + ", " + Setting("F1aHouseNumberKind", "1081") + ", " +
           Setting("F1aHouseNumberColumn", "1") + ", " + Setting("F1aStreetKind", "1088") + ", " +
           Setting("F1aStreetColumn", "2") + ", " + Setting("F1aBoroughColumn", "3") + ", " +
           Setting("F1aBoroughKind", "1197") + ", " + Setting("ExtendedListKind", "1108") + ", " +
           Setting("StreetByName", "1") + ", " + Setting("OutputCompleteList", "1") + ", " +
           Setting("ExtendedListTable", list) + "}}";
}

std::string Output(const std::string& out, const std::string& err, int maxRejects = 0, bool text = false) {
    return R"({"format": "TQO", "SelectedFields": [
        {"Name": "Addresses_Id", "WorkArea": 0, "Offset": 10, "Length": 2, "ColumnNumber": 1, "SqlType": 4},
        {"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716, "Length": 2}],
        "EnableMaxRejects": )" +
           std::string(maxRejects != 0 ? "1" : "0") + R"(, "MaxRejects": )" + std::to_string(maxRejects) +
           R"(, "OutputTableName": ")" + out + R"(", "ErrorTableName": ")" + err +
           R"(", "OutputType": 4, "RejectWarnings": 0, "WriteToTextFiles": )" + (text ? "1" : "0") + "}";
}

// Every row of TABLE, sorted, so that tables filled in another order compare equal.
std::vector<Row> Sorted(const odbc::Connection& connection, const std::string& table) {
    std::vector<Row> rows = QueryRows(connection, "SELECT * FROM \"" + table + "\"");
    std::sort(rows.begin(), rows.end());
    return rows;
}

class SliceJobTest : public ::testing::Test {
  protected:
    SliceJobTest() { connection.Open(job.ConnectionString()); }

    // qeltraq-batch COMMAND --connect ... --tqi NAME.TQI --tqo NAME.TQO ARGUMENTS
    std::string Line(const std::string& command, const std::string& name, const std::string& arguments = "") {
        return std::string(QELTRAQ_BATCH) + " " + command + " --connect " + Quote(job.ConnectionString()) +
               " --tqi " + Quote(job.File(name + ".TQI")) + " --tqo " + Quote(job.File(name + ".TQO")) + " " +
               arguments;
    }
    ProgramResult Batch(const std::string& command, const std::string& name,
                        const std::string& arguments = "") {
        return RunProgram(Line(command, name, arguments));
    }
    void MakeJob(const std::string& name, const std::string& tqi, const std::string& tqo) {
        job.Make(tqi, name + ".TQI");
        job.Make(tqo, name + ".TQO");
    }
    void RunSlices(const std::string& name, int n) {
        for (int k = 0; k < n; ++k) {
            const ProgramResult slice =
                Batch("run", name, "--slice " + std::to_string(k) + "/" + std::to_string(n));
            ASSERT_EQ(slice.Status, 0) << slice.Out << slice.Err;
        }
    }
    std::string One(const std::string& sql) {
        return QueryRows(connection, sql).at(0).at(0).value_or("NULL");
    }

    SampleJob job;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

struct SlicedCase {
    const char* Name;
    int Slices;
    bool List;
};

void PrintTo(const SlicedCase& c, std::ostream* out) {
    *out << c.Name;
}

// An even split, an uneven one (the shares differ by a row), and a job that writes a list table as well.
class SlicesEqualOneRun : public SliceJobTest, public ::testing::WithParamInterface<SlicedCase> {};

TEST_P(SlicesEqualOneRun, TheSlicesTogetherHoldTheRowsAndRecordIdsOfOneRun) {
    const SlicedCase& c = GetParam();
    MakeJob("one", c.List ? PropertyJob("OneList") : AddressJob("Addresses"), Output("OneOut", "OneErr"));
    MakeJob("sliced", c.List ? PropertyJob("SList") : AddressJob("Addresses"), Output("SOut", "SErr"));
    const ProgramResult one = Batch("run", "one");
    ASSERT_EQ(one.Status, 0) << one.Out << one.Err;

    const ProgramResult prepared = Batch("prepare", "sliced");
    ASSERT_EQ(prepared.Status, 0) << prepared.Out << prepared.Err;
    EXPECT_EQ(One("SELECT COUNT(*) FROM SOut"), "0");
    RunSlices("sliced", c.Slices);

    EXPECT_EQ(Sorted(connection, "SOut"), Sorted(connection, "OneOut"));
    EXPECT_EQ(Sorted(connection, "SErr"), Sorted(connection, "OneErr"));
    if (c.List) {
        EXPECT_NE(One("SELECT COUNT(*) FROM OneList"), "0");
        EXPECT_EQ(Sorted(connection, "SList"), Sorted(connection, "OneList"));
    }
    // No staging table is left behind.
    for (const std::string& table : odbc::ListTables(connection)) {
        EXPECT_FALSE(std::regex_search(table, std::regex("_slice[0-9]+$"))) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, SlicesEqualOneRun,
                         ::testing::Values(SlicedCase{"FourSlices", 4, false},
                                           SlicedCase{"ThreeSlices", 3, false},
                                           SlicedCase{"PropertyListInFour", 4, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SliceJobTest, ASliceRunAgainReplacesItsOwnRowsAndNoOther) {
    MakeJob("one", AddressJob("Addresses"), Output("OneOut", "OneErr"));
    MakeJob("sliced", AddressJob("Addresses"), Output("SOut", "SErr"));
    ASSERT_EQ(Batch("run", "one").Status, 0);
    ASSERT_EQ(Batch("prepare", "sliced").Status, 0);
    RunSlices("sliced", 4);
    const std::uint64_t rows = std::stoull(One("SELECT COUNT(*) FROM Addresses"));
    // A row of slice 1 and one of slice 2 are spoiled, as by a node that died half way through a move.
    const std::string inOne = std::to_string(rows / 4 + 1);
    const std::string inTwo = std::to_string(rows / 2 + 1);
    connection.Execute("UPDATE SOut SET WA1_GRC = 'XX' WHERE RecordId IN (" + inOne + ", " + inTwo + ")");
    connection.Execute("UPDATE SErr SET GRC = 'XX' WHERE BadRecordId IN (" + inOne + ", " + inTwo + ")");
    connection.Execute("INSERT INTO SErr (GRC, BadRecordId) VALUES ('YY', " + inOne + ")");

    const ProgramResult again = Batch("run", "sliced", "--slice 1/4");
    ASSERT_EQ(again.Status, 0) << again.Out << again.Err;
    // Slice 1 is whole again; slice 2 keeps its spoiled row, since nobody asked to run it again.
    EXPECT_EQ(One("SELECT COUNT(*) FROM SErr WHERE GRC = 'YY'"), "0");
    EXPECT_EQ(One("SELECT (SELECT COUNT(*) FROM SOut WHERE WA1_GRC = 'XX') + "
                  "(SELECT COUNT(*) FROM SErr WHERE GRC = 'XX')"),
              "1");
    connection.Execute("UPDATE SOut SET WA1_GRC = (SELECT WA1_GRC FROM OneOut WHERE OneOut.RecordId = "
                       "SOut.RecordId) WHERE RecordId = " +
                       inTwo);
    connection.Execute("UPDATE SErr SET GRC = (SELECT GRC FROM OneErr WHERE OneErr.BadRecordId = "
                       "SErr.BadRecordId) WHERE BadRecordId = " +
                       inTwo);
    EXPECT_EQ(Sorted(connection, "SOut"), Sorted(connection, "OneOut"));
    EXPECT_EQ(Sorted(connection, "SErr"), Sorted(connection, "OneErr"));
}

// Summary before any slice, while two slices run at once on one SQLite database (which works: each slice
// writes its own staging tables, and SQLite's one writer at a time makes the other wait for its commits),
// after one failed on its maximum of rejects, and once all are done with the job's rows by code.
TEST_F(SliceJobTest, SummaryBeforeDuringAndAfterWithTwoSlicesAtOnceOnSqlite) {
    const ProgramResult big = RunProgram(std::string(QELTRAQ_MAKE_SAMPLE) + " --out " +
                                         Quote(job.File("sample.sqlite")) + " --addresses 40000 --table Big");
    ASSERT_EQ(big.Status, 0) << big.Err;
    // One address that is not found, in the last slice's share.
    connection.Execute("UPDATE Big SET StreetName = 'NOWHERE STREET' WHERE Id = 30000");
    MakeJob("one", AddressJob("Big"), Output("OneOut", "OneErr"));
    MakeJob("sliced", AddressJob("Big"), Output("SOut", "SErr"));

    const ProgramResult unprepared = Batch("summary", "sliced");
    EXPECT_EQ(unprepared.Status, 2);
    EXPECT_THAT(unprepared.Err, HasSubstr("the job of error table SErr was not prepared in this database"));
    ASSERT_EQ(Batch("prepare", "sliced").Status, 0);
    const ProgramResult before = Batch("status", "sliced");
    ASSERT_EQ(before.Status, 0) << before.Err;
    EXPECT_THAT(before.Out, HasSubstr("Job of input table Big, 40000 records, prepared "));
    EXPECT_THAT(before.Out, HasSubstr("No slice has started."));

    // The two slices take a slow engine (a second or two each), so that a look at the summary finds them
    // running however busy the machine is.
    std::array<ProgramResult, 2> slices;
    std::atomic<int> ended = 0;
    std::vector<std::thread> running;
    for (int k = 0; k < 2; ++k) {
        running.emplace_back([&, k] {
            slices[k] = RunProgram(std::string("LD_LIBRARY_PATH=") + QELTRAQ_COST_ENGINE_DIR +
                                   " QELTRAQ_TEST_ENGINE_MICROSECONDS=100 " +
                                   Line("run", "sliced", "--slice " + std::to_string(k) + "/3 --workers 1"));
            ++ended;
        });
    }
    // Looked at until a slice is seen running or both have ended (a look takes a few milliseconds).
    std::string during;
    while (ended < 2 && during.find(" running ") == std::string::npos) {
        during = Batch("summary", "sliced").Out;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    EXPECT_THAT(during, HasSubstr(" running "));
    EXPECT_THAT(during, HasSubstr("slice 2/3  not started  records 26667 to 40000 (13334)"));
    for (const ProgramResult& slice : slices) {
        EXPECT_EQ(slice.Status, 0) << slice.Out << slice.Err;
    }

    // The last slice stops at its one reject (maximum rejects applies per slice): failed, and said so.
    job.Make(Output("SOut", "SErr", 1), "sliced.TQO");
    const ProgramResult failing = Batch("run", "sliced", "--slice 2/3");
    EXPECT_EQ(failing.Status, 1) << failing.Out << failing.Err;
    const ProgramResult afterFailure = Batch("summary", "sliced");
    EXPECT_THAT(afterFailure.Out, HasSubstr("slice 2/3  failed  records 26667 to 40000 (13334)"));
    EXPECT_THAT(afterFailure.Out, HasSubstr("(maximum rejects)"));
    EXPECT_THAT(afterFailure.Out, HasSubstr("Slices: 2 done, 0 running, 1 failed, 0 not started, of 3."));
    EXPECT_THAT(afterFailure.Out, ::testing::Not(HasSubstr("All slices are done")));

    job.Make(Output("SOut", "SErr"), "sliced.TQO");
    ASSERT_EQ(Batch("run", "sliced", "--slice 2/3").Status, 0);
    const ProgramResult after = Batch("summary", "sliced");
    EXPECT_THAT(after.Out, HasSubstr("Slices: 3 done, 0 running, 0 failed, 0 not started, of 3."));
    EXPECT_THAT(after.Out, HasSubstr("All slices are done: 40000 records answered, 1 rejected."));
    EXPECT_THAT(after.Out, HasSubstr("Rows by return code and reason code:"));
    EXPECT_THAT(after.Out, HasSubstr("Match rate: 100.0% (39999 of 40000 rows accepted)"));

    const ProgramResult one = Batch("run", "one");
    ASSERT_EQ(one.Status, 0) << one.Err;
    EXPECT_EQ(Sorted(connection, "SOut"), Sorted(connection, "OneOut"));
    EXPECT_EQ(Sorted(connection, "SErr"), Sorted(connection, "OneErr"));
    EXPECT_EQ(One("SELECT BadRecordId FROM SErr"), "30000");
}

// What keeps a slice from starting, each with its one line and exit status 2, before anything is written.
TEST_F(SliceJobTest, RefusalsNameWhatIsWrong) {
    MakeJob("sliced", AddressJob("Addresses"), Output("SOut", "SErr"));
    MakeJob("text", AddressJob("Addresses"), Output(job.File("out.csv"), job.File("err.csv"), 0, true));
    struct Refusal {
        std::string Command;
        std::string Job;
        std::string Arguments;
        std::string Line;
    };
    const Refusal early[] = {
        {"run", "sliced", "--slice 1/1", "--slice 1/1: give K/N with 0 <= K < N"},
        {"run", "sliced", "--slice 2", "--slice 2: give K/N"},
        {"run", "sliced", "--slice 0/2 --replace", "--replace belongs to prepare"},
        {"run", "sliced", "--slice 0/2", "the job of error table SErr was not prepared in this database"},
        {"prepare", "text", "", "this job writes text files; a job runs as slices only into the tables"},
        {"run", "text", "--slice 0/2", "this job writes text files"},
    };
    for (const Refusal& r : early) {
        SCOPED_TRACE(r.Command + " " + r.Job + " " + r.Arguments);
        const ProgramResult result = Batch(r.Command, r.Job, r.Arguments);
        EXPECT_EQ(result.Status, 2);
        EXPECT_THAT(result.Err, HasSubstr(r.Line));
    }
    ASSERT_EQ(Batch("prepare", "sliced").Status, 0);
    const ProgramResult again = Batch("prepare", "sliced");
    EXPECT_EQ(again.Status, 2);
    EXPECT_THAT(again.Err, HasSubstr("the table SOut already exists; use --replace to replace it"));
    ASSERT_EQ(Batch("run", "sliced", "--slice 0/2").Status, 0);
    const ProgramResult otherSplit = Batch("run", "sliced", "--slice 1/3");
    EXPECT_EQ(otherSplit.Status, 2);
    EXPECT_THAT(otherSplit.Err, HasSubstr("slices of this job were started as 0/2"));
    connection.Execute("DELETE FROM Addresses WHERE Id = 1");
    const ProgramResult changed = Batch("run", "sliced", "--slice 1/2");
    EXPECT_EQ(changed.Status, 2);
    EXPECT_THAT(changed.Err, HasSubstr(" records now, but "));
    EXPECT_THAT(changed.Err, HasSubstr(" when the job was prepared; prepare it again"));
    // Prepared anew, the job forgets its slices, and the staging tables a failed slice kept go.
    connection.Execute("UPDATE qeltraq_slices SET state = 'failed'");
    connection.Execute("CREATE TABLE SOut_slice0 (RecordId INTEGER)");
    ASSERT_EQ(Batch("prepare", "sliced", "--replace").Status, 0);
    EXPECT_EQ(One("SELECT COUNT(*) FROM sqlite_master WHERE name = 'SOut_slice0'"), "0");
    EXPECT_THAT(Batch("summary", "sliced").Out, HasSubstr("No slice has started."));
    EXPECT_EQ(One("SELECT COUNT(*) FROM SOut"), "0");
}

} // namespace
} // namespace qeltraq::test
