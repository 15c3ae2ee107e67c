/*
 * Checks the FunctionAP engine's Work Area 1 request for a sample address row under each house
 * number, street and borough kind. It also checks the engine's Work Area 2 field catalogue in both
 * layouts and that a job with it writes no list table. Finally, it checks that MakeFunction
 * returns the expected class and Work Area 2 size for each property function identifier.
 */
#include "engines/FunctionAP.h"

#include "engines/EngineFactory.h"
#include "engines/Function1A.h"
#include "engines/Function1B.h"

#include "tests/engines/EngineHarness.h"
#include "tests/engines/RequestDiff.h"

#include <gtest/gtest.h>

#include <functional>

namespace qeltraq::test {
namespace {

// The cases choose among these columns by changing the configured column numbers; column 5 is left
// empty for the blank-borough case.
const qeltraq::Row RequestRow = {
    "120",         // 0 house number
    "MAIN STREET", // 1 street name
    "MN",          // 2 borough
    "11234",       // 3 zip code
    "QX2345",      // 4 street code with borough
    "",            // 5 empty
};

// House number kind 1204, street name kind 1210 and borough kind 1216, reading columns 0, 1 and 2.
Configuration AddressConfig() {
    Configuration c;
    c.FunctionId = {"FAP", 1};
    c.ApHouseNumberKind = {1204, 1};
    c.ApHouseNumberColumn = {0, 1};
    c.ApStreetKind = {1210, 1};
    c.ApStreetColumn = {1, 1};
    c.ApBoroughKind = {1216, 1};
    c.ApBoroughColumn = {2, 1};
    return c;
}

struct RequestCase {
    const char* Name;
    std::function<void(Configuration&)> Setup;
    std::vector<std::pair<std::size_t, std::string>> Expected;
};

class FunctionAPRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(FunctionAPRequestTest, WritesTheRequestByteForByte) {
    Configuration config = AddressConfig();
    GetParam().Setup(config);
    FunctionAP engine(config);

    engine.FillWorkArea1(RequestRow);

