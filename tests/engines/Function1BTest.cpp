/*
 * Tests the Function1B engine at three levels: the bytes FillWorkArea1 writes into the first 1200
 * bytes of work area 1, the work area 2 catalogue from AppendWorkArea2Fields, and full jobs run
 * through the harness. In those jobs, canned replies feed the extended address-range list into a
 * database table or a quoted text file. Each case starts from AddressConfig and changes only what
 * it tests. The list tests patch work area 2 with an entry count at offset 1860, followed by
 * 116-byte ranges from offset 1864.
 */
#include "engines/Function1B.h"

#include "tests/engines/EngineHarness.h"
#include "tests/engines/RequestDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace qeltraq::test {
namespace {

// Column order matters because AddressConfig and the cases point at these indexes; column 5 holds
// a borough digit followed by a street code.
const qeltraq::Row RequestRow = {
    "120",          // 0 house number
    "MAIN STREET",  // 1 street name
    "MN",           // 2 borough
    "11234",        // 3 zip code
    "APT 3A",       // 4 unit
    "112345678901", // 5 street code with borough
};

// With these kinds, the expected request puts the house number at offset 2, the borough's first
// character at 56 and the street name at 67, as the first case shows.
Configuration AddressConfig() {
    Configuration c;
    c.FunctionId = {"F1B", 1};
    c.F1bHouseNumberKind = {1081, 1};
    c.F1bHouseNumberColumn = {0, 1};
    c.F1bStreetKind = {1088, 1};
    c.F1bStreetColumn = {1, 1};
    c.F1bBoroughKind = {1197, 1};
    c.F1bBoroughColumn = {2, 1};
    c.F1bUnitColumn = {4, 1};
    return c;
}

// Setup changes the baseline configuration, and Expected lists offset/text pairs that Request
// turns into the whole expected work area, so a stray write outside the listed bytes fails the
// case.
struct RequestCase {
    const char* Name;
    std::function<void(Configuration&)> Setup;
    std::vector<std::pair<std::size_t, std::string>> Expected;
};

class Function1BRequestTest : public ::testing::TestWithParam<RequestCase> {};

// Only the first 1200 bytes of work area 1 are compared.
TEST_P(Function1BRequestTest, WritesTheRequestByteForByte) {
    Configuration config = AddressConfig();
    GetParam().Setup(config);
    Function1B engine(config);

    engine.FillWorkArea1(RequestRow);

    EXPECT_TRUE(SameRequest(Request(GetParam().Expected), {engine.WorkArea1(), 1200}));
}

// Every case expects "1B" at offset 0 and "P" at 212, whatever the options.
const RequestCase RequestCases[] = {
    {"AddressNumberStreetNameBorough",
     [](Configuration&) {},
     {{0, "1B"}, {2, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"HouseNumberSort",
     [](Configuration& c) { c.F1bHouseNumberKind.Value = 1082; },
     {{0, "1B"}, {18, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"StreetCodeWithBorough",
     [](Configuration& c) {
         // Kind 1089 reads column 5, "112345678901": its first character becomes the borough at 56
         // and the next ten, "1234567890", go to 57, so the twelfth character is dropped and no
         // street name is written at 67.
         c.F1bStreetKind.Value = 1089;
         c.F1bStreetColumn.Value = 5;
         c.F1bStreetCodeHasBorough.Value = 1;
     },
     {{0, "1B"}, {2, "120"}, {56, "1"}, {57, "1234567890"}, {212, "P"}}},
    {"ZipCodeIs1202",
     [](Configuration& c) {
         // Kind 1202 takes the zip code from column 3 into offset 213 and leaves the borough byte
         // at 56 blank.
         c.F1bBoroughKind.Value = 1202;
         c.F1bBoroughColumn.Value = 3;
     },
     {{0, "1B"}, {2, "120"}, {67, "MAIN STREET"}, {212, "P"}, {213, "11234"}}},
    // 1201 is the zip code of function 1A only; for 1B it is a borough kind.
    {"Kind1201IsABoroughCode",
     [](Configuration& c) { c.F1bBoroughKind.Value = 1201; },
     {{0, "1B"}, {2, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"EveryOption",
     [](Configuration& c) {
         // Together these options add the unit text at 218 and single-letter flags from 314 to
         // 329; the browse flag's own letter "F" lands at 326.
         c.CompactStreetNames.Value = 1;
         c.BrowseFlag = {"F", 1};
         c.F1bMorvDataRequest.Value = 1;
         c.F1bModeSwitch.Value = 1;
         c.F1bRoadBed.Value = 1;
         c.F1bInputUnit.Value = 1;
         c.F1bExtendedListKind.Value = 1110;
     },
     {{0, "1B"},
      {2, "120"},
      {56, "M"},
      {67, "MAIN STREET"},
      {212, "P"},
      {218, "APT 3A"},
      {314, "L"},
      {321, "C"},
      {323, "R"},
      {326, "F"},
      {328, "Y"},
      {329, "X"}}},
    {"UnitOffLeavesUnitBlank",
     [](Configuration& c) { c.F1bInputUnit.Value = 0; },
     {{0, "1B"}, {2, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
};

// Each instance is named after its case's Name, so a failure shows which variant broke.
INSTANTIATE_TEST_SUITE_P(Cases, Function1BRequestTest, ::testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Function1BCatalogue, BothHalvesInOrderWithTheMorvFieldsOnlyOnRequest) {
    // The seam stays at index 178/179 in both runs, so the five extra fields when MORV is
    // requested (231 against 226) all fall in the F1AX half.
    for (const std::int32_t morv : {0, 1}) {
        Configuration config = AddressConfig();
        config.F1bMorvDataRequest.Value = morv;
        // Neither of these changes the catalogue.
        config.F1bModeSwitch.Value = 1 - morv;
        config.F1bExtendedListKind.Value = morv == 1 ? 1110 : 1108;
        OutputFieldList fields;
        Function1B(config).AppendWorkArea2Fields(fields);

        ASSERT_EQ(fields.size(), morv == 1 ? 231u : 226u);
        EXPECT_EQ(*fields.front(), OutputField("WA2_F1EX_ContinuousParityIndicator", 2, 21, 1));
        // The numbered cross streets expand to five fields each.
        EXPECT_EQ(*fields[5], OutputField("WA2_F1EX_LowCrossStreet1_B5SC", 2, 47, 6));
        // Cross street items are 6 bytes apart: 47 + 4 × 6 = 71.
        EXPECT_EQ(*fields[9], OutputField("WA2_F1EX_LowCrossStreet5_B5SC", 2, 71, 6));
        // The seam between the two halves.
        EXPECT_EQ(*fields[178], OutputField("WA2_F1EX_2020_PUMA", 2, 782, 5));
        EXPECT_EQ(*fields[179], OutputField("WA2_F1AX_ContinuousParityIndicator", 2, 1521, 1));
        EXPECT_EQ(*fields.back(), OutputField("WA2_F1AX_AddrRange1StName", 2, 1914, 32));
        // Names must be unique; fields before index 179 must end by byte 1500, and later ones must
        // lie between 1500 and 4300.
        std::set<std::string> names;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const OutputField& field = *fields[i];
            EXPECT_EQ(field.WorkArea, 2) << field.Name;
            EXPECT_TRUE(names.insert(field.Name).second) << field.Name << " twice";
            if (i < 179) {
                EXPECT_LE(field.Offset + field.Length, 1500) << field.Name;
            } else {
                EXPECT_GE(field.Offset, 1500) << field.Name;
                EXPECT_LE(field.Offset + field.Length, 4300) << field.Name;
            }
            // Fails only when a field named with MORV appears while MORV was not requested.
            EXPECT_EQ(field.Name.find("MORV") != std::string::npos && morv == 0, false) << field.Name;
        }
    }
}

// One address range of the 1A half: 116 bytes.
std::string Range(const std::string& low, const std::string& high, char morv, const std::string& street) {
    // The fields sum to 82 bytes (16 + 16 + 6 + 2 + 7 + 1 + 1 + 1 + 32), and spaces fill the rest
    // up to 116, the stride between the entries at 1864 and 1980.
    auto pad = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    return pad(
        pad(low, 16) + pad(high, 16) + "123456" + "01" + "1000001" + "L" + "P" + morv + pad(street, 32), 116);
}

// Runs each list test against both SQLite and PostgreSQL; the single input row already holds the
// borough digit "1".
class Function1BListTest : public ::testing::TestWithParam<EngineJob::Database> {
  protected:
    Function1BListTest() : job(GetParam()) {
        job.CreateInput({"House", "Street", "Borough"}, {{"120", "MAIN STREET", "1"}});
        job.config = AddressConfig();
        job.config.InputTableName = {job.InputTable, 1};
        job.config.F1bOutputCompleteList = {1, 1};
        job.config.F1bExtendedListKind = {1108, 1};
        job.config.F1bExtendedListTable = {job.ListTable, 1};
    }

    EngineJob job;
};

TEST_P(Function1BListTest, SecondReturnCodeAloneAcceptsTheRowAndItsList) {
    job.config.F1bMorvDataRequest = {1, 1};
    // The first return code 42 fails but the second is 00, which alone is enough to accept the row
    // and write both ranges named by the count "0002".
    Replies().Replies = {{"42",
                          "T",
                          "00",
                          " ",
                          {{1860, "0002"},
                           {1864, Range("1'0", "20", 'Y', "MAIN ST")},
                           {1980, Range("2", "8", 'N', "ELM ST")}}}};
    Function1B engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    // Database rows come back without Range's padding, with "1" ahead of the range fields and the
    // apostrophe in "1'0" intact; ordering by column 10 descending puts MAIN ST first.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "1'0", "20", "123456", "01", "1000001", "L", "P", "Y", "MAIN ST"},
        {"1", "2", "8", "123456", "01", "1000001", "L", "P", "N", "ELM ST"},
    };
    EXPECT_EQ(job.TableRows(job.ListTable, "1, 10 DESC"), rows);
    EXPECT_TRUE(job.TableRows(job.output.ErrorTableName, "5").empty());
}

TEST_P(Function1BListTest, BothCodesFailingWriteTheFourCodeErrorRecordAndNoList) {
    // With both codes failing, no list rows are written, and the error row holds the four codes,
    // then "1" and the three input values.
    Replies().Replies = {{"42", "T", "43", "U", {{1860, "0002"}}}};
    Function1B engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    EXPECT_TRUE(job.TableRows(job.ListTable, "1").empty());
    const std::vector<std::vector<std::string>> errors = {
        {"42", "T", "43", "U", "1", "120", "MAIN STREET", "1"}};
    EXPECT_EQ(job.TableRows(job.output.ErrorTableName, "5"), errors);
}

INSTANTIATE_TEST_SUITE_P(Databases, Function1BListTest,
                         ::testing::Values(EngineJob::Database::Sqlite, EngineJob::Database::Postgres),
                         [](const auto& info) {
                             return info.param == EngineJob::Database::Sqlite ? "Sqlite" : "Postgres";
                         });

// Text-file variant: kind 1110 with the list table set to held.txt makes the engine prompt for a
// file name, which the prompter answers with list.txt.
class Function1BListFileTest : public ::testing::Test {
  protected:
    Function1BListFileTest() {
        job.CreateInput({"House", "Street", "Borough"}, {{"120", "MAIN STREET", "1"}});
        job.config = AddressConfig();
        job.config.InputTableName = {job.InputTable, 1};
        job.config.F1bOutputCompleteList = {1, 1};
        job.config.F1bExtendedListKind = {1110, 1};
        job.config.F1bExtendedListTable = {"held.txt", 1};
        job.output.WriteToTextFiles = 1;
        job.output.OutputTableName = job.directory.File("out.txt");
        job.output.ErrorTableName = job.directory.File("err.txt");
        job.prompter.Answer = job.directory.File("list.txt");
    }

    EngineJob job;
};

TEST_F(Function1BListFileTest, BinListKindStillWritesAddressRangesWithStreetNames) {
    // The count "   2" is space-padded yet read as two entries, and MORV is not requested, so the
    // file lines carry no MORV column.
    Replies().Replies = {
        {"00",
         " ",
         "01",
         " ",
         {{1860, "   2"}, {1864, Range("1", "9", 'Q', "MAIN ST")}, {1980, Range("2", "8", 'R', "ELM\"ST")}}}};
    Function1B engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    // File fields keep their padding, every value is double-quoted and the embedded quote in
    // ELM"ST is doubled.
    EXPECT_EQ(ReadFile(job.directory.File("list.txt")),
              "\"1\",\"1               \",\"9               \",\"123456\",\"01\",\"1000001\",\"L\",\"P\","
              "\"MAIN ST                         \"\n"
              "\"1\",\"2               \",\"8               \",\"123456\",\"01\",\"1000001\",\"L\",\"P\","
              "\"ELM\"\"ST                          \"\n");
    const std::vector<std::pair<std::string, std::string>> alerts = {
        {"Please specify a filename for the BIN list.", "Qeltraq Corvel Edition"}};
    EXPECT_EQ(job.monitor.Alerts, alerts);
    EXPECT_EQ(job.prompter.Suggested, std::vector<std::string>{"held.txt"});
    const std::vector<std::string>& messages = job.monitor.Messages;
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Opened F1B extended data file " + job.directory.File("list.txt")),
              messages.end());
}

TEST_F(Function1BListFileTest, CountAboveTheTwentyOneEntriesOfTheHalfStopsThere) {
    // The count says 99 but only 21 entries are written: 21 × 116 = 2436 bytes from 1864 reaches
    // 4300, the end of the F1AX half.
    Replies().Replies = {{"00", " ", "00", " ", {{1860, "0099"}}}};
    Function1B engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    const std::string text = ReadFile(job.directory.File("list.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
}

TEST_F(Function1BListFileTest, CancelBetweenListRowsEndsTheJob) {
    Replies().Replies = {{"00", " ", "00", " ", {{1860, "0003"}}}};
    // Cancelling at the third list row leaves two lines written and makes Run return false.
    job.monitor.CancelAtListRow = 3;
    Function1B engine(job.config);

    EXPECT_FALSE(job.Run(engine));

    const std::string text = ReadFile(job.directory.File("list.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

} // namespace
} // namespace qeltraq::test
