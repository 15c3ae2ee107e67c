// Every function run by qeltraq-batch on its sample table, once into tables and once into text files, with
// its list where it has one: each row is accepted or rejected as the sample's code column says, and the list
// holds the rows the sample predicts, the same in both modes.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

// A code passes as "00" or "01"; function 1B holds both of its codes as "GRC/GRC_2" and rejects a row only
// when both fail.
constexpr const char* Fails1B = "substr(Grc1B, 1, 2) NOT IN ('00', '01') AND "
                                "substr(Grc1B, 4, 2) NOT IN ('00', '01')";

struct FunctionCase {
    const char* FunctionId;
    const char* Table;
    // The job's settings besides table and function, as "Name=value" separated by blanks.
    const char* Settings;
    // The check box that turns the list on and the setting that names it; null for a function without one.
    const char* ListOption;
    const char* ListName;
    // SQL on the input table: the condition of the rows rejected, and the code every row gets.
    const char* Rejected;
    const char* Code;
    // Whether the accepted rows carry the code above too (1N drops the house number, and with it the
    // warnings about it).
    bool AcceptedCodes;
    // The condition of the rows that write list rows; null: some accepted rows, never a rejected one.
    const char* ListRecords;
    // List rows the sample predicts for the rows of a condition.
    std::vector<std::pair<const char*, int>> ListRowsOf;
};

constexpr const char* Address1 = "F1HouseNumberKind=1033 F1HouseNumberColumn=1 F1StreetKind=1042 "
                                 "F1StreetColumn=2 F1BoroughColumn=3 F1BoroughKind=1175 StreetByName=1";
constexpr const char* Segments =
    "F3StreetKind=1163 F3OnStreetColumn=1 F3OnStreetBoroughColumn=4 "
    "F3CrossStreet1Column=2 F3CrossStreet1BoroughColumn=4 F3CrossStreet2Column=3 "
    "F3CrossStreet2BoroughColumn=4 F3cCompassColumn=5 StreetByName=1";
constexpr const char* StreetCode = "DStreet1Column=1 DStreet1CodeHasBorough=0 DStreet1BoroughColumn=3";
constexpr const char* FailsD = "GrcD NOT IN ('00', '01')";

std::string PrintCase(const ::testing::TestParamInfo<FunctionCase>& info) {
    return info.param.FunctionId;
}

void PrintTo(const FunctionCase& c, std::ostream* out) {
    *out << c.FunctionId << " on " << c.Table;
}

