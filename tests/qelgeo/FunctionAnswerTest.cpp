// Each function of the engine library, called through its exported entry, on valid and failing input.

#include "EngineRequest.h"

#include <gtest/gtest.h>

#include <functional>

namespace qelgeo_test {
namespace {

// One field the engine should answer. Work Area 1 values are compared after trailing blanks are
// stripped, while Work Area 2 values are compared byte for byte. A Work Area 2 Value must
// therefore carry its own blanks, as W2(157, "   ") does.
struct Expectation {
    bool WorkArea2; // false: a Work Area 1 field
    std::size_t Offset;
    std::size_t Length;
    std::string Value;
};

// A function code, the inputs Fill writes into a fresh request before the call, and the fields
// that must hold after it.
struct ValidCase {
    const char* Name;
    const char* Code;
    std::function<void(EngineRequest&)> Fill;
    std::vector<Expectation> Fields;
};

// Takes the offset and length from the field itself, so the whole field is read and stripped of
// trailing blanks before it is compared.
Expectation W1(wa1::Field f, std::string value) {
    return {false, f.Offset, f.Length, std::move(value)};
}
// The length is the expected text's own size, so only that many bytes at OFFSET are checked and
// the bytes after them are left unchecked.
Expectation W2(std::size_t offset, std::string value) {
    return {true, offset, value.size(), value};
}

// Named by their case, not dumped as bytes, in test names and failures.
void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.Name;
}

class ValidInput : public testing::TestWithParam<ValidCase> {};

// Every valid case must answer "00"; on failure the message field is printed to show what the
// engine objected to.
TEST_P(ValidInput, AnswersSuccessWithTheCityValues) {
    const ValidCase& c = GetParam();
    EngineRequest request(c.Code);
    c.Fill(request);
    request.Run();
    EXPECT_EQ(request.Grc(), "00") << request.Get(wa1::Message);
    // The engine writes into the same Work Area 1 it reads from, so this checks that the input
    // function code is still there after the call.
    EXPECT_EQ(request.Get(wa1::IN_FunctionCode), std::string(c.Code))
        << "the function code must survive the call";
    for (const Expectation& e : c.Fields) {
        const std::string actual =
            e.WorkArea2 ? request.Area2(e.Offset, e.Length) : Text(request.Get({e.Offset, e.Length}));
        EXPECT_EQ(actual, e.Value) << (e.WorkArea2 ? "Work Area 2 offset " : "Work Area 1 offset ")
                                   << e.Offset;
    }
}

// Street and Code take the street's position, from 1 to 3, as their first argument, and both also
// write that street's borough. Cases that read several streets fill them in order through chained
// calls.
const ValidCase ValidCases[] = {
    {"Function1",
     "1 ",
     [](EngineRequest& r) { r.Address("125", "1 STREET", "1"); },
     {W1(wa1::STREET1_StreetCode, "1001001010"), W1(wa1::STREET1_StreetName, "1 STREET"),
      W1(wa1::BoroNameOfFirstStreet, "ORVANE"), W1(wa1::HouseNumberSort, "00012500000"),
      W2(22, "00010100000"), W2(33, "00015900000"), W2(119, "L"), W2(149, "101"), W2(152, "10010"),
      W2(157, "   "), W2(292, "1001001")}},
    {"Function1EExtended",
     "1E",
     [](EngineRequest& r) { r.Address("126", "1 STREET", "1").Set(wa1::IN_ModeSwitch, "X"); },
     {W2(119, "R"), W2(157, "001"), W2(394, "0100101"), W2(401, "0100102"), W2(553, "ORVANE HARBOR WEST"),
      W2(1004, "00"), W2(1408, "11001001")}},
    {"Function1EByZipAndSortForm",
     "1E",
     [](EngineRequest& r) {
         // Gives the house number only in its sort form and a ZIP code with no borough. The answer
         // is expected to supply the borough code and the display form "13".
         r.Set(wa1::IN_HouseNumberSort, "00001300000").Set(wa1::IN_STREET1_StreetName, "O'DELL PLACE");
         r.Set(wa1::IN_ZipCode, "10010");
     },
     {W1(wa1::STREET1_BoroughCode, "1"), W1(wa1::STREET1_StreetName, "O'DELL PLACE"),
      W1(wa1::HouseNumberDisplay, "13")}},
    {"Function1N",
     "1N",
     [](EngineRequest& r) { r.Street(1, "  crescent   ROAD ", "5"); },
     {W1(wa1::STREET1_StreetCode, "3001001010"), W1(wa1::STREET1_StreetName, "CRESCENT ROAD"),
      W1(wa1::BoroNameOfFirstStreet, "CORRIDEN")}},
    {"Function1A",
     "1A",
     [](EngineRequest& r) { r.Address("125", "1 STREET", "1"); },
     {W1(wa1::BBL, "1001010003"), W1(wa1::BIN, "1000002"), W1(wa1::LowHouseNumberDisplay, "125"),
      W2(33, "1001010003"), W2(50, "0002"), W2(81, "1000002"), W2(246, "0002"), W2(250, "125"),
      W2(266, "129"), W2(282, "110010"), W2(290, "1000002"), W2(303, "131")}},
    {"FunctionBLInParts",
     "BL",
     [](EngineRequest& r) {
         // Gives the BBL in its three separate input parts; the NoSuchLot and InvalidBbl cases
         // below write the whole IN_BBL field instead.
         r.Set(wa1::IN_BBL_BoroughCode, "1").Set(wa1::IN_BBL_TaxBlock, "101").Set(wa1::IN_BBL_TaxLot, "1");
     },
     {W1(wa1::BBL, "1001010001"), W1(wa1::BIN, "1000001"), W1(wa1::STREET1_StreetName, "1 STREET")}},
    {"FunctionBN",
     "BN",
     [](EngineRequest& r) { r.Set(wa1::IN_BIN, "1000003"); },
     {W1(wa1::BBL, "1001010003"), W2(81, "1000003")}},
    {"FunctionAP",
     "AP",
     [](EngineRequest& r) { r.Address("125", "1 STREET", "1"); },
     {W1(wa1::BBL, "1001010003"), W2(229, "100000200")}},
    {"Function1B",
     "1B",
     [](EngineRequest& r) { r.Address("125", "1 STREET", "1"); },
     {W1(wa1::GRC_2, "00"), W2(119, "L"), W2(1004, "00"), W2(1533, "1001010003"), W2(1750, "00"),
      W2(1860, "0002"), W2(1864, "125"), W2(1914, "1 STREET")}},
    {"Function2",
     "2W",
     [](EngineRequest& r) { r.Street(1, "CEDAR AVENUE", "1").Street(2, "3 street", "1"); },
     {W1(wa1::NODE, "0100303"), W1(wa1::StreetIn(wa1::STREET1_StreetName, 2), "3 STREET"), W2(26, "3"),
      W2(63, "0100303"), W2(112, "10010")}},
    {"Function2ByNode",
     "2W",
     [](EngineRequest& r) { r.Set(wa1::IN_NodeId, "0100101"); },
     {W1(wa1::STREET1_StreetName, "1 STREET"), W2(26, "3")}},
    {"Function3WithAuxiliarySegments",
     "3 ",
     [](EngineRequest& r) {
         r.Street(1, "1 STREET", "1").Street(2, "ALDER AVENUE", "1").Street(3, "DOGWOOD AVENUE", "1");
         r.Set(wa1::IN_AuxSegmentsFlag, "Y");
     },
     {W2(103, "G"), W2(133, "1001001"), W2(153, "101"), W2(456, "0003"), W2(460, "1001001"),
      W2(474, "1001003")}},
    {"Function3C",
     "3C",
     [](EngineRequest& r) {
         r.Street(1, "1 STREET", "1").Street(2, "ALDER AVENUE", "1").Street(3, "BIRCH AVENUE", "1");
         // The same three streets with E in place of S answer "65" in the CompassAlongTheStreet
         // case below.
         r.Set(wa1::IN_CompassDirection, "S");
     },
     {W2(153, "102"), W2(169, "160")}},
    {"Function3S",
     "3S",
     [](EngineRequest& r) {
         // Streets 2 and 3 are given a blank borough, yet the call must still answer "00".
         r.Street(1, "1 STREET", "1").Street(2, "BIRCH AVENUE", "").Street(3, "DOGWOOD AVENUE", "");
     },
     {W2(3, "110010"), W2(21, "003"), W2(24 + 7, "0100102"), W2(24 + 55 + 1, "00800"),
      W2(24 + 110 + 7, "0100104")}},
    {"FunctionD",
     "D ",
     [](EngineRequest& r) { r.Code(1, "20010", "1").Code(3, "1005002", "2"); },
     {W1(wa1::STREET1_StreetName, "ALDER AVENUE"), W1(wa1::StreetIn(wa1::STREET1_StreetName, 3), "5 STREET"),
      W1(wa1::StreetIn(wa1::STREET1_StreetName, 2), "")}},
    {"FunctionDG",
     "DG",
     [](EngineRequest& r) { r.Code(1, "2001002", "1"); },
     {W1(wa1::STREET1_StreetName, "1 AVENUE"), W1(wa1::STREET1_StreetCode, "2001002")}},
    {"FunctionDN",
     "DN",
     [](EngineRequest& r) { r.Code(1, "2001002020", "1"); },
     {W1(wa1::STREET1_StreetName, "1 AVE"), W1(wa1::NumberOfStreetNames, "02")}},
};

// The generator names each test after its case, and gtest requires these names to be unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryFunction, ValidInput, testing::ValuesIn(ValidCases),
                         [](const testing::TestParamInfo<ValidCase>& info) { return info.param.Name; });

