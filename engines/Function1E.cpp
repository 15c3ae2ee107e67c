/*
 * Builds the requests and output fields of the address functions 1, 1E and 1N. One
 * address-settings value drives both the input columns the configuration lists and the address
 * written into Work Area 1 for each row. Work Area 2 output comes from three tables: group A for 1
 * and 1E, group B added for 1E only, and group C added when the mode switch is 1. Function 1N
 * passes no Work Area 2 fields. An entry with "%u" and a count of five spans five fields, so five
 * 6-byte cross street codes from byte 47 fill 30 bytes and end where the next count begins, at 77.
 */
#include "engines/Function1E.h"

#include "engines/WorkArea2Catalogue.h"

#include <string>

namespace qeltraq {

namespace {

// Group A: functions 1 and 1E. "%u" entries stand for five numbered fields.
constexpr WorkArea2Entry GroupA[] = {
    {"WA2_ContinuousParityIndicator", 21, 1},
    {"WA2_LowHouseNumberSort", 22, 11},
    {"WA2_HighHouseNumberSort", 33, 11},
    {"WA2_VrdOrBoePreferredLgc", 44, 2},
    {"WA2_NumberLowCrossStreets", 46, 1},
    {"WA2_LowCrossStreet%u_B5SC", 47, 6, 5},
    {"WA2_NumberHighCrossStreets", 77, 1},
    {"WA2_HighCrossStreet%u_B5SC", 78, 6, 5},
    {"WA2_OskaBoroughCode", 108, 1},
    {"WA2_OskaFaceCode", 109, 4},
    {"WA2_OskaSequenceNumber", 113, 5},
    {"WA2_SpecialAddressGeneratedRecordFlag", 118, 1},
    {"WA2_SideOfStreetIndicator", 119, 1},
    {"WA2_SegmentLengthInFeet", 120, 5},
    {"WA2_XCoordinate", 125, 7},
    {"WA2_YCoordinate", 132, 7},
    {"WA2_ZCoordinate", 139, 7},
    {"WA2_InterimAssistanceEligIndicator", 146, 1},
    {"WA2_QuellmoorVantryIslandAltBoroFlag", 147, 1},
    {"WA2_DotStLightContractorArea", 148, 1},
    {"WA2_CommunityDistrict", 149, 3},
    {"WA2_ZipCode", 152, 5},
    {"WA2_HealthCenterDistrict", 171, 2},
    {"WA2_HealthArea", 173, 4},
    {"WA2_SanitationDistrict", 177, 3},
    {"WA2_SanitationSchdSctnAndSubsctn", 180, 2},
    {"WA2_SanitationRegularPickup", 182, 5},
    {"WA2_SanitationRecyclePickup", 187, 3},
    {"WA2_PolicePatrolBoroughCommand", 190, 1},
    {"WA2_PolicePrecinct", 191, 3},
    {"WA2_FireDivision", 194, 2},
    {"WA2_FireBattalion", 196, 2},
    {"WA2_FireCompanyType", 198, 1},
    {"WA2_FireCompanyNumber", 199, 3},
    {"WA2_CommunitySchoolDistrict", 203, 2},
    {"WA2_DynamicBlock", 205, 3},
    {"WA2_PolicePatrolBoro", 208, 2},
    {"WA2_FeatureType", 210, 1},
    {"WA2_SegmentType", 211, 1},
    {"WA2_Alx", 212, 1},
    {"WA2_CoincidentSegCnt", 213, 1},
    {"WA2_1990CensusTract", 217, 6},
    {"WA2_2010CensusTract", 223, 6},
    {"WA2_2010CensusBlock", 229, 4},
    {"WA2_2010CensusBlockSuffix", 233, 1},
    {"WA2_2000CensusTract", 234, 6},
    {"WA2_2000CensusBlock", 240, 4},
    {"WA2_2000CensusBlockSuffix", 244, 1},
    {"WA2_NTA", 245, 4},
    {"WA2_KMOTSnowPriority", 249, 1},
    {"WA2_SanitationOrganicPickup", 250, 5},
    {"WA2_SanitationBulkPickup", 255, 5},
    {"WA2_HurricaneZone", 260, 2},
    {"WA2_CommercialWasteZone", 262, 4},
    {"WA2_SegmentId", 292, 7},
    {"WA2_CurveFlag", 299, 1},
};

// Group B: function 1E only, appended after group A although it lies inside it.
constexpr WorkArea2Entry GroupB[] = {
    {"WA2_ElectionDistrict", 157, 3},        {"WA2_AssemblyDistrict", 160, 2},
    {"WA2_SplitElectDistrictFlag", 162, 1},  {"WA2_CongressionalDistrict", 163, 2},
    {"WA2_StateSenatorialDistrict", 165, 2}, {"WA2_CivilCourtDistrict", 167, 2},
    {"WA2_CityCouncilDistrict", 169, 2},
};

// Group C: the extended layout of the mode switch.
constexpr WorkArea2Entry GroupC[] = {
    {"WA2_ValidLGC_1", 300, 2},
    {"WA2_ValidLGC_2", 302, 2},
    {"WA2_ValidLGC_3", 304, 2},
    {"WA2_ValidLGC_4", 306, 2},
    {"WA2_BoeLgcPointer", 308, 1},
    {"WA2_SegmentAzimuth", 309, 3},
    {"WA2_SegmentOrientation", 312, 1},
    {"WA2_LowXCoordinate", 313, 7},
    {"WA2_LowYCoordinate", 320, 7},
    {"WA2_HighXCoordinate", 334, 7},
    {"WA2_HighYCoordinate", 341, 7},
    {"WA2_FromNode", 394, 7},
    {"WA2_ToNode", 401, 7},
    {"WA2_VanityOskaBoroughCode", 408, 1},
    {"WA2_VanityOskaFaceCode", 409, 4},
    {"WA2_VanityOskaSequenceNumber", 413, 5},
    {"WA2_VanitySOS", 418, 1},
    {"WA2_SplitLowHNS", 419, 11},
    {"WA2_TrafficDirection", 430, 1},
    {"WA2_TurnRestrictions", 431, 10},
    {"WA2_RoadwayType", 444, 2},
    {"WA2_PhysicalID", 446, 7},
    {"WA2_GenericID", 453, 7},
    {"WA2_WopxID", 460, 7},
    {"WA2_YurbID", 467, 7},
    {"WA2_Bike_Lane_2", 474, 2},
    {"WA2_bike_traffic_dir", 476, 2},
    {"WA2_StreetStatus", 481, 1},
    {"WA2_StreetWidth", 482, 3},
    {"WA2_IrregularStreetWidth", 485, 1},
    {"WA2_FedClassification", 487, 2},
    {"WA2_RightofWayType", 489, 1},
    {"WA2_ValidLGC_5", 490, 2},
    {"WA2_ValidLGC_6", 492, 2},
    {"WA2_ValidLGC_7", 494, 2},
    {"WA2_ValidLGC_8", 496, 2},
    {"WA2_ValidLGC_9", 498, 2},
    {"WA2_LegacySegmentID", 500, 7},
    {"WA2_FromVRDPreferredLGC_%u", 507, 2, 5},
    {"WA2_ToVRDPreferredLGC_%u", 517, 2, 5},
    {"WA2_FromAdditionalLGC_%u", 527, 2, 5},
    {"WA2_ToAdditionalLGC_%u", 537, 2, 5},
    {"WA2_NoXStreetCalcFlag", 547, 1},
    {"WA2_IndividualSegmentLength", 548, 5},
    {"WA2_NTAname", 553, 75},
    {"WA2_USPScityname", 628, 25},
    {"WA2_Latitude", 653, 9},
    {"WA2_Longitude", 662, 11},
    {"WA2_Segment_FromNode", 673, 7},
    {"WA2_Segment_ToNode", 680, 7},
    {"WA2_Segment_FromXCoordinate", 687, 7},
    {"WA2_Segment_FromYCoordinate", 694, 7},
    {"WA2_Segment_ToXCoordinate", 708, 7},
    {"WA2_Segment_ToYCoordinate", 715, 7},
    {"WA2_BlockfaceID", 729, 10},
    {"WA2_NBR_Travel_Lanes", 739, 2},
    {"WA2_NBR_Park_Lanes", 741, 2},
    {"WA2_NBR_Total_Lanes", 743, 2},
    {"WA2_Street_Width_Max", 745, 3},
    {"WA2_Speed_Limit", 748, 2},
    {"WA2_PUMA_Code", 750, 5},
    {"WA2_Police_Sector", 755, 4},
    {"WA2_Police_Area", 759, 1},
    {"WA2_ReasonCode", 1000, 1},
    {"WA2_ReasonCodeQualifier", 1001, 1},
    {"WA2_GRC", 1004, 2},
    {"WA2_NumberLowCrossStreets2", 1006, 1},
    {"WA2_LowCrossStreet%u_B7SC", 1007, 8, 5},
    {"WA2_NumberHighCrossStreets2", 1047, 1},
    {"WA2_HighCrossStreet%u_B7SC", 1048, 8, 5},
    {"WA2_LowCrossStreetName%u", 1088, 32, 5},
    {"WA2_HighCrossStreetName%u", 1248, 32, 5},
    {"WA2_BoePreferredB7SC", 1408, 8},
    {"WA2_BoePreferredStreetName", 1416, 32},
    {"WA2_2020_CensusTract", 761, 6},
    {"WA2_2020_CensusBlock", 767, 4},
    {"WA2_2020_CensusBlockSuffix", 771, 1},
    {"WA2_2020_NTA", 772, 6},
    {"WA2_2020_CDTA", 778, 4},
    {"WA2_2020_PUMA", 782, 5},
};

// Gathers the setting names, the configured kinds and columns, and this class's kind codes for the
// house number, the street and the borough or zip code. ColumnSettings and FillWorkArea1 both take
// it from here, so the columns reported and the columns read for a request stay the same. The
// street code's own-borough flag travels with the street entries.
AddressSettings Address(const Configuration& c) {
    return {"F1HouseNumberColumn",
            c.F1HouseNumberKind,
            c.F1HouseNumberColumn,
            Function1E::HouseNumberDisplayKind,
            Function1E::HouseNumberSortKind,
            "F1StreetColumn",
            c.F1StreetKind,
            c.F1StreetColumn,
            Function1E::StreetNameKind,
            c.F1StreetCodeHasBorough,
            "F1BoroughColumn",
            c.F1BoroughKind,
            c.F1BoroughColumn,
            Function1E::ZipCodeKind};
}

} // namespace

// The Work Area 2 size always comes from the facts of function 1, whichever identifier runs. The
// function code is taken from the facts served for this identifier, with the 1N facts as the
// fallback. FunctionId() is usable here because the base is already built.
Function1E::Function1E(const Configuration& config)
    : AddressFunction(config, FactsOf("F1").WorkArea2Size),
      functionCode_(FactsServedBy(EngineKind::Function1E, FunctionId(), FactsOf("F1N")).FunctionCode) {
    // Only 1N turns Work Area 2 passing off; AppendWorkArea2Fields then offers nothing.
    SetPassWorkArea2(FunctionId() != "F1N");
}

// Fields go out in table order, not offset order: group C is always last, and within it the 2020
// census fields at 761 to 786 come after the entries that run up to 1416.
void Function1E::AppendWorkArea2Fields(OutputFieldList& fields) const {
    if (!PassWorkArea2()) {
        return;
    }
    AppendWorkArea2Entries(fields, GroupA, false);
    // A plain identifier compare: function 1 gets group A alone, and 1E adds the district fields
    // of group B.
    if (FunctionId() == "F1E") {
        AppendWorkArea2Entries(fields, GroupB, false);
    }
    // The same test as the mode switch character in FillWorkArea1, so the extended fields are
    // offered exactly when the request asks the engine for the extended layout.
    if (Config().F1ModeSwitch.Value == 1) {
        AppendWorkArea2Entries(fields, GroupC, false);
    }
}

std::vector<ColumnSetting> Function1E::ColumnSettings() const {
    std::vector<ColumnSetting> settings;
    // Only the address columns are listed; these functions have no other input columns.
    AppendAddressColumns(settings, Address(Config()));
    return settings;
}

void Function1E::FillWorkArea1(const Row& row) {
    const Configuration& c = Config();
    // Blanking first means every field this row does not set goes out blank.
    BlankWorkArea1();
    // The code fixed at construction: 1, 1E or 1N.
    Put(wa1::IN_FunctionCode, functionCode_);
    PutCommonOptions();
    // The length is sent only when the setting was given explicitly; otherwise its field stays
    // blank.
    if (c.StreetNameLength.IsSet == 1) {
        Put(wa1::IN_StreetNameLength, c.StreetNameLength.Value);
    }
    // This needs exactly 1, unlike function 2, which sends the same flag for any nonzero value.
    if (c.CrossStreetNames.Value == 1) {
        PutChar(wa1::IN_CrossStreetNamesFlag, 'E');
    }
    if (c.F1RoadBed.Value == 1) {
        PutChar(wa1::IN_RoadBedFlag, 'R');
    }
    if (c.F1ModeSwitch.Value == 1) {
        PutChar(wa1::IN_ModeSwitch, 'X');
    }
    // The address goes in last, after the options, through the same settings that ColumnSettings
    // reports.
    PutAddress(row, Address(c));
}

} // namespace qeltraq
