/*
 * Tests the Function1E engine: the bytes FillWorkArea1 writes for a table of configuration and row
 * changes, and the work area 2 catalogue sizes and seams for each function id and mode switch. It
 * also checks whether work area 2 is passed and which input columns the engine asks for. Every
 * request case begins from BaseConfig("F1") and TestRow, and compares 1200 bytes of work area 1
 * against a Request built from offset/text pairs.
 */
#include "engines/Function1E.h"

#include "tests/engines/EngineHarness.h"
#include "tests/engines/RequestDiff.h"

#include <gtest/gtest.h>

namespace qeltraq {
namespace {

using test::Request;
using test::SameRequest;

// Columns of the test row: house number, street, borough, zip code.
const Row TestRow{"125", "MAPLE AVENUE", "MN", "10010"};

// Kinds 1033, 1042 and 1175 put the house number at offset 2, the street name at 67 and the
// borough's first character at 56, as the first case shows.
Configuration BaseConfig(const char* functionId) {
    Configuration config;
    config.FunctionId = {functionId, 1};
    config.F1HouseNumberKind = {1033, 1};
    config.F1HouseNumberColumn = {0, 1};
    config.F1StreetKind = {1042, 1};
    config.F1StreetColumn = {1, 1};
    config.F1StreetCodeHasBorough = {0, 1};
    config.F1BoroughColumn = {2, 1};
    config.F1BoroughKind = {1175, 1};
    return config;
}

// Adjust may change both the configuration and a copy of the row before the request is filled.
struct RequestCase {
    const char* Name;
    void (*Adjust)(Configuration&, Row&);
    std::string Expected;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.Name;
}

const RequestCase RequestCases[] = {
    {"FunctionOneByName", [](Configuration&, Row&) {},
     Request({{0, "1 "}, {2, "125"}, {56, "M"}, {67, "MAPLE AVENUE"}, {212, "P"}})},
    {"OneEWithEveryOption",
     [](Configuration& c, Row&) {
         // F1E writes "1E" at offset 0; plain F1 writes "1 ", and any other id, such as F1X,
         // writes "1N".
         c.FunctionId.Value = "F1E";
         c.CompactStreetNames = {1, 1};
         c.CrossStreetNames = {1, 1};
         c.F1RoadBed = {1, 1};
         c.F1ModeSwitch = {1, 1};
         c.BrowseFlag = {"R", 1};
         c.StreetNameLength = {"32", 1};
     },
     Request({{0, "1E"},
              {2, "125"},
              {56, "M"},
              {67, "MAPLE AVENUE"},
              {212, "P"},
              {319, "32"},
              {321, "C"},
              {322, "E"},
              {323, "R"},
              {326, "R"},
              {329, "X"}})},
    {"OneDigitStreetNameLengthIsLeftAligned",
     [](Configuration& c, Row&) {
         // A one-digit length is written left-aligned at 319 as "5 ".
         c.StreetNameLength = {"5", 1};
     },
     Request({{0, "1 "}, {2, "125"}, {56, "M"}, {67, "MAPLE AVENUE"}, {212, "P"}, {319, "5 "}})},
    {"UnsetOptionsStayBlank",
     [](Configuration& c, Row&) {
         // A flag of 0 keeps a setting out of the request even when it holds a value.
         c.StreetNameLength = {"32", 0};
         c.BrowseFlag = {"P", 0};
     },
     Request({{0, "1 "}, {2, "125"}, {56, "M"}, {67, "MAPLE AVENUE"}, {212, "P"}})},
    {"OneNAndAnyOtherIdentifier", [](Configuration& c, Row&) { c.FunctionId.Value = "F1X"; },
     Request({{0, "1N"}, {2, "125"}, {56, "M"}, {67, "MAPLE AVENUE"}, {212, "P"}})},
    {"HouseNumberInSortForm", [](Configuration& c, Row&) { c.F1HouseNumberKind.Value = 1035; },
     Request({{0, "1 "}, {18, "125"}, {56, "M"}, {67, "MAPLE AVENUE"}, {212, "P"}})},
    {"FreeformWritesNoHouseNumber", [](Configuration& c, Row&) { c.F1HouseNumberKind.Value = 1036; },
     Request({{0, "1 "}, {56, "M"}, {67, "MAPLE AVENUE"}, {212, "P"}})},
    {"StreetCodeCarryingItsBorough",
     [](Configuration& c, Row& row) {
         // Kind 1043 splits "31234567": "3" becomes the borough and "1234567" is padded to ten
         // bytes at 57.
         c.F1StreetKind.Value = 1043;
         c.F1StreetCodeHasBorough.Value = 1;
         row[1] = "31234567";
     },
     Request({{0, "1 "}, {2, "125"}, {56, "3"}, {57, "1234567   "}, {212, "P"}})},
    {"WholeStreetCodeIsComparedWithTheAlternateCodes",
     [](Configuration& c, Row& row) {
         c.F1StreetKind.Value = 1043;
         c.F1StreetCodeHasBorough.Value = 1;
         // With alternate codes on, the borough digit "3" still passes through unchanged.
         c.AlternateBoroughCodes = 1;
         c.AlternateBoroughCode3 = "BK";
         row[1] = "31234567";
     },
     Request({{0, "1 "}, {2, "125"}, {56, "3"}, {57, "1234567"}, {212, "P"}})},
    {"AlternateBoroughCode",
     [](Configuration& c, Row&) {
         // AlternateBoroughCode1 maps the row's "MN" to borough "1".
         c.AlternateBoroughCodes = 1;
         c.AlternateBoroughCode1 = "MN";
     },
     Request({{0, "1 "}, {2, "125"}, {56, "1"}, {67, "MAPLE AVENUE"}, {212, "P"}})},
    {"AlternateCodesAreCaseSensitive",
     [](Configuration& c, Row& row) {
         c.AlternateBoroughCodes = 1;
         c.AlternateBoroughCode1 = "MN";
         // Lower-case "mn" matches no alternate code, so its first character "m" is written as is.
         row[2] = "mn";
     },
     Request({{0, "1 "}, {2, "125"}, {56, "m"}, {67, "MAPLE AVENUE"}, {212, "P"}})},
    {"EmptyBoroughIsABlank", [](Configuration&, Row& row) { row[2] = ""; },
     Request({{0, "1 "}, {2, "125"}, {67, "MAPLE AVENUE"}, {212, "P"}})},
    {"ZipCodeLeavesTheBoroughBlank",
     [](Configuration& c, Row&) {
         // Kind 1176 reads the borough column as a zip code: "MN" goes to 213 and offset 56 stays
         // blank.
         c.F1BoroughKind = {1176, 1};
     },
     Request({{0, "1 "}, {2, "125"}, {67, "MAPLE AVENUE"}, {212, "P"}, {213, "MN"}})},
    {"LongValuesAreCut",
     [](Configuration&, Row& row) {
         // The house number is cut to 16 characters and the street name to 32.
         row[0] = "12345678901234567890";
         row[1] = "A STREET NAME OF FAR MORE THAN THIRTY-TWO CHARACTERS";
     },
     Request({{0, "1 "},
              {2, "1234567890123456"},
              {56, "M"},
              {67, "A STREET NAME OF FAR MORE THAN T"},
              {212, "P"}})},
};

class Function1ERequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(Function1ERequest, FillsWorkArea1) {
    Configuration config = BaseConfig("F1");
    Row row = TestRow;
    GetParam().Adjust(config, row);
    Function1E engine(config);
    engine.FillWorkArea1(row);
    EXPECT_TRUE(SameRequest(GetParam().Expected, {engine.WorkArea1(), 1200}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Function1ERequest, ::testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The second fill must keep nothing from the first, longer values; only the mode switch byte at
// 329 appears, since it comes from the configuration.
TEST(Function1E, EveryRequestStartsBlank) {
    Configuration config = BaseConfig("F1");
    config.F1ModeSwitch = {1, 1};
    Function1E engine(config);
    engine.FillWorkArea1({"99999", "A VERY LONG STREET NAME INDEED", "5", "11111"});
    engine.FillWorkArea1({"1", "B", "2", ""});
    EXPECT_TRUE(SameRequest(Request({{0, "1 "}, {2, "1"}, {56, "2"}, {67, "B"}, {212, "P"}, {329, "X"}}),
                            {engine.WorkArea1(), 1200}));
}

TEST(Function1E, CatalogueFollowsFunctionAndModeSwitch) {
    struct Case {
        const char* FunctionId;
        int ModeSwitch;
        std::size_t Count;
    };
    // F1E adds seven fields to F1 (71 against 64), the mode switch adds 112 more to either, and
    // F1N gets none; every field must end by byte 1500.
    for (const Case c : {Case{"F1", 0, 64}, Case{"F1E", 0, 71}, Case{"F1", 1, 176}, Case{"F1E", 1, 183},
                         Case{"F1N", 1, 0}}) {
        SCOPED_TRACE(std::string(c.FunctionId) + " mode switch " + std::to_string(c.ModeSwitch));
        Configuration config = BaseConfig(c.FunctionId);
        config.F1ModeSwitch = {c.ModeSwitch, 1};
        Function1E engine(config);
        OutputFieldList fields;
        engine.AppendWorkArea2Fields(fields);
        ASSERT_EQ(fields.size(), c.Count);
        for (const OutputFieldPtr& field : fields) {
            EXPECT_EQ(field->WorkArea, 2);
            EXPECT_LE(field->Offset + field->Length, 1500) << field->Name;
        }
    }
}

TEST(Function1E, CatalogueSeams) {
    Configuration config = BaseConfig("F1E");
    config.F1ModeSwitch = {1, 1};
    Function1E engine(config);
    OutputFieldList fields;
    engine.AppendWorkArea2Fields(fields);
    const auto at = [&](std::size_t i) {
        return fields.at(i)->Name + "@" + std::to_string(fields[i]->Offset) + "/" +
               std::to_string(fields[i]->Length);
    };
    // Index 63 is the last base field, 64 to 70 are the F1E extras, and 71 onward are the mode
    // switch fields, whose offsets do not rise in order: the 2020 census tract at 761 follows a
    // field at 1416.
    EXPECT_EQ(at(5), "WA2_LowCrossStreet1_B5SC@47/6");
    EXPECT_EQ(at(9), "WA2_LowCrossStreet5_B5SC@71/6");
    EXPECT_EQ(at(63), "WA2_CurveFlag@299/1");
    EXPECT_EQ(at(64), "WA2_ElectionDistrict@157/3");
    EXPECT_EQ(at(70), "WA2_CityCouncilDistrict@169/2");
    EXPECT_EQ(at(71), "WA2_ValidLGC_1@300/2");
    EXPECT_EQ(at(176), "WA2_BoePreferredStreetName@1416/32");
    EXPECT_EQ(at(177), "WA2_2020_CensusTract@761/6");
    EXPECT_EQ(at(182), "WA2_2020_PUMA@782/5");
}

TEST(Function1E, OneNPassesNoWorkArea2) {
    // Only F1N leaves work area 2 unpassed.
    for (const char* id : {"F1", "F1E", "F1N"}) {
        const Configuration config = BaseConfig(id);
        Function1E engine(config);
        EXPECT_EQ(engine.PassWorkArea2(), std::string(id) != "F1N") << id;
    }
}

TEST(Function1E, ColumnSettingsFollowTheKinds) {
    Configuration config = BaseConfig("F1");
    Function1E engine(config);
    const auto names = [&engine] {
        std::string result;
        for (const ColumnSetting& setting : engine.ColumnSettings()) {
            result += setting.Name + " ";
        }
        return result;
    };
    EXPECT_EQ(names(), "F1HouseNumberColumn F1StreetColumn F1BoroughColumn ");
    // The engine was built before these edits, yet the test expects its settings to follow them: a
    // freeform house number drops the house column, and a street code carrying its borough drops
    // the borough column.
    config.F1HouseNumberKind.Value = 1036;
    config.F1StreetKind.Value = 1043;
    config.F1StreetCodeHasBorough.Value = 1;
    EXPECT_EQ(names(), "F1StreetColumn ");
}

} // namespace
} // namespace qeltraq