// An input the engine must reject: Grc is the exact two-character code expected, and Reason is the
// single character the reason byte must hold.
struct FailingCase {
    const char* Name;
    const char* Code;
    std::function<void(EngineRequest&)> Fill;
    const char* Grc;
    char Reason;
};

void PrintTo(const FailingCase& c, std::ostream* os) {
    *os << c.Name;
}

class FailingInput : public testing::TestWithParam<FailingCase> {};

// Beyond the two codes, the test checks only that the message is not blank, not what it says.
TEST_P(FailingInput, AnswersItsCodeAndAMessage) {
    const FailingCase& c = GetParam();
    EngineRequest request(c.Code);
    c.Fill(request);
    request.Run();
    EXPECT_EQ(request.Grc(), c.Grc);
    EXPECT_EQ(request.Reason(), c.Reason);
    EXPECT_NE(Text(request.Get(wa1::Message)), "");
}

// Several cases share an input and differ only by function. House 165 on 1 STREET in borough 1
// answers "75" for 1A and "76" for AP. With 1B, the Function1B test below shows the same address
// answering "01" with "75" as its second code. The lower-case code "1e" must answer "20".
const FailingCase FailingCases[] = {
    {"StreetNotFound", "1E", [](EngineRequest& r) { r.Address("125", "NOWHERE STREET", "1"); }, "11", 'S'},
    {"HouseNumberOutOfRange", "1E", [](EngineRequest& r) { r.Address("99", "1 STREET", "1"); }, "42", 'R'},
    {"InvalidHouseNumber", "1 ", [](EngineRequest& r) { r.Address("12X4", "1 STREET", "1"); }, "41", 'H'},
    {"HouseNumberMissing", "1A", [](EngineRequest& r) { r.Street(1, "1 STREET", "1"); }, "13", 'H'},
    {"LowerCaseBorough", "1E", [](EngineRequest& r) { r.Address("125", "1 STREET", "o"); }, "10", 'B'},
    {"BlankBorough", "1N", [](EngineRequest& r) { r.Street(1, "1 STREET", " "); }, "10", 'B'},
    {"UnknownZip", "AP",
     [](EngineRequest& r) { r.Address("125", "1 STREET", " ").Set(wa1::IN_ZipCode, "99999"); }, "10", 'Z'},
    {"StreetCodeWrongLength", "1E",
     [](EngineRequest& r) { r.Set(wa1::IN_HouseNumberDisplay, "125").Code(1, "1234", "1"); }, "21", 'C'},
    {"UnknownStreetCode", "DG", [](EngineRequest& r) { r.Code(1, "1001099", "1"); }, "12", 'C'},
    {"NameLengthOutOfBounds", "1E",
     [](EngineRequest& r) { r.Address("125", "1 STREET", "1").Set(wa1::IN_StreetNameLength, "99"); }, "21",
     'L'},
    {"AddressInRangeGapHasNoLot", "1A", [](EngineRequest& r) { r.Address("165", "1 STREET", "1"); }, "75",
     'P'},
    {"AddressInRangeGapHasNoPoint", "AP", [](EngineRequest& r) { r.Address("165", "1 STREET", "1"); }, "76",
     'P'},
    {"NoSuchLot", "BL", [](EngineRequest& r) { r.Set(wa1::IN_BBL, "1999999999"); }, "23", 'L'},
    {"InvalidBbl", "BL", [](EngineRequest& r) { r.Set(wa1::IN_BBL, "1ABCDE0001"); }, "21", 'T'},
    {"VacantLotBinHasNoBuilding", "BN", [](EngineRequest& r) { r.Set(wa1::IN_BIN, "1000000"); }, "24", 'N'},
    {"ShortBin", "BN", [](EngineRequest& r) { r.Set(wa1::IN_BIN, "12"); }, "21", 'N'},
    {"NoSuchNode", "2W", [](EngineRequest& r) { r.Set(wa1::IN_NodeId, "0199999"); }, "25", 'O'},
    {"StreetsDoNotIntersect", "2W",
     [](EngineRequest& r) { r.Street(1, "1 STREET", "1").Street(2, "2 STREET", "1"); }, "62", 'X'},
    {"InvalidCompass", "2W",
     [](EngineRequest& r) {
         // The lower-case n must fail with "21", while the Function2 test below gets "00" with an
         // upper-case N on these street names in borough 3.
         r.Street(1, "CEDAR AVENUE", "1").Street(2, "CRESCENT ROAD", "1").Set(wa1::IN_CompassDirection, "n");
     },
     "21", 'D'},
    {"CrossStreetNotOnStreet", "3 ",
     [](EngineRequest& r) {
         r.Street(1, "1 STREET", "1").Street(2, "2 STREET", "1").Street(3, "ALDER AVENUE", "1");
     },
     "63", 'X'},
    {"CrossStreetsAtOneNode", "3 ",
     [](EngineRequest& r) {
         r.Street(1, "1 STREET", "1").Street(2, "ALDER AVENUE", "1").Street(3, "O'DELL PLACE", "1");
     },
     "64", 'S'},
    {"CompassAlongTheStreet", "3C",
     [](EngineRequest& r) {
         r.Street(1, "1 STREET", "1")
             .Street(2, "ALDER AVENUE", "1")
             .Street(3, "BIRCH AVENUE", "1")
             .Set(wa1::IN_CompassDirection, "E");
     },
     "65", 'D'},
    {"StretchCrossStreetNotOnStreet", "3S",
     [](EngineRequest& r) { r.Street(1, "1 STREET", "1").Street(2, "2 STREET", ""); }, "63", 'X'},
    {"UnknownFunction", "1e", [](EngineRequest& r) { r.Address("125", "1 STREET", "1"); }, "20", 'F'},
};

