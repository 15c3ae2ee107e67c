// The engine library keeps its own copy of the Work Area 1 layout and of the function codes with their
// Work Area 2 sizes, as a library built apart from the program would. Both sides must agree byte for byte:
// a field moved on one side only would make the engine read and answer in the wrong places.

#include "batch/FunctionFacts.h"
#include "batch/WorkArea1.h"
#include "qelgeo/FunctionCodes.h"
#include "qelgeo/WorkArea1.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace {

struct FieldPair {
    std::string_view Name;
    qeltraq::wa1::Field Program;
    qelgeo::wa1::Field Engine;
};

#define FIELD(name)                                                                                          \
    FieldPair {                                                                                              \
#name, qeltraq::wa1::name, qelgeo::wa1::name                                                         \
    }

// clang-format off
constexpr FieldPair Fields[] = {
    FIELD(IN_FunctionCode), FIELD(IN_HouseNumberDisplay), FIELD(IN_HouseNumberSort),
    FIELD(IN_STREET1_BoroughCode), FIELD(IN_STREET1_StreetCode), FIELD(IN_STREET1_StreetName),
    FIELD(IN_STREET2_BoroughCode), FIELD(IN_STREET2_StreetCode), FIELD(IN_STREET2_StreetName),
    FIELD(IN_STREET3_BoroughCode), FIELD(IN_STREET3_StreetCode), FIELD(IN_STREET3_StreetName),
    FIELD(IN_BBL), FIELD(IN_BBL_BoroughCode), FIELD(IN_BBL_TaxBlock), FIELD(IN_BBL_TaxLot), FIELD(IN_BIN),
    FIELD(IN_CompassDirection), FIELD(IN_CompassDirection2), FIELD(IN_NodeId), FIELD(IN_FixedIndicator),
    FIELD(IN_ZipCode), FIELD(IN_Unit), FIELD(IN_BinListFlag), FIELD(IN_StreetNameLength),
    FIELD(IN_CompactNameFlag), FIELD(IN_CrossStreetNamesFlag), FIELD(IN_RoadBedFlag), FIELD(IN_AuxSegmentsFlag),
    FIELD(IN_BrowseFlag), FIELD(IN_RealStreetsOnlyFlag), FIELD(IN_MorvRequestFlag), FIELD(IN_ModeSwitch),
    FIELD(BoroNameOfFirstStreet), FIELD(HouseNumberDisplay), FIELD(HouseNumberSort),
    FIELD(STREET1_BoroughCode), FIELD(STREET1_StreetCode), FIELD(STREET1_StreetName),
    FIELD(BBL), FIELD(LowHouseNumberDisplay), FIELD(LowHouseNumberSort), FIELD(BIN),
    FIELD(ReasonCode_2), FIELD(ReasonCodeQualifier_2), FIELD(WarningCode_2), FIELD(GRC_2), FIELD(Message_2),
    FIELD(NODE), FIELD(UNIT_SORT), FIELD(UNIT_DISPLAY), FIELD(NapIdNumber),
    FIELD(ReasonCode), FIELD(ReasonCodeQualifier), FIELD(WarningCode), FIELD(GRC), FIELD(Message),
    FIELD(NumberOfStreetNames), FIELD(B7SC1), FIELD(StreetName1),
};
// clang-format on

#undef FIELD

TEST(SharedLayout, EveryWorkArea1FieldHasTheSameOffsetAndLength) {
    for (const FieldPair& field : Fields) {
        EXPECT_EQ(field.Program.Offset, field.Engine.Offset) << field.Name;
        EXPECT_EQ(field.Program.Length, field.Engine.Length) << field.Name;
    }
    EXPECT_EQ(qeltraq::wa1::Size, qelgeo::wa1::Size);
    EXPECT_EQ(qeltraq::wa1::StreetBlockStride, qelgeo::wa1::StreetBlockStride);
    EXPECT_EQ(qeltraq::wa1::B7SCStride, qelgeo::wa1::B7SCStride);
    EXPECT_EQ(qeltraq::wa1::StreetNameStride, qelgeo::wa1::StreetNameStride);
    EXPECT_EQ(qeltraq::wa1::StreetListSlots, qelgeo::wa1::StreetListSlots);
}

// The program passes a Work Area 2 of the size in its table, or none; the engine must write exactly that
// much.
TEST(SharedLayout, BothSidesKnowTheSameCodesAndWorkArea2Sizes) {
    for (const qeltraq::FunctionFacts& facts : qeltraq::FunctionTable) {
        const std::size_t passed = facts.PassWorkArea2 ? facts.WorkArea2Size : 0;
        EXPECT_EQ(qelgeo::WorkArea2SizeOf(facts.FunctionCode), passed) << facts.FunctionId;
    }
    for (const qelgeo::FunctionCode& function : qelgeo::FunctionCodes) {
        EXPECT_NE(qeltraq::FindFunctionByCode(function.Code), nullptr) << "\"" << function.Code << "\"";
    }
    EXPECT_EQ(std::size(qelgeo::FunctionCodes), std::size(qeltraq::FunctionTable));
}

} // namespace