// Rows written one per line for reading across; columns as in FunctionCase.
// clang-format off
const FunctionCase Cases[] = {
    {"F1", "Addresses", Address1, nullptr, nullptr, "Grc1E NOT IN ('00', '01')", "Grc1E", true, nullptr, {}},
    {"F1E", "Addresses", Address1, nullptr, nullptr, "Grc1E NOT IN ('00', '01')", "Grc1E", true, nullptr, {}},
    // Without a house number only the street and borough faults remain; a freeform address is no street
    // name, so it is not found.
    {"F1N", "Addresses",
     "F1HouseNumberKind=1036 F1StreetKind=1042 F1StreetColumn=2 F1BoroughColumn=3 F1BoroughKind=1175",
     nullptr, nullptr, "Grc1E NOT IN ('00', '01', '13', '41', '42') OR Note LIKE 'freeform address%'",
     "CASE WHEN Note LIKE 'freeform address%' THEN '11' ELSE Grc1E END", false, nullptr, {}},
    {"F1A", "Addresses",
     "F1aHouseNumberKind=1081 F1aHouseNumberColumn=1 F1aStreetKind=1088 F1aStreetColumn=2 "
     "F1aBoroughColumn=3 F1aBoroughKind=1197 ExtendedListKind=1108 StreetByName=1",
     "OutputCompleteList", "ExtendedListTable", "Grc1A NOT IN ('00', '01')", "Grc1A", true, nullptr, {}},
    {"FAP", "Addresses",
     "ApHouseNumberKind=1204 ApHouseNumberColumn=1 ApStreetKind=1210 ApStreetColumn=2 ApBoroughColumn=3 "
     "ApBoroughKind=1216 StreetByName=1",
     nullptr, nullptr, "GrcAP NOT IN ('00', '01')", "GrcAP", true, nullptr, {}},
    {"F1B", "Addresses",
     "F1bHouseNumberKind=1081 F1bHouseNumberColumn=1 F1bStreetKind=1088 F1bStreetColumn=2 "
     "F1bBoroughColumn=3 F1bBoroughKind=1197 F1bExtendedListKind=1108 StreetByName=1",
     "F1bOutputCompleteList", "F1bExtendedListTable", Fails1B, "substr(Grc1B, 1, 2)", true, nullptr, {}},
    {"FBL", "Lots", "BlBoroughColumn=1 BlTaxBlockColumn=2 BlTaxLotColumn=3 ExtendedListKind=1110",
     "OutputCompleteList", "ExtendedListTable", "GrcBL NOT IN ('00', '01')", "GrcBL", true, nullptr, {}},
    {"FBN", "Buildings", "BnBinColumn=1 ExtendedListKind=1110", "OutputCompleteList", "ExtendedListTable",
     "GrcBN NOT IN ('00', '01')", "GrcBN", true, nullptr, {}},
    // Two auxiliary nodes of four rows each, for the "03" row only.
    {"F2", "Intersections",
     "F2StreetKind=1125 F2Street1Column=1 F2Street1BoroughColumn=2 F2Street2Column=3 "
     "F2Street2BoroughColumn=4 F2UseCompassDirection=1 F2CompassColumn=5 StreetByName=1",
     "F2OutputAuxNodes", "F2AuxNodesTable", "Grc2 NOT IN ('00', '01')", "Grc2", true, "Grc2 = '03'",
     {{"Grc2 = '03'", 8}}},
    {"F3", "Segments", Segments, "F3OutputAuxSegments", "F3AuxSegmentsTable", "Grc3 NOT IN ('00', '01')",
     "Grc3", true, "Note LIKE 'three blocks%'", {{"Note LIKE 'three blocks%'", 3}}},
    {"F3C", "Segments", Segments, "F3cOutputAuxSegments", "F3cAuxSegmentsTable", "Grc3C NOT IN ('00', '01')",
     "Grc3C", true, "Note LIKE 'three blocks%'", {{"Note LIKE 'three blocks%'", 3}}},
    // Every accepted stretch lists its intersections.
    {"F3S", "Stretches",
     "F3StreetKind=1163 F3OnStreetColumn=1 F3OnStreetBoroughColumn=4 F3CrossStreet1Column=2 "
     "F3CrossStreet2Column=3 StreetByName=1",
     "F3sOutputIntersections", "F3sIntersectionsTable", "Grc3S NOT IN ('00', '01')", "Grc3S", true,
     "Grc3S IN ('00', '01')",
     {{"Note LIKE '%twelve intersections'", 12}, {"Note = 'eight intersections'", 8},
      {"Note = 'four intersections'", 4}}},
    {"FD", "StreetCodes5", StreetCode, nullptr, nullptr, FailsD, "GrcD", true, nullptr, {}},
    {"FDG", "StreetCodes7", StreetCode, nullptr, nullptr, FailsD, "GrcD", true, nullptr, {}},
    {"FDN", "StreetCodes10", StreetCode, nullptr, nullptr, FailsD, "GrcD", true, nullptr, {}},
};
// clang-format on

std::string Setting(const std::string& name, const std::string& value) {
    const bool number = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    return "\"" + name + "\": {\"value\": " + (number ? value : "\"" + value + "\"") + ", \"isSet\": 1}";
}

// The input job of a case, its list (if any) named `list`.
std::string InputJob(const FunctionCase& c, const std::string& list) {
    std::string json = "{\"format\": \"TQI\", \"settings\": {" + Setting("InputTableName", c.Table) + ", " +
                       Setting("FunctionId", c.FunctionId);
    std::istringstream pairs(c.Settings);
    std::string pair;
    while (pairs >> pair) {
        const std::size_t equals = pair.find('=');
        json += ", " + Setting(pair.substr(0, equals), pair.substr(equals + 1));
    }
    if (c.ListOption != nullptr) {
        json += ", " + Setting(c.ListOption, "1") + ", " + Setting(c.ListName, list);
    }
    return json + "}}";
}

std::string OutputJob(bool textFiles, const std::string& out, const std::string& err) {
    return R"({"format": "TQO", "SelectedFields": [
        {"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716, "Length": 2}],
        "EnableMaxRejects": 0, "MaxRejects": 200, "OutputTableName": ")" +
           out + R"(", "ErrorTableName": ")" + err + R"(", "OutputType": 4, "RejectWarnings": 0,
        "WriteToTextFiles": )" +
           (textFiles ? "1" : "0") + "}";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The record ids that begin the lines of a list file ("12","..." ...).
std::set<std::string> RecordsOfLines(const std::string& text) {
    std::set<std::string> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        records.insert(line.substr(1, line.find('"', 1) - 1));
    }
    return records;
}

// A fresh sample database and a connection to it.
class FunctionJobsTest : public ::testing::Test {
  protected:
    FunctionJobsTest() { connection.Open(job.ConnectionString()); }

    std::string Value(const std::string& sql) { return QueryRows(connection, sql).at(0).at(0).value_or(""); }
    int Number(const std::string& sql) { return std::stoi(Value(sql)); }