INSTANTIATE_TEST_SUITE_P(EveryFailure, FailingInput, testing::ValuesIn(FailingCases),
                         [](const testing::TestParamInfo<FailingCase>& info) { return info.param.Name; });

// Each address runs with 1E in borough 2 and must pass with "01" rather than "00". The street name
// field is expected to hold the name the engine returns, for example "1 STREET" for the input "1
// st".
TEST(Warnings, AliasAbbreviationAndRangeGapPassWithCode01) {
    const struct {
        const char* House;
        const char* Street;
        char Reason;
        const char* ReturnedName;
    } cases[] = {{"125", "MARKET STREET", 'A', "MARKET STREET"},
                 {"125", "1 st", 'B', "1 STREET"},
                 {"165", "1 STREET", 'G', "1 STREET"}};
    for (const auto& c : cases) {
        EngineRequest request("1E");
        request.Address(c.House, c.Street, "2").Run();
        EXPECT_EQ(request.Grc(), "01") << c.Street;
        EXPECT_EQ(request.Reason(), c.Reason) << c.Street;
        EXPECT_EQ(Text(request.Get(wa1::STREET1_StreetName)), c.ReturnedName);
    }
}

// Grc and Grc2 are the two codes in Work Area 1. The same pair is expected again in Work Area 2 at
// offsets 1004 and 1750, matching the "00" pair the valid Function1B case checks there.
TEST(Function1B, AnswersTwoReturnCodes) {
    EngineRequest gap("1B");
    gap.Address("165", "1 STREET", "1").Run();
    EXPECT_EQ(gap.Grc(), "01");
    EXPECT_EQ(gap.Grc2(), "75");
    EXPECT_EQ(gap.Area2(1004, 2), "01");
    EXPECT_EQ(gap.Area2(1750, 2), "75");

    // A street that cannot be found is expected to give the same "11" in both codes.
    EngineRequest missing("1B");
    missing.Address("125", "NOWHERE STREET", "1").Run();
    EXPECT_EQ(missing.Grc(), "11");
    EXPECT_EQ(missing.Grc2(), "11");
}

