/*
 * Exercises the Function 3S engine at two levels. Parameterized cases adjust BaseConfig, fill Work
 * Area 1 from TestRow and compare the buffer against offset/value pairs, while direct tests cover
 * column settings, the four-field Work Area 2 catalogue and the clamped intersection count. The
 * Function3SJob fixture runs whole jobs against replies built by IntersectionReply. Each reply
 * carries key fields at offsets 2, 3 and 9, a three-character count at 21 and 55-byte intersection
 * entries from 24. Every list row repeats the record number and key fields before the entry's own
 * values.
 */
#include "engines/Function3S.h"

#include "tests/engines/EngineHarness.h"
#include "tests/engines/FieldPrinting.h"
#include "tests/engines/RequestDiff.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qeltraq {
namespace {

using test::Request;
using test::SameRequest;

// Columns: on-street, its borough, cross street 1, cross street 2, two compass directions, three street
// codes, an empty value.
const Row TestRow{"MAIN STREET", "3",      "1 AVENUE", "2 AVENUE", "North",
                  "South",       "312345", "2234567",  "39876",    ""};

// Kind 1163 sends names: the on-street borough "3" at 56, MAIN STREET at 67 and the two cross
// streets at 110 and 153.
Configuration BaseConfig() {
    Configuration config;
    config.FunctionId = {"F3S", 1};
    config.F3StreetKind = {1163, 1};
    config.F3OnStreetColumn = {0, 1};
    config.F3OnStreetBoroughColumn = {1, 1};
    config.F3CrossStreet1Column = {2, 1};
    config.F3CrossStreet2Column = {3, 1};
    // Function 3S sends no cross street borough, whatever these name.
    config.F3CrossStreet1BoroughColumn = {1, 1};
    config.F3CrossStreet2BoroughColumn = {1, 1};
    // The compass columns are mapped but sent only when F3sUseCompass1 or F3sUseCompass2 is on.
    config.F3sCompass1Column = {4, 1};
    config.F3sCompass2Column = {5, 1};
    return config;
}

// Adjust edits a copy of BaseConfig; Expected lists offset/value pairs, with "3S" at 0 and "P" at
// 212 in every case here.
struct RequestCase {
    const char* Name;
    void (*Adjust)(Configuration&);
    std::vector<std::pair<std::size_t, std::string>> Expected;
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.Name;
}

const RequestCase RequestCases[] = {
    {"StreetNames",
     [](Configuration&) {},
     {{0, "3S"}, {212, "P"}, {56, "3"}, {67, "MAIN STREET"}, {110, "1 AVENUE"}, {153, "2 AVENUE"}}},
    {"Options",
     [](Configuration& c) {
         // Each option has its own byte: compact names "C" at 321, cross street names "E" at 322,
         // real streets only "R" at 323, browse flag "F" at 326 and road bed "R" at 327.
         c.CompactStreetNames = {1, 1};
         c.CrossStreetNames = {1, 1};
         c.BrowseFlag = {"F", 1};
         c.F3sRealStreetsOnly = {1, 1};
         c.F3sRoadBed = {1, 1};
     },
     {{0, "3S"},
      {212, "P"},
      {321, "C"},
      {322, "E"},
      {323, "R"},
      {326, "F"},
      {327, "R"},
      {56, "3"},
      {67, "MAIN STREET"},
      {110, "1 AVENUE"},
      {153, "2 AVENUE"}}},
    {"CompassDirections",
     [](Configuration& c) {
         // Each compass sends the first character of its value: "N" from "North" at 203 and "S"
         // from "South" at 204.
         c.F3sUseCompass1 = {1, 1};
         c.F3sUseCompass2 = {1, 1};
     },
     {{0, "3S"},
      {212, "P"},
      {56, "3"},
      {67, "MAIN STREET"},
      {110, "1 AVENUE"},
      {153, "2 AVENUE"},
      {203, "N"},
      {204, "S"}}},
    {"SecondCompassAlone",
     [](Configuration& c) {
         // The second compass goes to 204 without the first one being on.
         c.F3sUseCompass2 = {1, 1};
     },
     {{0, "3S"},
      {212, "P"},
      {56, "3"},
      {67, "MAIN STREET"},
      {110, "1 AVENUE"},
      {153, "2 AVENUE"},
      {204, "S"}}},
    {"EmptyCompassValuesAreBlank",
     [](Configuration& c) {
         c.F3sUseCompass1 = {1, 1};
         // Both compasses read the empty column 9, and neither 203 nor 204 receives a character.
         c.F3sCompass1Column.Value = 9;
         c.F3sUseCompass2 = {1, 1};
         c.F3sCompass2Column.Value = 9;
     },
     {{0, "3S"}, {212, "P"}, {56, "3"}, {67, "MAIN STREET"}, {110, "1 AVENUE"}, {153, "2 AVENUE"}}},
    {"FullStretchSendsNoCrossStreets",
     [](Configuration& c) {
         // A full stretch drops both cross streets but still sends the compasses.
         c.F3sFullStretch = {1, 1};
         c.F3sUseCompass1 = {1, 1};
         c.F3sUseCompass2 = {1, 1};
     },
     {{0, "3S"}, {212, "P"}, {56, "3"}, {67, "MAIN STREET"}, {203, "N"}, {204, "S"}}},
    {"CodesLoseTheirBoroughCharacterButOnlyTheOnStreetSendsIt",
     [](Configuration& c) {
         // Kind 1164 sends codes. The on-street "312345" gives its "3" to the borough at 56, and
         // cross street 1 "2234567" drops its first character and sends "234567" at 100 with no
         // borough anywhere. Cross street 2, without the flag, goes whole to 143.
         c.F3StreetKind.Value = 1164;
         c.F3OnStreetColumn.Value = 6;
         c.F3OnStreetCodeHasBorough.Value = 1;
         c.F3CrossStreet1Column.Value = 7;
         c.F3CrossStreet1CodeHasBorough.Value = 1;
         c.F3CrossStreet2Column.Value = 8;
     },
     {{0, "3S"}, {212, "P"}, {56, "3"}, {57, "12345"}, {100, "234567"}, {143, "39876"}}},
    {"NonzeroValuesOtherThanOne",
     [](Configuration& c) {
         // Value 2 counts as on for every flag here. The full stretch keeps the cross streets out
         // even with CrossStreetNames on, and 326 stays empty because no browse flag is
         // configured.
         c.F3StreetKind.Value = 1164;
         c.F3OnStreetColumn.Value = 6;
         c.F3OnStreetCodeHasBorough.Value = 2;
         c.CompactStreetNames = {2, 1};
         c.CrossStreetNames = {2, 1};
         c.F3sRealStreetsOnly = {2, 1};
         c.F3sRoadBed = {2, 1};
         c.F3sFullStretch = {2, 1};
         c.F3sUseCompass1 = {2, 1};
     },
     {{0, "3S"},
      {212, "P"},
      {321, "C"},
      {322, "E"},
      {323, "R"},
      {327, "R"},
      {56, "3"},
      {57, "12345"},
      {203, "N"}}},
    {"AlternateBoroughCode",
     [](Configuration& c) {
         // With alternate codes on, the borough "3" matches alternate code 4, so "4" is sent
         // instead.
         c.AlternateBoroughCodes = 1;
         c.AlternateBoroughCode4 = "3";
     },
     {{0, "3S"}, {212, "P"}, {56, "4"}, {67, "MAIN STREET"}, {110, "1 AVENUE"}, {153, "2 AVENUE"}}},
};

class Function3SRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(Function3SRequest, FillsWorkArea1) {
    Configuration config = BaseConfig();
    GetParam().Adjust(config);
    Function3S engine(config);
    engine.FillWorkArea1(TestRow);
    EXPECT_TRUE(SameRequest(Request(GetParam().Expected), {engine.WorkArea1(), 1200}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Function3SRequest, ::testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Function3S, ColumnSettingsFollowTheOptions) {
    Configuration config = BaseConfig();
    Function3S engine(config);
    const auto names = [&engine] {
        std::vector<std::string> result;
        for (const ColumnSetting& setting : engine.ColumnSettings()) {
            result.push_back(setting.Name);
        }
        return result;
    };
    // The cross street borough columns are never listed, although BaseConfig maps them.
    EXPECT_EQ(names(), (std::vector<std::string>{"F3OnStreetColumn", "F3OnStreetBoroughColumn",
                                                 "F3CrossStreet1Column", "F3CrossStreet2Column"}));
    // The has-borough flag drops the on-street borough column, the full stretch drops both cross
    // street columns, and compass 2 adds its own column.
    config.F3OnStreetCodeHasBorough.Value = 1;
    config.F3sFullStretch.Value = 1;
    config.F3sUseCompass2.Value = 1;
    EXPECT_EQ(names(), (std::vector<std::string>{"F3OnStreetColumn", "F3sCompass2Column"}));
}

TEST(Function3S, CatalogueHasItsFourFields) {
    const Configuration config = BaseConfig();
    OutputFieldList fields;
    Function3S(config).AppendWorkArea2Fields(fields);
    ASSERT_EQ(fields.size(), 4u);
    // These are the reply's key fields: primary flag at 2, the six-character B5SC at 3, the
    // two-character LGC at 9 and the three-character count at 21.
    EXPECT_EQ(*fields[0], OutputField("WA2_Primary_Street_Flag", 2, 2, 1));
    EXPECT_EQ(*fields[1], OutputField("WA2_Key_B5SC", 2, 3, 6));
    EXPECT_EQ(*fields[2], OutputField("WA2_Key_LGC", 2, 9, 2));
    EXPECT_EQ(*fields[3], OutputField("WA2_Number_of_Intersections", 2, 21, 3));
}

// The count is the three characters at offset 21. Leading blanks before digits are read, all
// blanks give 0, and any value above 350 is clamped to 350.
TEST(Function3S, IntersectionCountStaysWithinTheRoomFor350) {
    const Configuration config = BaseConfig();
    Function3S engine(config);
    const std::pair<const char*, std::size_t> cases[] = {{"  3", 3}, {"003", 3},   {"000", 0},
                                                         {"   ", 0}, {"350", 350}, {"999", 350}};
    for (const auto& [text, expected] : cases) {
        std::memcpy(engine.WorkArea2() + 21, text, 3);
        EXPECT_EQ(engine.IntersectionCount(), expected) << text;
    }
}

// Zero-pads to three digits, so 7 becomes "007".
std::string Number3(int i) {
    std::string text = std::to_string(i);
    return std::string(3 - text.size(), '0') + text;
}

// Intersection entry i as the tests' engine writes it: QVI flag, distance, gap flag, node, number of
// streets, five B7SCs.
std::string Entry(int i) {
    // Work Area 2 order and widths: QVI flag (1), distance (5, e.g. "D0010"), gap flag (1), node
    // (7), number of streets (1), then five 8-byte codes such as "B1SC001 ". That is 55 bytes in
    // all, matching the stride in IntersectionReply.
    std::string entry = "V" + ("D" + Number3(i) + "0") + "G" + ("NODE" + Number3(i)) + "2";
    for (int k = 1; k <= 5; ++k) {
        entry += "B" + std::to_string(k) + "SC" + Number3(i) + " ";
    }
    return entry;
}

test::Reply IntersectionReply(const std::string& grc, const std::string& count, int entries) {
    test::Reply reply;
    reply.Grc = grc;
    reply.WorkArea2 = {{2, "P"}, {3, "123456"}, {9, "01"}, {21, count}};
    for (int i = 1; i <= entries; ++i) {
        // Entry i starts at 24 + 55(i - 1), so entry 2 starts at 79 and entry 350 at 19219.
        reply.WorkArea2.push_back({24 + 55 * static_cast<std::size_t>(i - 1), Entry(i)});
    }
    return reply;
}

class Function3SJob : public ::testing::Test {
  protected:
    // Intersection list output is on and goes to ListTable; no compass or alternate borough codes
    // are configured.
    void SetUp() override {
        job.config.FunctionId = {"F3S", 1};
        job.config.F3StreetKind = {1163, 1};
        job.config.F3OnStreetColumn = {0, 1};
        job.config.F3OnStreetBoroughColumn = {1, 1};
        job.config.F3CrossStreet1Column = {2, 1};
        job.config.F3CrossStreet2Column = {3, 1};
        job.config.F3sOutputIntersections = {1, 1};
        job.config.F3sIntersectionsTable = {job.ListTable, 1};
    }

    void CreateInput(std::size_t rows) {
        job.CreateInput(
            {"OnStreet", "Boro", "Cross1", "Cross2"},
            std::vector<std::vector<std::string>>(rows, {"MAIN STREET", "1", "1 AVENUE", "2 AVENUE"}));
    }

    // Switches the output and error tables to text files, and has the prompter answer the list
    // filename alert with listFile.
    void UseTextFiles(const std::string& listFile) {
        job.output.WriteToTextFiles = 1;
        job.output.OutputTableName = job.directory.File("out.txt");
        job.output.ErrorTableName = job.directory.File("err.txt");
        job.prompter.Answer = listFile;
    }

    bool HasMessage(const std::string& text) const {
        const std::vector<std::string>& messages = job.monitor.Messages;
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    test::EngineJob job;
};

TEST_F(Function3SJob, AcceptedRecordsWriteOneRowPerIntersection) {
    CreateInput(3);
    // Record 1 is accepted with a count of "  2" and writes two rows, and record 2 answers "42"
    // and writes none. Record 3 is accepted, but its count "000" wins over the one entry present.
    test::Replies().Replies = {IntersectionReply("00", "  2", 2), IntersectionReply("42", "002", 2),
                               IntersectionReply("00", "000", 1)};
    Function3S engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    // Each row holds the record number, the key fields and the entry's index, then the entry
    // reordered: QVI flag, gap flag, distance, node, number of streets and five codes.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "P", "123456", "01", "1", "V", "G", "D0010", "NODE001", "2", "B1SC001", "B2SC001", "B3SC001",
         "B4SC001", "B5SC001"},
        {"1", "P", "123456", "01", "2", "V", "G", "D0020", "NODE002", "2", "B1SC002", "B2SC002", "B3SC002",
         "B4SC002", "B5SC002"},
    };
    EXPECT_EQ(job.TableRows(job.ListTable, "InputTableRecord, NodeListIndex"), expected);
    EXPECT_TRUE(HasMessage("Creating new Intersection List Table " + job.ListTable + "..."));
    const auto sql = job.Query("SELECT sql FROM sqlite_master WHERE name = '" + job.ListTable + "'");
    ASSERT_EQ(sql.size(), 1u);
    EXPECT_EQ(sql[0][0],
              "CREATE TABLE \"" + job.ListTable +
                  "\" (InputTableRecord\tINTEGER,KeyPrimaryFlag\t\tCHAR(1),KeyB5SC\t\t\tCHAR(6),"
                  "KeyLGC\t\t\t\tCHAR(2),NodeListIndex\t\tINTEGER,QVIflag\t\t\tCHAR(1),Gapflag\t\t\tCHAR(1),"
                  "Distance\t\t\tCHAR(5),NodeID\t\t\t\tCHAR(7),NumofStreets\t\tCHAR(1),B7SC1\t\t\t\tCHAR(8),"
                  "B7SC2\t\t\t\tCHAR(8),B7SC3\t\t\t\tCHAR(8),B7SC4\t\t\t\tCHAR(8),B7SC5\t\t\t\tCHAR(8))");
}

TEST_F(Function3SJob, TextFormByteForByte) {
    CreateInput(1);
    const std::string path = job.directory.File("intersections.txt");
    UseTextFiles(path);
    // Return code "01" still writes the list.
    test::Reply reply = IntersectionReply("01", "002", 2);
    // 79 + 7 skips entry 2's QVI flag, distance and gap flag, so this overwrites its node
    // identifier with one holding both quote characters.
    reply.WorkArea2.push_back({24 + 55 + 7, "NO\"D'02"});
    test::Replies().Replies = {reply};
    Function3S engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    // The double quote is doubled, the apostrophe is kept, and codes keep their trailing blank.
    EXPECT_EQ(test::ReadFile(path), "\"1\",\"P\",\"123456\",\"01\",\"1\",\"V\",\"G\",\"D0010\",\"NODE001\","
                                    "\"2\",\"B1SC001 \",\"B2SC001 \","
                                    "\"B3SC001 \",\"B4SC001 \",\"B5SC001 \"\n"
                                    "\"1\",\"P\",\"123456\",\"01\",\"2\",\"V\",\"G\",\"D0020\",\"NO\"\"D'"
                                    "02\",\"2\",\"B1SC002 \",\"B2SC002 \","
                                    "\"B3SC002 \",\"B4SC002 \",\"B5SC002 \"\n");
    ASSERT_EQ(job.monitor.Alerts.size(), 1u);
    EXPECT_EQ(job.monitor.Alerts[0].first, "Please specify a filename for the Intersections list.");
    EXPECT_TRUE(HasMessage("Opened F3S extended data file " + path));
}

TEST_F(Function3SJob, CountAboveTheRoomStopsAtTheLastEntryOfWorkArea2) {
    CreateInput(1);
    const std::string path = job.directory.File("intersections.txt");
    UseTextFiles(path);
    // Count "999" is clamped to 350, so 350 lines are written, the last from entry 350.
    test::Replies().Replies = {IntersectionReply("00", "999", 350)};
    Function3S engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    const std::string text = test::ReadFile(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 350);
    const std::string last =
        "\"1\",\"P\",\"123456\",\"01\",\"350\",\"V\",\"G\",\"D3500\",\"NODE350\",\"2\",\"B1SC350 \","
        "\"B2SC350 \",\"B3SC350 \",\"B4SC350 \",\"B5SC350 \"\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST_F(Function3SJob, CancelBetweenListRowsEndsTheJob) {
    CreateInput(2);
    test::Replies().Replies = {IntersectionReply("00", "003", 3)};
    // One reply with three entries serves two records. The cancel during record 1's list stops
    // after two rows, and the second record is never sent.
    job.monitor.CancelAtListRow = 3;
    Function3S engine(job.config);
    EXPECT_FALSE(job.Run(engine));
    EXPECT_EQ(test::Replies().Calls, 1);
    EXPECT_EQ(job.TableRows(job.ListTable, "NodeListIndex").size(), 2u);
    EXPECT_TRUE(HasMessage("The batch job was aborted by the user."));
}

TEST_F(Function3SJob, OptionOffCreatesNothing) {
    CreateInput(1);
    job.config.F3sOutputIntersections.Value = 0;
    // A reply with three entries is still queued, so the absent table is due to the option alone.
    test::Replies().Replies = {IntersectionReply("00", "003", 3)};
    Function3S engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    EXPECT_FALSE(job.TableExists(job.ListTable));
}

} // namespace
} // namespace qeltraq
