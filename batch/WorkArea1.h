#pragma once
// The 1200-byte request and reply record shared with the geocoding engine. Every field is fixed-width
// single-byte text, left-aligned, blank-padded and never terminated. The engine library keeps its own copy
// of this layout, as a library built apart does; a test checks that both agree byte for byte.

#include <cstddef>

namespace qeltraq::wa1 {

struct Field {
    std::size_t Offset;
    std::size_t Length;
};

inline constexpr std::size_t Size = 1200;

// Request fields, written by the function engines.
inline constexpr Field IN_FunctionCode{0, 2};
inline constexpr Field IN_HouseNumberDisplay{2, 16};
inline constexpr Field IN_HouseNumberSort{18, 11};
inline constexpr Field IN_STREET1_BoroughCode{56, 1};
inline constexpr Field IN_STREET1_StreetCode{57, 10};
inline constexpr Field IN_STREET1_StreetName{67, 32};
inline constexpr Field IN_STREET2_BoroughCode{99, 1};
inline constexpr Field IN_STREET2_StreetCode{100, 10};
inline constexpr Field IN_STREET2_StreetName{110, 32};
inline constexpr Field IN_STREET3_BoroughCode{142, 1};
inline constexpr Field IN_STREET3_StreetCode{143, 10};
inline constexpr Field IN_STREET3_StreetName{153, 32};
inline constexpr Field IN_BBL{185, 10};
inline constexpr Field IN_BBL_BoroughCode{185, 1};
inline constexpr Field IN_BBL_TaxBlock{186, 5};
inline constexpr Field IN_BBL_TaxLot{191, 4};
inline constexpr Field IN_BIN{196, 7};
inline constexpr Field IN_CompassDirection{203, 1};
inline constexpr Field IN_CompassDirection2{204, 1};
inline constexpr Field IN_NodeId{205, 7};
inline constexpr Field IN_FixedIndicator{212, 1};
inline constexpr Field IN_ZipCode{213, 5};
inline constexpr Field IN_Unit{218, 14};
inline constexpr Field IN_BinListFlag{314, 1};
inline constexpr Field IN_StreetNameLength{319, 2};
inline constexpr Field IN_CompactNameFlag{321, 1};
inline constexpr Field IN_CrossStreetNamesFlag{322, 1};
inline constexpr Field IN_RoadBedFlag{323, 1};
inline constexpr Field IN_AuxSegmentsFlag{325, 1};
inline constexpr Field IN_BrowseFlag{326, 1};
inline constexpr Field IN_RealStreetsOnlyFlag{327, 1};
inline constexpr Field IN_MorvRequestFlag{328, 1};
inline constexpr Field IN_ModeSwitch{329, 1};

// The three street blocks of the request and of the reply are 43 bytes apart.
inline constexpr std::size_t StreetBlockStride = 43;

// Reply fields, written by the geocoding engine.
inline constexpr Field BoroNameOfFirstStreet{360, 9};
inline constexpr Field HouseNumberDisplay{369, 16};
inline constexpr Field HouseNumberSort{385, 11};
// Street u (1..3) of the reply: add StreetBlockStride * (u - 1) to the offsets.
inline constexpr Field STREET1_BoroughCode{396, 1};
inline constexpr Field STREET1_StreetCode{397, 10};
inline constexpr Field STREET1_StreetName{407, 32};
inline constexpr Field BBL{525, 10};
inline constexpr Field LowHouseNumberDisplay{536, 16};
inline constexpr Field LowHouseNumberSort{552, 11};
inline constexpr Field BIN{563, 7};
inline constexpr Field ReasonCode_2{573, 1};
inline constexpr Field ReasonCodeQualifier_2{574, 1};
inline constexpr Field WarningCode_2{575, 2};
inline constexpr Field GRC_2{577, 2};
inline constexpr Field Message_2{579, 80};
inline constexpr Field NODE{659, 7};
inline constexpr Field UNIT_SORT{666, 14};
inline constexpr Field UNIT_DISPLAY{680, 14};
inline constexpr Field NapIdNumber{705, 6};
inline constexpr Field ReasonCode{712, 1};
inline constexpr Field ReasonCodeQualifier{713, 1};
inline constexpr Field WarningCode{714, 2};
inline constexpr Field GRC{716, 2};
inline constexpr Field Message{718, 80};
inline constexpr Field NumberOfStreetNames{798, 2};
// Slot u (1..10) of the street-code and street-name lists: add 8 * (u - 1) and 32 * (u - 1).
inline constexpr Field B7SC1{800, 8};
inline constexpr Field StreetName1{880, 32};
inline constexpr std::size_t B7SCStride = 8;
inline constexpr std::size_t StreetNameStride = 32;
inline constexpr std::size_t StreetListSlots = 10;

constexpr Field StreetIn(Field first, unsigned u) {
    return {first.Offset + StreetBlockStride * (u - 1), first.Length};
}

} // namespace qeltraq::wa1
