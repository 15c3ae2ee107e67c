/*
 * Checks the FunctionD engine's 1200-byte Work Area 1 request for up to three street codes,
 * including how each code's borough is found. It also checks that a request keeps nothing of the
 * previous one, that the engine has no Work Area 2, and which column settings it reports. A street
 * after the first is sent only when its has-borough setting is marked set, whatever the set flag
 * of its column.
 */
#include "engines/FunctionD.h"

#include "tests/engines/EngineHarness.h"
#include "tests/engines/RequestDiff.h"

#include <gtest/gtest.h>

namespace qeltraq {
namespace {

using test::Request;
using test::SameRequest;

// Columns of the test row: street 1, its borough, street 2, its borough, street 3, its borough.
const Row TestRow{"112345", "BX", "2234567", "", "98765432109876", "Q"};

// Street 1 is on, with its code carrying its borough. Streets 2 and 3 have values, but their
// has-borough settings are unset, and that keeps them out of the request.
Configuration BaseConfig(const char* functionId) {
    Configuration config;
    config.FunctionId = {functionId, 1};
    config.DStreet1Column = {0, 1};
    config.DStreet1CodeHasBorough = {1, 1};
    config.DStreet1BoroughColumn = {1, 1};
    // Streets 2 and 3 are configured but their check boxes are off.
    config.DStreet2Column = {2, 0};
    config.DStreet2CodeHasBorough = {0, 0};
    config.DStreet2BoroughColumn = {3, 0};
    config.DStreet3Column = {4, 0};
    config.DStreet3CodeHasBorough = {0, 0};
    config.DStreet3BoroughColumn = {5, 0};
    return config;
}

struct RequestCase {
    const char* Name;
    void (*Adjust)(Configuration&);
    std::string Expected;
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.Name;
}

// Street codes go to 57, 100 and 143, with boroughs at 56, 99 and 142. FD sends D, FDG sends DG,
// and the other identifiers shown send DN.
const RequestCase RequestCases[] = {
    {"FirstStreetCarriesItsBorough", [](Configuration&) {},
     Request({{0, "D "}, {212, "P"}, {56, "1"}, {57, "12345"}})},
    {"ExternalBoroughThroughAlternateCodes",
     [](Configuration& c) {
         // With the code no longer carrying its borough, BX from column 1 matches alternate code
         // 2, and 112345 is sent whole.
         c.DStreet1CodeHasBorough.Value = 0;
         c.AlternateBoroughCodes = 1;
         c.AlternateBoroughCode2 = "BX";
     },
     Request({{0, "D "}, {212, "P"}, {56, "2"}, {57, "112345"}})},
    {"AlternateCodesAreComparedWithTheWholeValue",
     [](Configuration& c) {
         c.AlternateBoroughCodes = 1;
         // Alternate code 1 would match only the first character and is not taken; alternate code
         // 3 matches the whole value.
         c.AlternateBoroughCode1 = "1";
         c.AlternateBoroughCode3 = "112345";
     },
     Request({{0, "D "}, {212, "P"}, {56, "3"}, {57, "12345"}})},
    {"SecondStreetByItsSetFlag",
     [](Configuration& c) {
         c.FunctionId.Value = "FDG";
         c.DStreet2Column.IsSet = 1;
         c.DStreet2CodeHasBorough.IsSet = 1;
         c.DStreet2BoroughColumn.IsSet = 1;
     },
     // An empty borough column gives a blank borough code.
     Request({{0, "DG"}, {212, "P"}, {56, "1"}, {57, "12345"}, {99, " "}, {100, "2234567"}})},
    {"ThirdStreetWithoutTheSecond",
     [](Configuration& c) {
         c.FunctionId.Value = "FDN";
         // Only street 3's has-borough setting is marked set. That alone sends street 3, with
         // borough Q from column 5 and the code taken whole.
         c.DStreet3CodeHasBorough = {0, 1};
     },
     // The code is cut to the field's ten characters.
     Request({{0, "DN"}, {212, "P"}, {56, "1"}, {57, "12345"}, {142, "Q"}, {143, "9876543210"}})},
    {"SecondFlagOnValueAloneIsNotEnough",
     [](Configuration& c) {
         // A has-borough value of 1 plus a set column is not enough while the has-borough setting
         // itself is unset.
         c.DStreet2CodeHasBorough = {1, 0};
         c.DStreet2Column.IsSet = 1;
     },
     Request({{0, "D "}, {212, "P"}, {56, "1"}, {57, "12345"}})},
    {"ThirdStreetCarryingItsBorough",
     [](Configuration& c) {
         // The first character 9 becomes the borough, and the next ten characters become the code.
         c.DStreet3CodeHasBorough = {1, 1};
     },
     Request({{0, "D "}, {212, "P"}, {56, "1"}, {57, "12345"}, {142, "9"}, {143, "8765432109"}})},
    {"NonzeroValuesOtherThanOne",
     [](Configuration& c) {
         // A value of 2 counts as on, like 1, for has-borough, compact names and cross street
         // names.
         c.DStreet1CodeHasBorough.Value = 2;
         c.DStreet3CodeHasBorough = {2, 1};
         c.CompactStreetNames = {2, 1};
         c.CrossStreetNames = {2, 1};
     },
     Request({{0, "D "},
              {212, "P"},
              {321, "C"},
              {322, "E"},
              {56, "1"},
              {57, "12345"},
              {142, "9"},
              {143, "8765432109"}})},
    {"AnyOtherIdentifierIsDN", [](Configuration& c) { c.FunctionId.Value = "FD "; },
     Request({{0, "DN"}, {212, "P"}, {56, "1"}, {57, "12345"}})},
    {"GeneralOptions",
     [](Configuration& c) {
         c.CompactStreetNames = {1, 1};
         c.CrossStreetNames = {1, 1};
         c.BrowseFlag = {"F", 1};
     },
     Request({{0, "D "}, {212, "P"}, {321, "C"}, {322, "E"}, {326, "F"}, {56, "1"}, {57, "12345"}})},
    {"BrowseFlagNotSet",
     [](Configuration& c) {
         // An unset browse flag writes nothing at 326, even when it holds a value.
         c.BrowseFlag = {"R", 0};
     },
     Request({{0, "D "}, {212, "P"}, {56, "1"}, {57, "12345"}})},
};

class FunctionDRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(FunctionDRequest, FillsWorkArea1) {
    Configuration config = BaseConfig("FD");
    GetParam().Adjust(config);
    FunctionD engine(config);
    engine.FillWorkArea1(TestRow);
    EXPECT_TRUE(SameRequest(GetParam().Expected, {engine.WorkArea1(), 1200}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FunctionDRequest, ::testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The settings change after the engine is built, and the test expects the second fill to follow
// them. Street 1's code 1 then gives borough 1 at 56 and no code, and nothing may remain at 57, 99
// or 100.
TEST(FunctionD, EveryRequestStartsBlank) {
    Configuration config = BaseConfig("FD");
    config.DStreet2CodeHasBorough = {1, 1};
    FunctionD engine(config);
    engine.FillWorkArea1(TestRow);
    // The next row has no second street: nothing of the first row may stay.
    config.DStreet2CodeHasBorough.IsSet = 0;
    engine.FillWorkArea1({"1", "", "", "", "", ""});
    EXPECT_TRUE(SameRequest(Request({{0, "D "}, {212, "P"}, {56, "1"}}), {engine.WorkArea1(), 1200}));
}

// D appends no output fields, does not pass Work Area 2, and returns no buffer for it.
TEST(FunctionD, HasNoWorkArea2) {
    const Configuration config = BaseConfig("FDG");
    FunctionD engine(config);
    OutputFieldList fields;
    engine.AppendWorkArea2Fields(fields);
    EXPECT_TRUE(fields.empty());
    EXPECT_FALSE(engine.PassWorkArea2());
    EXPECT_EQ(engine.WorkArea2(), nullptr);
}

// Street 1's borough column is listed only when its code does not carry the borough. Street 3's
// columns appear once its has-borough setting is set, while street 2's stay out as long as that
// setting is unset.
TEST(FunctionD, ColumnSettingsFollowTheCheckBoxes) {
    Configuration config = BaseConfig("FD");
    FunctionD engine(config);
    const auto names = [&engine] {
        std::vector<std::string> result;
        for (const ColumnSetting& setting : engine.ColumnSettings()) {
            result.push_back(setting.Name + "=" + std::to_string(setting.Value));
        }
        return result;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"DStreet1Column=0"}));

    config.DStreet1CodeHasBorough.Value = 0;
    config.DStreet3CodeHasBorough = {0, 1};
    EXPECT_EQ(names(), (std::vector<std::string>{"DStreet1Column=0", "DStreet1BoroughColumn=1",
                                                 "DStreet3Column=4", "DStreet3BoroughColumn=5"}));
}

} // namespace
} // namespace qeltraq