    std::set<std::string> Column(const std::string& sql) {
        std::set<std::string> values;
        for (const Row& row : QueryRows(connection, sql)) {
            values.insert(row.at(0).value_or(""));
        }
        return values;
    }

    SampleJob job;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

class EveryFunction : public FunctionJobsTest, public ::testing::WithParamInterface<FunctionCase> {};

TEST_P(EveryFunction, TableAndTextRunsSplitRowsAsTheSampleSays) {
    const FunctionCase& c = GetParam();
    const std::string input = std::string("\"") + c.Table + "\"";
    const int rows = Number("SELECT COUNT(*) FROM " + input);
    const int rejected = Number("SELECT COUNT(*) FROM " + input + " WHERE " + c.Rejected);
    ASSERT_GT(rejected, 0);
    ASSERT_LT(rejected, rows);
    const std::string complete = "\nJob complete!\n" + std::to_string(rows) +
                                 " records were processed.\nOf these, " + std::to_string(rejected) +
                                 " records were rejected.\n";

    // Into tables.
    job.Make(InputJob(c, "TRAQList"), "job.TQI");
    job.Make(OutputJob(false, "TRAQOut", "TRAQErr"), "job.TQO");
    const ProgramResult tables = job.Run();
    ASSERT_EQ(tables.Status, 0) << tables.Out << tables.Err;
    EXPECT_THAT(tables.Out,
                HasSubstr(complete + "Output Table TRAQOut generated.\nError Table TRAQErr generated.\n"));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TRAQErr"), rejected);
    // The error table carries the input columns too, so the sample's columns are read under names of
    // their own.
    const std::string expected = std::string("(SELECT Id AS InputId, ") + c.Code + " AS Code, (" +
                                 c.Rejected + ") AS Rejected FROM " + input + ") x";
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TRAQErr e JOIN " + expected +
                     " ON x.InputId = e.BadRecordId WHERE x.Rejected AND e.GRC = x.Code"),
              rejected);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TRAQOut"), rows - rejected);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TRAQOut o JOIN " + expected +
                     " ON x.InputId = o.RecordId WHERE NOT x.Rejected" +
                     (c.AcceptedCodes ? " AND o.WA1_GRC = x.Code" : "")),
              rows - rejected);

    int listRows = 0;
    std::set<std::string> listRecords;
    if (c.ListOption != nullptr) {
        listRows = Number("SELECT COUNT(*) FROM TRAQList");
        listRecords = Column("SELECT DISTINCT InputTableRecord FROM TRAQList");
        EXPECT_GT(listRows, 0);
        if (c.ListRecords != nullptr) {
            EXPECT_EQ(listRecords, Column("SELECT Id FROM " + input + " WHERE " + c.ListRecords));
        } else {
            const std::set<std::string> accepted =
                Column("SELECT Id FROM " + input + " WHERE NOT (" + c.Rejected + ")");
            for (const std::string& record : listRecords) {
                EXPECT_TRUE(accepted.count(record) == 1) << "list rows of rejected record " << record;
            }
        }
        for (const auto& [where, expected] : c.ListRowsOf) {
            EXPECT_EQ(Number("SELECT COUNT(*) FROM TRAQList l JOIN " + input +
                             " a ON a.Id = l.InputTableRecord WHERE " + where),
                      expected)
                << where;
        }
    }

    // Into text files: the same split, and the same list line for line.
    const std::string listFile = job.File("list.txt");
    job.Make(InputJob(c, listFile), "job.TQI");
    job.Make(OutputJob(true, job.File("out.csv"), job.File("err.csv")), "job.TQO");
    const ProgramResult text = job.Run();
    ASSERT_EQ(text.Status, 0) << text.Out << text.Err;
    EXPECT_THAT(text.Out, HasSubstr(complete));
    EXPECT_EQ(CountLines(ReadFile(job.File("out.csv"))), static_cast<std::size_t>(rows - rejected));
    EXPECT_EQ(CountLines(ReadFile(job.File("err.csv"))), static_cast<std::size_t>(rejected));
    if (c.ListOption != nullptr) {
        const std::string lines = ReadFile(listFile);
        EXPECT_EQ(CountLines(lines), static_cast<std::size_t>(listRows));
        EXPECT_EQ(RecordsOfLines(lines), listRecords);
    }
}

