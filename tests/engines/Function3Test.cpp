/*
 * Checks the Function 3 and 3C engines at three levels. The first is the request each writes into
 * its 1200-byte Work Area 1 for a sample row. The second is the Work Area 2 output field
 * catalogue, with the auxiliary segment count read back from it. The third is whole batch jobs
 * that turn scripted replies into auxiliary segment list rows in a database table or a text file.
 * MakeEngine picks the class from the function identifier, so each parameterised case can share
 * one test body. The job tests use one fixture that configures both functions alike, and each test
 * queues its replies before running.
 */
#include "engines/Function3.h"
#include "engines/Function3C.h"

#include "batch/EngineCall.h"
#include "tests/engines/EngineHarness.h"
#include "tests/engines/FieldPrinting.h"
#include "tests/engines/RequestDiff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

namespace qeltraq {
namespace {

using test::Request;
using test::SameRequest;

// Columns: on-street, its borough, cross street 1, its borough, cross street 2, its borough, compass, three
// street codes, an empty value.
const Row TestRow{"MAIN STREET", "1",      "1 AVENUE", "2",     "2 AVENUE", "3",
                  "E",           "112345", "2234567",  "39876", ""};

// Each setting is a value and its set flag. Here all are marked set: the street-name kind 1163,
// the on-street, both cross streets and their boroughs in columns 0 to 5, and the 3C compass in
// column 6.
Configuration BaseConfig(const char* functionId) {
    Configuration config;
    config.FunctionId = {functionId, 1};
    config.F3StreetKind = {1163, 1};
    config.F3OnStreetColumn = {0, 1};
    config.F3OnStreetBoroughColumn = {1, 1};
    config.F3CrossStreet1Column = {2, 1};
    config.F3CrossStreet1BoroughColumn = {3, 1};
    config.F3CrossStreet2Column = {4, 1};
    config.F3CrossStreet2BoroughColumn = {5, 1};
    config.F3cCompassColumn = {6, 1};
    return config;
}

// Function3C is built only for the exact identifier F3C; any other identifier, F3 included, gives
// a plain Function3.
std::unique_ptr<Function3> MakeEngine(const Configuration& config) {
    if (config.FunctionId.Value == "F3C") {
        return std::make_unique<Function3C>(config);
    }
    return std::make_unique<Function3>(config);
}

// Switches all three streets from names to the street codes in columns 7 to 9 under kind 1164 and
// keeps the borough columns. The has-borough settings stay off, so each code is sent whole.
void UseCodes(Configuration& c) {
    c.F3StreetKind.Value = 1164;
    c.F3OnStreetColumn.Value = 7;
    c.F3CrossStreet1Column.Value = 8;
    c.F3CrossStreet2Column.Value = 9;
}

// One request case: Adjust alters the base settings, and Expected pairs Work Area 1 offsets with
// the text each must hold. The test compares the whole 1200-byte area against a request built from
// these pairs.
struct RequestCase {
    const char* Name;
    const char* FunctionId;
    void (*Adjust)(Configuration&);
    std::vector<std::pair<std::size_t, std::string>> Expected;
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.Name;
}

// Offsets used by these cases: 0 is the function code and 212 holds P in every case. 56, 99 and
// 142 are the three boroughs; 67, 110 and 153 the street names, or 57, 100 and 143 the street
// codes. 203 is the 3C compass, and 321 C, 322 E, 325 Y, 326 browse and 329 X are option flags.
const RequestCase RequestCases[] = {
    {"StreetNames",
     "F3",
     [](Configuration&) {},
     {{0, "3 "},
      {212, "P"},
      {56, "1"},
      {67, "MAIN STREET"},
      {99, "2"},
      {110, "1 AVENUE"},
      {142, "3"},
      {153, "2 AVENUE"}}},
    {"CodesWithBoroughColumns",
     "F3",
     UseCodes,
     {{0, "3 "},
      {212, "P"},
      {56, "1"},
      {57, "112345"},
      {99, "2"},
      {100, "2234567"},
      {142, "3"},
      {143, "39876"}}},
    {"EachCodeByItsOwnBoroughSetting",
     "F3",
     [](Configuration& c) {
         UseCodes(c);
         // Only the on-street and second cross street give up their first character as the
         // borough. 112345 becomes borough 1 and code 12345, and 39876 becomes 3 and 9876, while
         // 2234567 is still sent whole with its column's borough 2.
         c.F3OnStreetCodeHasBorough.Value = 1;
         c.F3CrossStreet2CodeHasBorough.Value = 1;
     },
     {{0, "3 "},
      {212, "P"},
      {56, "1"},
      {57, "12345"},
      {99, "2"},
      {100, "2234567"},
      {142, "3"},
      {143, "9876"}}},
    {"AlternateCodeForACodeCarryingItsBorough",
     "F3",
     [](Configuration& c) {
         UseCodes(c);
         c.F3CrossStreet1CodeHasBorough.Value = 1;
         c.AlternateBoroughCodes = 1;
         // The whole code 2234567 equals alternate code 5, so borough 5 is sent. The code still
         // loses its first character, leaving 234567.
         c.AlternateBoroughCode5 = "2234567";
     },
     {{0, "3 "},
      {212, "P"},
      {56, "1"},
      {57, "112345"},
      {99, "5"},
      {100, "234567"},
      {142, "3"},
      {143, "39876"}}},
    {"OptionsOfFunction3",
     "F3",
     [](Configuration& c) {
         // Each option maps to one flag: compact names to C at 321, cross street names to E at
         // 322, browse R to 326, the mode switch to X at 329 and the list option to Y at 325.
         c.CompactStreetNames = {1, 1};
         c.CrossStreetNames = {1, 1};
         c.BrowseFlag = {"R", 1};
         c.F3ModeSwitch = {1, 1};
         c.F3OutputAuxSegments = {1, 1};
     },
     {{0, "3 "},
      {212, "P"},
      {321, "C"},
      {322, "E"},
      {325, "Y"},
      {326, "R"},
      {329, "X"},
      {56, "1"},
      {67, "MAIN STREET"},
      {99, "2"},
      {110, "1 AVENUE"},
      {142, "3"},
      {153, "2 AVENUE"}}},
    {"Function3IgnoresThe3COptions",
     "F3",
     [](Configuration& c) {
         // Function 3 reads only its own switches, so this request equals the plain street-name
         // case.
         c.F3cModeSwitch = {1, 1};
         c.F3cOutputAuxSegments = {1, 1};
     },
     {{0, "3 "},
      {212, "P"},
      {56, "1"},
      {67, "MAIN STREET"},
      {99, "2"},
      {110, "1 AVENUE"},
      {142, "3"},
      {153, "2 AVENUE"}}},
    {"NonzeroValuesOtherThanOne",
     "F3",
     [](Configuration& c) {
         UseCodes(c);
         // A value of 2 acts like 1 for the has-borough setting, compact names, cross street names
         // and the mode switch (X at 329). The list option at 2 leaves 325 blank.
         c.F3OnStreetCodeHasBorough.Value = 2;
         c.CompactStreetNames = {2, 1};
         c.CrossStreetNames = {2, 1};
         c.F3ModeSwitch = {2, 1};
         // The request flag asks for the list only when the option is exactly 1.
         c.F3OutputAuxSegments = {2, 1};
     },
     {{0, "3 "},
      {212, "P"},
      {321, "C"},
      {322, "E"},
      {329, "X"},
      {56, "1"},
      {57, "12345"},
      {99, "2"},
      {100, "2234567"},
      {142, "3"},
      {143, "39876"}}},
    {"CompassOf3C",
     "F3C",
     [](Configuration&) {},
     {{0, "3C"},
      {212, "P"},
      {56, "1"},
      {67, "MAIN STREET"},
      {99, "2"},
      {110, "1 AVENUE"},
      {142, "3"},
      {153, "2 AVENUE"},
      {203, "E"}}},
    {"EmptyCompassOf3C",
     "F3C",
     [](Configuration& c) { c.F3cCompassColumn.Value = 10; },
     {{0, "3C"},
      {212, "P"},
      {56, "1"},
      {67, "MAIN STREET"},
      {99, "2"},
      {110, "1 AVENUE"},
      {142, "3"},
      {153, "2 AVENUE"}}},
    {"Function3CIgnoresThe3Options",
     "F3C",
     [](Configuration& c) {
         // The Function 3 switches have no effect on 3C, and the compass E at 203 is still sent.
         c.F3ModeSwitch = {1, 1};
         c.F3OutputAuxSegments = {1, 1};
     },
     {{0, "3C"},
      {212, "P"},
      {56, "1"},
      {67, "MAIN STREET"},
      {99, "2"},
      {110, "1 AVENUE"},
      {142, "3"},
      {153, "2 AVENUE"},
      {203, "E"}}},
    {"OptionsOf3C",
     "F3C",
     [](Configuration& c) {
         // 3C sends its own mode and list flags, Y at 325 and X at 329. Its codes go whole, as in
         // Function 3.
         UseCodes(c);
         c.F3cModeSwitch = {1, 1};
         c.F3cOutputAuxSegments = {1, 1};
     },
     {{0, "3C"},
      {212, "P"},
      {325, "Y"},
      {329, "X"},
      {56, "1"},
      {57, "112345"},
      {99, "2"},
      {100, "2234567"},
      {142, "3"},
      {143, "39876"},
      {203, "E"}}},
};

class Function3Request : public ::testing::TestWithParam<RequestCase> {};

// Builds the engine from the adjusted settings, fills it from TestRow, and compares all 1200 bytes
// of Work Area 1 with the expected request.
TEST_P(Function3Request, FillsWorkArea1) {
    Configuration config = BaseConfig(GetParam().FunctionId);
    GetParam().Adjust(config);
    const std::unique_ptr<Function3> engine = MakeEngine(config);
    engine->FillWorkArea1(TestRow);
    EXPECT_TRUE(SameRequest(Request(GetParam().Expected), {engine->WorkArea1(), 1200}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Function3Request, ::testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// When cross street 1's code carries its borough, its borough column drops out of the settings
// list. 3C lists the same settings plus its compass column at the end.
TEST(Function3, ColumnSettingsFollowTheBoroughSettingsAndTheFunction) {
    Configuration config = BaseConfig("F3");
    config.F3CrossStreet1CodeHasBorough.Value = 1;
    const auto names = [](const Function& engine) {
        std::vector<std::string> result;
        for (const ColumnSetting& setting : engine.ColumnSettings()) {
            result.push_back(setting.Name);
        }
        return result;
    };
    const std::vector<std::string> three{"F3OnStreetColumn", "F3OnStreetBoroughColumn",
                                         "F3CrossStreet1Column", "F3CrossStreet2Column",
                                         "F3CrossStreet2BoroughColumn"};
    EXPECT_EQ(names(Function3(config)), three);
    // The identifier now reads F3C, though both classes are built directly here rather than
    // through MakeEngine.
    config.FunctionId.Value = "F3C";
    std::vector<std::string> threeC = three;
    threeC.push_back("F3cCompassColumn");
    EXPECT_EQ(names(Function3C(config)), threeC);
}

// Each case sets both functions' mode and list switches, but only the engine's own pair should
// change the result. Count is the expected number of Work Area 2 fields.
struct CatalogueCase {
    const char* Name;
    const char* FunctionId;
    int ModeSwitch3;
    int ModeSwitch3C;
    int List3;
    int List3C;
    std::size_t Count;
    int CountOffset; // of WA2_AuxSeg_Count, the last field; 0 when not offered
};

void PrintTo(const CatalogueCase& c, std::ostream* out) {
    *out << c.Name;
}

// F3 gives 90 regular or 156 extended fields, and 3C gives 64 or 120. A list option of exactly 1
// adds the 4-byte count as one more field: at 456 or 1006 for F3, and at 306 or 851 for 3C.
const CatalogueCase CatalogueCases[] = {
    {"Function3Regular", "F3", 0, 1, 0, 1, 90, 0},
    {"Function3Extended", "F3", 1, 0, 0, 1, 156, 0},
    {"Function3RegularWithList", "F3", 0, 1, 1, 0, 91, 456},
    {"Function3ExtendedWithList", "F3", 1, 0, 1, 0, 157, 1006},
    // Any nonzero mode switch offers the extended fields; the count only comes with a list option of 1.
    {"Function3OptionsOfTwo", "F3", 2, 0, 2, 0, 156, 0},
    {"Function3COptionsOfTwo", "F3C", 0, 2, 0, 2, 120, 0},
    {"Function3CRegular", "F3C", 1, 0, 1, 0, 64, 0},
    {"Function3CExtended", "F3C", 0, 1, 0, 0, 120, 0},
    {"Function3CRegularWithList", "F3C", 1, 0, 0, 1, 65, 306},
    {"Function3CExtendedWithList", "F3C", 0, 1, 0, 1, 121, 851},
};

class Function3Catalogue : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(Function3Catalogue, CountsAndEveryFieldInsideWorkArea2) {
    const CatalogueCase& c = GetParam();
    Configuration config = BaseConfig(c.FunctionId);
    config.F3ModeSwitch.Value = c.ModeSwitch3;
    config.F3cModeSwitch.Value = c.ModeSwitch3C;
    config.F3OutputAuxSegments.Value = c.List3;
    config.F3cOutputAuxSegments.Value = c.List3C;
    const std::unique_ptr<Function3> engine = MakeEngine(config);
    OutputFieldList fields;
    engine->AppendWorkArea2Fields(fields);
    // ASSERT ends the case on a wrong count, so the later checks never index past the list.
    ASSERT_EQ(fields.size(), c.Count);
    std::set<std::string> names;
    for (const OutputFieldPtr& field : fields) {
        // Every field must belong to Work Area 2 and end within the engine's Work Area 2 size.
        EXPECT_EQ(field->WorkArea, 2);
        EXPECT_LE(field->Offset + field->Length, static_cast<std::int32_t>(engine->WorkArea2Size()))
            << field->Name;
        names.insert(field->Name);
    }
    // Equal set and list sizes mean no field name repeats.
    EXPECT_EQ(names.size(), c.Count);
    if (c.CountOffset != 0) {
        // When offered, the count field must be the last one appended, with its exact name, offset
        // and 4-byte length.
        EXPECT_EQ(*fields.back(), OutputField("WA2_AuxSeg_Count", 2, c.CountOffset, 4));
    } else {
        EXPECT_EQ(names.count("WA2_AuxSeg_Count"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, Function3Catalogue, ::testing::ValuesIn(CatalogueCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Pins the fields where the extended F3 catalogue passes from one block to the next. These are the
// low and high cross street codes 6 bytes apart, the reversal flag, district and NTA fields, and
// twelve 2-byte legacy codes at 450 to 473. The last field ends at 860.
TEST(Function3, CatalogueOrderAtTheSeams) {
    Configuration config = BaseConfig("F3");
    config.F3ModeSwitch.Value = 1;
    OutputFieldList fields;
    Function3(config).AppendWorkArea2Fields(fields);
    ASSERT_EQ(fields.size(), 156u);
    const auto expect = [&fields](std::size_t index, const char* name, int offset, int length) {
        EXPECT_EQ(*fields[index], OutputField(name, 2, offset, length)) << "entry " << index;
    };
    expect(0, "WA2_DuplicateKeyFlag", 21, 1);
    expect(7, "WA2_LowCrossStreet1_B5SC", 31, 6);
    expect(11, "WA2_LowCrossStreet5_B5SC", 55, 6);
    expect(12, "WA2_NumberHighCrossStreets", 61, 1);
    expect(17, "WA2_HighCrossStreet5_B5SC", 86, 6);
    expect(18, "WA2_CrossStreetReversalFlag", 92, 1);
    expect(64, "WA2_RightCommunityDistrict", 300, 3);
    expect(89, "WA2_RightNta", 438, 4);
    expect(90, "WA2_OnStreetValidLGC_1", 450, 2);
    expect(93, "WA2_OnStreetValidLGC_4", 456, 2);
    expect(94, "WA2_FromStreetValidLGC_1", 458, 2);
    expect(101, "WA2_ToStreetValidLGC_4", 472, 2);
    expect(102, "WA2_LeftHealthCenterDistrict", 474, 2);
    expect(155, "WA2_Right_PUMA_2020", 855, 5);
}

// The same seam check for extended 3C. A field at 140 is followed by one at 142, the twelve
// legacy-code fields run from 300 to 323, and the last field ends at 590.
TEST(Function3C, CatalogueOrderAtTheSeams) {
    Configuration config = BaseConfig("F3C");
    config.F3cModeSwitch.Value = 1;
    OutputFieldList fields;
    Function3C(config).AppendWorkArea2Fields(fields);
    ASSERT_EQ(fields.size(), 120u);
    const auto expect = [&fields](std::size_t index, const char* name, int offset, int length) {
        EXPECT_EQ(*fields[index], OutputField(name, 2, offset, length)) << "entry " << index;
    };
    expect(31, "WA2_DOTStreetLightContractorArea", 140, 1);
    expect(32, "WA2_CurveFlag", 142, 1);
    expect(39, "WA2_LowHouseNumber2", 185, 11);
    expect(56, "WA2_1990Census Tract", 253, 6);
    expect(63, "WA2_Nta", 288, 4);
    expect(64, "WA2_OnStreetValidLGC_1", 300, 2);
    expect(75, "WA2_ToStreetValidLGC_4", 322, 2);
    expect(76, "WA2_LeftHealthCenterDistrict", 324, 2);
    expect(119, "WA2_PUMA_2020", 585, 5);
}

// CountOffset is where the count lies in the layout the mode switch selects. Count is the four
// characters placed there, and Expected is the value AuxSegmentCount must return.
struct CountCase {
    const char* FunctionId;
    int ModeSwitch;
    std::size_t CountOffset;
    const char* Count;
    std::size_t Expected;
};

TEST(Function3, AuxSegmentCountIsReadInTheLayoutInForceAndStaysWithinTheRoom) {
    // Leading zeros and surrounding spaces are accepted, and blanks read as 0. Larger values are
    // capped at 148 entries in the regular layouts and 70 in the extended ones, as 9999, 0071 and
    // 0149 show.
    const CountCase cases[] = {
        {"F3", 0, 456, "0003", 3},    {"F3", 0, 456, "  3 ", 3},    {"F3", 0, 456, "    ", 0},
        {"F3", 0, 456, "9999", 148},  {"F3", 1, 1006, "0070", 70},  {"F3", 1, 1006, "0071", 70},
        {"F3C", 0, 306, "0148", 148}, {"F3C", 0, 306, "0149", 148}, {"F3C", 1, 851, "9999", 70},
    };
    for (const CountCase& c : cases) {
        Configuration config = BaseConfig(c.FunctionId);
        // The other function's switch is set the other way: only the engine's own switch counts.
        config.F3ModeSwitch.Value = c.FunctionId == std::string("F3") ? c.ModeSwitch : 1 - c.ModeSwitch;
        config.F3cModeSwitch.Value = c.FunctionId == std::string("F3C") ? c.ModeSwitch : 1 - c.ModeSwitch;
        const std::unique_ptr<Function3> engine = MakeEngine(config);
        // Copies exactly four characters into Work Area 2, with no terminator, as an engine reply
        // would leave them.
        std::memcpy(engine->WorkArea2() + c.CountOffset, c.Count, 4);
        EXPECT_EQ(engine->AuxSegmentCount(), c.Expected)
            << c.FunctionId << " " << c.ModeSwitch << " " << c.Count;
    }
}

// The tests' engine answers with the on-street's borough code in Work Area 1, which every list row repeats.
void EngineAnsweringBorough(char* workArea1, char* workArea2) {
    test::ScriptedEngine(workArea1, workArea2);
    workArea1[396] = '1';
}

// An accepted or rejected reply with the key values and `entries` auxiliary segments in a layout.
test::Reply SegmentReply(const std::string& grc, std::size_t countOffset, const std::string& count,
                         int entries) {
    test::Reply reply;
    reply.Grc = grc;
    // Offset 103 holds the flag G and 133 the 7-character segment ID; both reappear in every list
    // row.
    reply.WorkArea2 = {{103, "G"}, {133, "SEG'001"}, {countOffset, count}};
    // Entries are 7 bytes each, right after the 4-byte count, so in the regular F3 layout entry 3
    // sits at 456 + 4 + 14 = 474. The names AUX0001 onward stay 7 characters only while m is below
    // 100.
    for (int m = 1; m <= entries; ++m) {
        reply.WorkArea2.push_back({countOffset + 4 + 7 * static_cast<std::size_t>(m - 1),
                                   "AUX" + std::string(m < 10 ? "000" : "00") + std::to_string(m)});
    }
    return reply;
}

class Function3Job : public ::testing::Test {
  protected:
    // Every street takes its borough from column 1, and both functions write to the same list
    // table with the list option on, so one fixture serves F3 and 3C.
    void Configure(const char* functionId) {
        job.config.FunctionId = {functionId, 1};
        job.config.F3StreetKind = {1163, 1};
        job.config.F3OnStreetColumn = {0, 1};
        job.config.F3OnStreetBoroughColumn = {1, 1};
        job.config.F3CrossStreet1Column = {2, 1};
        job.config.F3CrossStreet1BoroughColumn = {1, 1};
        job.config.F3CrossStreet2Column = {3, 1};
        job.config.F3CrossStreet2BoroughColumn = {1, 1};
        job.config.F3cCompassColumn = {4, 1};
        job.config.F3OutputAuxSegments = {1, 1};
        job.config.F3AuxSegmentsTable = {job.ListTable, 1};
        job.config.F3cOutputAuxSegments = {1, 1};
        job.config.F3cAuxSegmentsTable = {job.ListTable, 1};
        job.Engine = &EngineAnsweringBorough;
    }

    // Every input row carries the same five values, in the columns set by Configure.
    void CreateInput(std::size_t rows) {
        job.CreateInput(
            {"OnStreet", "Boro", "Cross1", "Cross2", "Compass"},
            std::vector<std::vector<std::string>>(rows, {"MAIN STREET", "1", "1 AVENUE", "2 AVENUE", "N"}));
    }

    // Sends output to text files; the prompter's answer becomes the list file when the job asks
    // for a name.
    void UseTextFiles(const std::string& listFile) {
        job.output.WriteToTextFiles = 1;
        job.output.OutputTableName = job.directory.File("out.txt");
        job.output.ErrorTableName = job.directory.File("err.txt");
        job.prompter.Answer = listFile;
    }

    // Rows come back ordered by input record and then list index, so each expected table is
    // written in that order.
    std::vector<std::vector<std::string>> ListRows() {
        return job.TableRows(job.ListTable, "InputTableRecord, AuxSegListIndex");
    }

    bool HasMessage(const std::string& text) const {
        const std::vector<std::string>& messages = job.monitor.Messages;
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    test::EngineJob job;
};

// Of the four replies, 00 and the warning 01 produce rows, while the rejection 42 does not. A
// count of 0000 writes nothing even with an entry present, and record 3's space-padded count reads
// as 1.
TEST_F(Function3Job, AcceptedRecordsWriteOneRowPerAuxiliarySegment) {
    Configure("F3");
    CreateInput(4);
    test::Replies().Replies = {SegmentReply("00", 456, "0003", 3), SegmentReply("42", 456, "0002", 2),
                               SegmentReply("01", 456, "   1", 1), SegmentReply("00", 456, "0000", 1)};
    Function3 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    const std::vector<std::vector<std::string>> expected = {
        {"1", "1", "SEG'001", "G", "1", "AUX0001"},
        {"1", "1", "SEG'001", "G", "2", "AUX0002"},
        {"1", "1", "SEG'001", "G", "3", "AUX0003"},
        {"3", "1", "SEG'001", "G", "1", "AUX0001"},
    };
    EXPECT_EQ(ListRows(), expected);
    EXPECT_TRUE(HasMessage("Creating new Auxillary Segment List Table " + job.ListTable + "..."));
    const auto sql = job.Query("SELECT sql FROM sqlite_master WHERE name = '" + job.ListTable + "'");
    ASSERT_EQ(sql.size(), 1u);
    // The created table's columns are input record, key borough, segment ID, general record flag,
    // list index and auxiliary segment ID, with the tab padding checked exactly.
    EXPECT_EQ(sql[0][0], "CREATE TABLE \"" + job.ListTable +
                             "\" (InputTableRecord\tINTEGER,KeyBoro\t\t\tCHAR(1),KeySegmentID\t\tCHAR(7),"
                             "KeyGenRecFlag\t\tCHAR(1),AuxSegListIndex\tINTEGER,AuxSegmentID\t\tCHAR(7))");
}

// Although the request flag needs exactly 1, the list itself is written for any nonzero option.
TEST_F(Function3Job, AnyNonzeroListOptionWritesTheList) {
    Configure("F3");
    job.config.F3OutputAuxSegments.Value = 2;
    CreateInput(1);
    test::Replies().Replies = {SegmentReply("00", 456, "0002", 2)};
    Function3 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    const std::vector<std::vector<std::string>> expected = {
        {"1", "1", "SEG'001", "G", "1", "AUX0001"},
        {"1", "1", "SEG'001", "G", "2", "AUX0002"},
    };
    EXPECT_EQ(ListRows(), expected);
}

TEST_F(Function3Job, RejectedWarningWritesNoRows) {
    Configure("F3");
    CreateInput(1);
    // With warnings rejected, the 01 reply counts as a rejection and writes no list rows.
    job.output.RejectWarnings = 1;
    test::Replies().Replies = {SegmentReply("01", 456, "0002", 2)};
    Function3 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    EXPECT_TRUE(ListRows().empty());
}

// In text form every value is quoted, a quote inside a value is doubled, and a trailing space is
// kept.
TEST_F(Function3Job, Function3CExtendedLayoutInTextFormByteForByte) {
    Configure("F3C");
    job.config.F3cModeSwitch = {1, 1};
    CreateInput(1);
    const std::string path = job.directory.File("segments.txt");
    UseTextFiles(path);
    test::Reply reply = SegmentReply("00", 851, "0002", 2);
    // The regular layout's count and entries are not read.
    reply.WorkArea2.push_back({306, "0001"});
    reply.WorkArea2.push_back({310, "REGULAR"});
    // Entry 2 of the extended layout lies at 851 + 4 + 7 = 862, so this replaces AUX0002.
    reply.WorkArea2.push_back({862, "AUX\"02 "});
    test::Replies().Replies = {reply};
    Function3C engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    EXPECT_EQ(test::ReadFile(path), "\"1\",\"1\",\"SEG'001\",\"G\",\"1\",\"AUX0001\"\n"
                                    "\"1\",\"1\",\"SEG'001\",\"G\",\"2\",\"AUX\"\"02 \"\n");
    // No list file name was configured, so the job alerts exactly once and takes the prompter's
    // answer.
    ASSERT_EQ(job.monitor.Alerts.size(), 1u);
    EXPECT_EQ(job.monitor.Alerts[0].first, "Please specify a filename for the Auxillary Segment list.");
    EXPECT_TRUE(HasMessage("Opened F3C extended data file " + path));
}

TEST_F(Function3Job, CountAboveTheRoomStopsAtTheEndOfWorkArea2) {
    Configure("F3");
    job.config.F3ModeSwitch = {1, 1};
    CreateInput(1);
    const std::string path = job.directory.File("segments.txt");
    UseTextFiles(path);
    // 99 entries are claimed, but only the 70 that fit are written, ending with list index 70.
    test::Replies().Replies = {SegmentReply("00", 1006, "0099", 70)};
    Function3 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    const std::string text = test::ReadFile(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 70);
    const std::string last = "\"1\",\"1\",\"SEG'001\",\"G\",\"70\",\"AUX0070\"\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST_F(Function3Job, CancelBetweenListRowsEndsTheJob) {
    Configure("F3");
    CreateInput(2);
    test::Replies().Replies = {SegmentReply("00", 456, "0003", 3)};
    // Cancelling at the second list row leaves one row written, makes Run fail, and never calls
    // the engine for the second input row.
    job.monitor.CancelAtListRow = 2;
    Function3 engine(job.config);
    EXPECT_FALSE(job.Run(engine));
    EXPECT_EQ(test::Replies().Calls, 1);
    EXPECT_EQ(ListRows().size(), 1u);
    EXPECT_TRUE(HasMessage("The batch job was aborted by the user."));
}

TEST_F(Function3Job, ListOptionOffCreatesNothing) {
    Configure("F3C");
    job.config.F3cOutputAuxSegments.Value = 0;
    CreateInput(1);
    test::Replies().Replies = {SegmentReply("00", 306, "0002", 2)};
    Function3C engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    // With the 3C list option at 0, no list table is ever created.
    EXPECT_FALSE(job.TableExists(job.ListTable));
}

TEST_F(Function3Job, RefusedDropEndsTheJobBeforeTheFirstRow) {
    Configure("F3C");
    CreateInput(1);
    // A view under the list table's name cannot be deleted as a table. The job therefore stops
    // before any engine call and reports both messages.
    job.connection.Execute("CREATE VIEW " + odbc::QuoteIdentifier(job.ListTable) + " AS SELECT * FROM " +
                           odbc::QuoteIdentifier(job.InputTable));
    Function3C engine(job.config);
    EXPECT_FALSE(job.Run(engine));
    EXPECT_EQ(test::Replies().Calls, 0);
    EXPECT_TRUE(HasMessage("The database did not allow the deletion of the table."));
    EXPECT_TRUE(HasMessage("The batch job was aborted before having completed."));
}

} // namespace
} // namespace qeltraq