// Without a compass direction the two streets answer "03". The 14 characters at offset 260 hold
// "0300303" followed by "0300703", and adding N selects the second of these as NODE with "00".
TEST(Function2, StreetsMeetingTwiceAnswer03WithAuxiliaryNodes) {
    EngineRequest request("2W");
    request.Street(1, "CEDAR AVENUE", "3").Street(2, "CRESCENT ROAD", "3").Run();
    EXPECT_EQ(request.Grc(), "03");
    EXPECT_EQ(request.Area2(258, 2), "02");
    EXPECT_EQ(request.Area2(260, 14), "03003030300703");
    // Node 1: street 1 (3 STREET) has one local group, street 2 (CEDAR AVENUE) two.
    EXPECT_EQ(request.Area2(400, 16), "31003001        ");
    EXPECT_EQ(request.Area2(432, 16), "3200300132003002");

    EngineRequest north("2W");
    north.Street(1, "CEDAR AVENUE", "3")
        .Street(2, "CRESCENT ROAD", "3")
        .Set(wa1::IN_CompassDirection, "N")
        .Run();
    EXPECT_EQ(north.Grc(), "00");
    EXPECT_EQ(north.Get(wa1::NODE), "0300703");
}

} // namespace
} // namespace qelgeo_test

namespace qelgeo_test {
namespace {

// Only a name not found, answered with "11", is expected to fill the similar-names fields: the
// count "04", StreetName1 and B7SC1.
TEST(SimilarNames, OfferedForANameNotFoundOnly) {
    EngineRequest misspelt("1E");
    misspelt.Address("125", "1 STRET", "1").Run();
    EXPECT_EQ(misspelt.Grc(), "11");
    EXPECT_EQ(misspelt.Get(wa1::NumberOfStreetNames), "04");
    EXPECT_EQ(Text(misspelt.Get(wa1::StreetName1)), "1 STREET");
    EXPECT_EQ(misspelt.Get(wa1::B7SC1), "11001001");

    // A freeform address first tries its whole text as a name; that miss must not be reported later.
    EngineRequest freeform("1E");
    // The freeform text fails with "42" rather than "11", so the similar-names count must stay
    // blank even though the whole-text lookup missed.
    freeform.Street(1, "999 1 STREET", "1").Run();
    EXPECT_EQ(freeform.Grc(), "42");
    EXPECT_EQ(Text(freeform.Get(wa1::NumberOfStreetNames)), "");
}

} // namespace
} // namespace qelgeo_test