// What a run leaves: its messages without the elapsed time, and every row of its tables in the order
// written (or its files' bytes).
std::string Messages(const std::string& out) {
    std::istringstream lines(out);
    std::string kept;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("Elapsed time is") == std::string::npos && line.find("elapsed") == std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

// The rows of a table as written, each row's values joined.
std::vector<std::string> TableRows(odbc::Connection& connection, const std::string& table) {
    std::vector<std::string> rows;
    for (const Row& row : QueryRows(connection, "SELECT * FROM \"" + table + "\" ORDER BY rowid")) {
        std::string joined;
        for (const std::optional<std::string>& value : row) {
            joined += (value ? *value : "<null>") + "|";
        }
        rows.push_back(joined);
    }
    return rows;
}

// Worker processes answer the rows; the run must leave exactly what one process leaves, to the byte and
// in the same order, for every function, into tables and into files, and also when the maximum of rejects
// stops it.
TEST_P(EveryFunction, WorkersLeaveWhatOneProcessLeaves) {
    const FunctionCase& c = GetParam();
    for (const bool maxRejects : {false, true}) {
        SCOPED_TRACE(maxRejects ? "stopped at the maximum of rejects" : "complete");
        std::string output = OutputJob(false, "TRAQOut", "TRAQErr");
        if (maxRejects) {
            const std::string unlimited = "\"EnableMaxRejects\": 0, \"MaxRejects\": 200";
            output.replace(output.find(unlimited), unlimited.size(),
                           "\"EnableMaxRejects\": 1, \"MaxRejects\": 2");
        }
        job.Make(InputJob(c, "TRAQList"), "job.TQI");
        job.Make(output, "job.TQO");
        std::vector<std::vector<std::string>> tables[2];
        std::string messages[2];
        int status[2] = {-1, -1};
        for (int pass = 0; pass < 2; ++pass) {
            // Each run makes its tables anew, so that the messages are those of the same steps.
            for (const char* table : {"TRAQOut", "TRAQErr", "TRAQList"}) {
                connection.NewStatement().ExecuteDirect(std::string("DROP TABLE IF EXISTS ") + table);
            }
            const ProgramResult run = job.Run(pass == 0 ? "--workers 1" : "--workers 3");
            // A table with fewer rejects than the maximum completes.
            ASSERT_TRUE(run.Status == 0 || (maxRejects && run.Status == 1)) << run.Out << run.Err;
            status[pass] = run.Status;
            messages[pass] = Messages(run.Out);
            for (const char* table : {"TRAQOut", "TRAQErr"}) {
                tables[pass].push_back(TableRows(connection, table));
            }
            if (c.ListOption != nullptr) {
                tables[pass].push_back(TableRows(connection, "TRAQList"));
            }
        }
        EXPECT_EQ(status[1], status[0]);
        EXPECT_EQ(messages[1], messages[0]);
        EXPECT_EQ(tables[1], tables[0]);
    }

    const std::string listFile = job.File("list.txt");
    job.Make(InputJob(c, listFile), "job.TQI");
    job.Make(OutputJob(true, job.File("out.csv"), job.File("err.csv")), "job.TQO");
    std::vector<std::string> files[2];
    for (int pass = 0; pass < 2; ++pass) {
        const ProgramResult run = job.Run(pass == 0 ? "--workers 1 --replace" : "--workers 3 --replace");
        ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
        files[pass] = {ReadFile(job.File("out.csv")), ReadFile(job.File("err.csv")), ReadFile(listFile)};
    }
    EXPECT_EQ(files[1], files[0]);
}

INSTANTIATE_TEST_SUITE_P(Sample, EveryFunction, ::testing::ValuesIn(Cases), PrintCase);

// A list table or file left by an earlier run is replaced only when asked to, like the output and error.
TEST_F(FunctionJobsTest, ExistingListIsReplacedOnlyWhenAsked) {
    const FunctionCase& f2 = Cases[8];
    ASSERT_STREQ(f2.FunctionId, "F2");
    for (const bool textFiles : {false, true}) {
        SCOPED_TRACE(textFiles ? "text files" : "tables");
        const std::string list = textFiles ? job.File("nodes.txt") : "AuxNodes";
        const auto output = [&](const std::string& suffix) {
            return textFiles ? OutputJob(true, job.File("out" + suffix), job.File("err" + suffix))
                             : OutputJob(false, "Out" + suffix, "Err" + suffix);
        };
        job.Make(InputJob(f2, list), "job.TQI");
        job.Make(output("1"), "job.TQO");
        ASSERT_EQ(job.Run().Status, 0);

        // Output and error are new; only the list is in the way.
        job.Make(output("2"), "job.TQO");
        const ProgramResult refused = job.Run();
        EXPECT_EQ(refused.Status, 2);
        EXPECT_THAT(refused.Err, HasSubstr((textFiles ? "the file " : "the table ") + list +
                                           " already exists; use --replace to replace it"));
        EXPECT_EQ(refused.Out, "");

        const ProgramResult replaced = job.Run("--replace");
        ASSERT_EQ(replaced.Status, 0) << replaced.Err;
        EXPECT_EQ(textFiles ? static_cast<int>(CountLines(ReadFile(list)))
                            : Number("SELECT COUNT(*) FROM AuxNodes"),
                  8);
    }
}

} // namespace
} // namespace qeltraq::test