    EXPECT_TRUE(SameRequest(Request(GetParam().Expected), {engine.WorkArea1(), 1200}));
}

// House numbers go to 2 under 1204 or to 18 under 1205, and 1206 writes none. Street names go to
// 67, and street codes go to 57 with their borough at 56. Borough kind 1216 fills 56, MN yielding
// M, while zip kind 1217 fills 213 and leaves 56 blank.
const RequestCase RequestCases[] = {
    {"AddressNumberStreetNameBorough",
     [](Configuration&) {},
     {{0, "AP"}, {2, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"HouseNumberSort",
     [](Configuration& c) { c.ApHouseNumberKind.Value = 1205; },
     {{0, "AP"}, {18, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"FreeformWritesNoHouseNumber",
     [](Configuration& c) { c.ApHouseNumberKind.Value = 1206; },
     {{0, "AP"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"StreetCodeWithBoroughUnmatchedAlternates",
     [](Configuration& c) {
         c.ApStreetKind.Value = 1211;
         c.ApStreetColumn.Value = 4;
         c.ApStreetCodeHasBorough.Value = 1;
         c.AlternateBoroughCodes = 1;
         // QX is not the whole code QX2345, so the borough is the code's first character, Q.
         c.AlternateBoroughCode1 = "QX";
     },
     {{0, "AP"}, {2, "120"}, {56, "Q"}, {57, "X2345"}, {212, "P"}}},
    {"StreetCodeWithBoroughMatchedWhole",
     [](Configuration& c) {
         c.ApStreetKind.Value = 1211;
         c.ApStreetColumn.Value = 4;
         c.ApStreetCodeHasBorough.Value = 1;
         c.AlternateBoroughCodes = 1;
         // Here the whole code matches alternate code 5, so 5 replaces Q, while the code still
         // loses its first character.
         c.AlternateBoroughCode5 = "QX2345";
     },
     {{0, "AP"}, {2, "120"}, {56, "5"}, {57, "X2345"}, {212, "P"}}},
    {"ZipCode",
     [](Configuration& c) {
         c.ApBoroughKind.Value = 1217;
         c.ApBoroughColumn.Value = 3;
     },
     {{0, "AP"}, {2, "120"}, {67, "MAIN STREET"}, {212, "P"}, {213, "11234"}}},
    {"EmptyBoroughIsBlank",
     [](Configuration& c) { c.ApBoroughColumn.Value = 5; },
     {{0, "AP"}, {2, "120"}, {67, "MAIN STREET"}, {212, "P"}}},
    // The codes of function 1A's page are none of AP's: no house number, a street code, a borough code.
    {"CodesOfAnotherFunctionTakeTheOtherBranch",
     [](Configuration& c) {
         // With kinds outside AP's set, no house number is sent and the street is handled as a
         // code cut to ten characters, MAIN STREE. The borough column still fills 56.
         c.ApHouseNumberKind.Value = 1081;
         c.ApStreetKind.Value = 1088;
         c.ApBoroughKind.Value = 1201;
     },
     {{0, "AP"}, {56, "M"}, {57, "MAIN STREE"}, {212, "P"}}},
    {"OptionsAndModeSwitch",
     [](Configuration& c) {
         // Compact names give C at 321, browse B at 326 and the mode switch X at 329. Cross street
         // names set here give no E at 322.
         c.CompactStreetNames.Value = 1;
         c.BrowseFlag = {"B", 1};
         c.ApModeSwitch.Value = 1;
         // Settings of other functions that AP does not send.
         c.MorvDataRequest.Value = 1;
         c.F1aInputUnit.Value = 1;
         c.CrossStreetNames.Value = 1;
     },
     {{0, "AP"}, {2, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}, {321, "C"}, {326, "B"}, {329, "X"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FunctionAPRequestTest, ::testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Index 15 is the AP ID at 229 in both layouts. The address-range count moves from 246 to 360 with
// the mode switch, and the extended layout ends one field later.
TEST(FunctionAPCatalogue, EndsWithTheFirstAddressRangeOfTheLayoutInForce) {
    struct Case {
        std::int32_t ModeSwitch;
        std::size_t Count;
        OutputField First;
        OutputField Last;
    };
    const Case cases[] = {
        {1, 25, {"WA2_NumberOfAddrRanges", 2, 360, 4}, {"WA2_AddrRange1StName", 2, 414, 32}},
        {0, 24, {"WA2_NumberOfAddrRanges", 2, 246, 4}, {"WA2_AddrRange1AddressType", 2, 298, 1}},
    };
    for (const Case& c : cases) {
        Configuration config = AddressConfig();
        config.ApModeSwitch.Value = c.ModeSwitch;
        OutputFieldList fields;
        FunctionAP(config).AppendWorkArea2Fields(fields);

        ASSERT_EQ(fields.size(), c.Count);
        EXPECT_EQ(*fields[15], OutputField("WA2_AP_ID", 2, 229, 9));
        EXPECT_EQ(*fields[16], c.First);
        EXPECT_EQ(*fields.back(), c.Last);
        for (const OutputFieldPtr& field : fields) {
            // 17750 is FAP's Work Area 2 size, as the selection test below confirms.
            EXPECT_LE(field->Offset + field->Length, 17750) << field->Name;
        }
    }
}

// Even with the complete-list option on and a reply claiming three ranges at 246, AP makes one
// call, creates no list table and raises no alert.
TEST(FunctionAPJob, WritesNoListEvenWhenTheListOptionIsOn) {
    EngineJob job;
    job.CreateInput({"House", "Street", "Borough"}, {{"120", "MAIN STREET", "1"}});
    job.config = AddressConfig();
    job.config.InputTableName = {job.InputTable, 1};
    job.config.OutputCompleteList = {1, 1};
    job.config.ExtendedListTable = {job.ListTable, 1};
    Replies().Replies = {{"00", " ", "  ", " ", {{246, "0003"}}}};
    FunctionAP engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    EXPECT_EQ(Replies().Calls, 1);
    EXPECT_FALSE(job.TableExists(job.ListTable));
    EXPECT_TRUE(job.monitor.Alerts.empty());
}

// F1A, FBL and FBN all give Function1A with a 17750-byte Work Area 2. F1B gives Function1B with
// 4300 bytes, FAP gives FunctionAP with 17750, and every engine here passes Work Area 2.
TEST(PropertyEngineSelection, EachIdentifierGetsItsEngineAndWorkArea2) {
    struct Case {
        const char* FunctionId;
        std::function<bool(Function*)> IsRightClass;
        std::size_t WorkArea2Size;
    };
    const Case cases[] = {
        {"F1A", [](Function* f) { return dynamic_cast<Function1A*>(f) != nullptr; }, 17750},
        {"FBL", [](Function* f) { return dynamic_cast<Function1A*>(f) != nullptr; }, 17750},
        {"FBN", [](Function* f) { return dynamic_cast<Function1A*>(f) != nullptr; }, 17750},
        {"F1B", [](Function* f) { return dynamic_cast<Function1B*>(f) != nullptr; }, 4300},
        {"FAP", [](Function* f) { return dynamic_cast<FunctionAP*>(f) != nullptr; }, 17750},
    };
    for (const Case& c : cases) {
        Configuration config;
        config.FunctionId = {c.FunctionId, 1};
        const std::unique_ptr<Function> made = MakeFunction(config);
        Function* engine = made.get();
        ASSERT_NE(engine, nullptr) << c.FunctionId;
        EXPECT_TRUE(c.IsRightClass(engine)) << c.FunctionId;
        EXPECT_EQ(engine->WorkArea2Size(), c.WorkArea2Size) << c.FunctionId;
        EXPECT_TRUE(engine->PassWorkArea2()) << c.FunctionId;
    }
}

} // namespace
} // namespace qeltraq::test
