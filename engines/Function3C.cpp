/*
 * Supplies the data that sets function 3C apart and hands it to the shared Function3 engine, which
 * does the request, layout and list work. The constructor builds the Variant: the facts of "F3C",
 * the 3C mode switch, where the auxiliary segment count and first entry sit in each layout, and
 * the compass flag. AppendWorkArea2Fields passes both catalogues to AppendCatalogue, so whether
 * the extended fields are offered follows the same mode switch the Variant names. The list key
 * offsets in Function3.h, 133 for the segment identifier and 103 for the generated record flag,
 * are the same offsets this regular catalogue gives those fields.
 */
#include "engines/Function3C.h"

#include "batch/FunctionFacts.h"

namespace qeltraq {

namespace {

// Function 3C's catalogue: one set of side fields and two low/high house number pairs, in the order the
// output configuration page offers them. "WA2_1990Census Tract" keeps its blank, since it is an output
// column name.
constexpr WorkArea2Entry RegularCatalogue[] = {
    {"WA2_DuplicateKeyFlag", 21, 1},
    {"WA2_LocationalStatusOfSeg", 22, 1},
    {"WA2_CountyBoundryIndicator", 23, 1},
    {"WA2_PreferredLgc1", 24, 2},
    {"WA2_PreferredLgc2", 26, 2},
    {"WA2_PreferredLgc3", 28, 2},
    {"WA2_NumberLowCrossStreets", 30, 1},
    {"WA2_LowCrossStreet%u_B5SC", 31, 6, 5, 6},
    {"WA2_NumberHighCrossStreets", 61, 1},
    {"WA2_HighCrossStreet%u_B5SC", 62, 6, 5, 6},
    {"WA2_CrossStreetReversalFlag", 92, 1},
    {"WA2_OskaBoroughCode", 93, 1},
    {"WA2_OskaFaceCode", 94, 4},
    {"WA2_OskaSequenceNumber", 98, 5},
    {"WA2_GeneratedRecordFlag", 103, 1},
    {"WA2_SegmentLengthInFeet", 104, 5},
    {"WA2_SegmentAzimuth", 109, 3},
    {"WA2_SegmentOrientation", 112, 1},
    {"WA2_QuellmoorVantryIslandAltBoroFlag", 113, 1},
    {"WA2_FromNode", 114, 7},
    {"WA2_ToNode", 121, 7},
    {"WA2_KMOTSnowPriority", 128, 1},
    {"WA2_SegmentIdentifier", 133, 7},
    {"WA2_DOTStreetLightContractorArea", 140, 1},
    {"WA2_CurveFlag", 142, 1},
    {"WA2_FeatureType", 143, 1},
    {"WA2_SegmentType", 144, 1},
    {"WA2_CoincidentSegCnt", 145, 1},
    {"WA2_CommunityDistrict", 150, 3},
    {"WA2_LowHouseNumber", 153, 11},
    {"WA2_HighHouseNumber", 169, 11},
    {"WA2_LowHouseNumber2", 185, 11},
    {"WA2_HighHouseNumber2", 201, 11},
    {"WA2_InterimAssistanceEligIndicator", 217, 1},
    {"WA2_ZipCode", 218, 5},
    {"WA2_HealthArea", 223, 4},
    {"WA2_PolicePatrolBoroughCommand", 227, 1},
    {"WA2_PolicePrecinct", 228, 3},
    {"WA2_FireDivision", 231, 2},
    {"WA2_FireBattalion", 233, 2},
    {"WA2_FireCompanyType", 235, 1},
    {"WA2_FireCompanyNumber", 236, 3},
    {"WA2_CommunitySchoolDistrict", 239, 2},
    {"WA2_DynamicBlock", 241, 3},
    {"WA2_ElectionDistrict", 244, 3},
    {"WA2_AssemblyDistrict", 247, 2},
    {"WA2_PolicePatrolBoro", 249, 2},
    {"WA2_Boro", 252, 1},
    {"WA2_1990Census Tract", 253, 6},
    {"WA2_2010CensusTract", 259, 6},
    {"WA2_2010CensusBlock", 265, 4},
    {"WA2_2010CensusBlockSuffix", 269, 1},
    {"WA2_2000CensusTract", 270, 6},
    {"WA2_2000CensusBlock", 276, 4},
    {"WA2_2000CensusBlockSuffix", 280, 1},
    {"WA2_Nta", 288, 4},
};

// The fields of the extended layout, offered only when the mode switch asks for it.
constexpr WorkArea2Entry ExtendedCatalogue[] = {
    {"WA2_OnStreetValidLGC_%u", 300, 2, 4, 2},
    {"WA2_FromStreetValidLGC_%u", 308, 2, 4, 2},
    {"WA2_ToStreetValidLGC_%u", 316, 2, 4, 2},
    {"WA2_LeftHealthCenterDistrict", 324, 2},
    {"WA2_RightHealthCenterDistrict", 326, 2},
    {"WA2_TrafficDirection", 329, 1},
    {"WA2_RoadwayType", 330, 2},
    {"WA2_PhysicalID", 332, 7},
    {"WA2_GenericID", 339, 7},
    {"WA2_WopxID", 346, 7},
    {"WA2_YurbID", 353, 7},
    {"WA2_StreetStatus", 360, 1},
    {"WA2_StreetWidth", 361, 3},
    {"WA2_IrregularStreetWidth", 364, 1},
    {"WA2_FedClassification", 366, 2},
    {"WA2_RightofWayType", 368, 1},
    {"WA2_ValidLGC_5", 369, 2},
    {"WA2_ValidLGC_6", 371, 2},
    {"WA2_ValidLGC_7", 373, 2},
    {"WA2_ValidLGC_8", 375, 2},
    {"WA2_ValidLGC_9", 377, 2},
    {"WA2_LegacySegmentID", 379, 7},
    {"WA2_NTAname", 386, 7},
    {"WA2_FromXCoordinate", 461, 7},
    {"WA2_FromYCoordinate", 468, 7},
    {"WA2_ToXCoordinate", 475, 7},
    {"WA2_ToYCoordinate", 482, 7},
    {"WA2_FromLatitude", 489, 9},
    {"WA2_FromLongitude", 498, 11},
    {"WA2_ToLatitude", 509, 9},
    {"WA2_ToLongitude", 518, 11},
    {"WA2_BlockfaceId", 529, 10},
    {"WA2_NBR_Travel_Lanes", 539, 2},
    {"WA2_NBR_Park_Lanes", 541, 2},
    {"WA2_NBR_Total_Lanes", 543, 2},
    {"WA2_Bike_Lane_2", 545, 2},
    {"WA2_Street_Width_Max", 547, 3},
    {"WA2_bike_traffic_dir", 550, 2},
    {"WA2_Speed_Limit", 552, 2},
    {"WA2_PUMA_Code", 554, 5},
    {"WA2_Police_Sector", 559, 4},
    {"WA2_Census_Tract_2020", 564, 6},
    {"WA2_Census_Block_2020", 570, 4},
    {"WA2_Census_Block_Suffix_2020", 574, 1},
    {"WA2_NTA_2020", 575, 6},
    {"WA2_CDTA_2020", 581, 4},
    {"WA2_PUMA_2020", 585, 5},
};

} // namespace

// Variant fields in order: facts, mode switch, regular layout, extended layout, compass. In the
// regular layout the 4-character count is at 306 and the first 7-byte entry at 310 = 306 + 4. The
// extended layout keeps the same gap, 851 and 855. Both sit past the last field of their
// catalogue: Nta ends at 292, PUMA_2020 at 590. The final true makes FillWorkArea1 send the
// compass direction.
Function3C::Function3C(const Configuration& config)
    : Function3(config,
                Variant{&FactsOf("F3C"), &Configuration::F3cModeSwitch, {306, 310}, {851, 855}, true}) {}

// The arrays pass as spans. A five-value row repeats its name: the low cross street row stands for
// five 6-byte codes at 31, 37, 43, 49 and 55, ending at 61, where the high cross street count
// begins. Likewise, the on-street LGC row gives four 2-byte fields at 300 to 306, and the next row
// starts at 308.
void Function3C::AppendWorkArea2Fields(OutputFieldList& fields) const {
    AppendCatalogue(RegularCatalogue, ExtendedCatalogue, fields);
}

} // namespace qeltraq
