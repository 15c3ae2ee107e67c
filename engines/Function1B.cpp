/*
 * Serves the 1B request, whose reply holds a street segment part and a property part in one Work
 * Area 2. The address comes from the F1b settings through the shared PutAddress. The option flags
 * come from F1b fields that are separate from the 1A ones. AppendWorkArea2Fields exposes the whole
 * catalogue. The list methods always use the mode-switch layout and read it from the fixed
 * ListArea of the property part. They do this whatever list kind or mode switch is chosen, so
 * OpenLists and WriteAcceptedList stay matched. WriteAcceptedList writes through the sink that
 * OpenLists opened, and does nothing while the list settings are off.
 */
#include "engines/Function1B.h"

#include "engines/WorkArea2Catalogue.h"

#include <string>

namespace qeltraq {

namespace {

// The 1E half (offsets 0 to 1499) and the 1A half (from 1500) of the reply, both in their extended layout.
// The few names without a part prefix stay as they are: saved output configurations refer to them.
constexpr WorkArea2Entry Catalogue[] = {
    {"WA2_F1EX_ContinuousParityIndicator", 21, 1},
    {"WA2_F1EX_LowHouseNumberSort", 22, 11},
    {"WA2_F1EX_HighHouseNumberSort", 33, 11},
    {"WA2_F1EX_VrdOrBoePreferredLgc", 44, 2},
    {"WA2_F1EX_NumberLowCrossStreets", 46, 1},
    {"WA2_F1EX_LowCrossStreet%u_B5SC", 47, 6, 5},
    {"WA2_F1EX_NumberHighCrossStreets", 77, 1},
    {"WA2_F1EX_HighCrossStreet%u_B5SC", 78, 6, 5},
    {"WA2_F1EX_OskaBoroughCode", 108, 1},
    {"WA2_F1EX_OskaFaceCode", 109, 4},
    {"WA2_F1EX_OskaSequenceNumber", 113, 5},
    {"WA2_F1EX_SpecialAddressGeneratedRecordFlag", 118, 1},
    {"WA2_F1EX_SideOfStreetIndicator", 119, 1},
    {"WA2_F1EX_SegmentLengthInFeet", 120, 5},
    {"WA2_F1EX_XCoordinate", 125, 7},
    {"WA2_F1EX_YCoordinate", 132, 7},
    {"WA2_F1EX_ZCoordinate", 139, 7},
    {"WA2_F1EX_InterimAssistanceEligIndicator", 146, 1},
    {"WA2_F1EX_QuellmoorVantryIslandAltBoroFlag", 147, 1},
    {"WA2_F1EX_DotStLightContractorArea", 148, 1},
    {"WA2_F1EX_CommunityDistrict", 149, 3},
    {"WA2_F1EX_ZipCode", 152, 5},
    {"WA2_F1EX_HealthCenterDistrict", 171, 2},
    {"WA2_F1EX_HealthArea", 173, 4},
    {"WA2_F1EX_SanitationDistrict", 177, 3},
    {"WA2_F1EX_SanitationSchdSctnAndSubsctn", 180, 2},
    {"WA2_F1EX_SanitationRegularPickup", 182, 5},
    {"WA2_F1EX_SanitationRecyclePickup", 187, 3},
    {"WA2_F1EX_PolicePatrolBoroughCommand", 190, 1},
    {"WA2_F1EX_PolicePrecinct", 191, 3},
    {"WA2_F1EX_FireDivision", 194, 2},
    {"WA2_F1EX_FireBattalion", 196, 2},
    {"WA2_F1EX_FireCompanyType", 198, 1},
    {"WA2_F1EX_FireCompanyNumber", 199, 3},
    {"WA2_F1EX_CommunitySchoolDistrict", 203, 2},
    {"WA2_F1EX_DynamicBlock", 205, 3},
    {"WA2_F1EX_FeatureType", 210, 1},
    {"WA2_F1EX_SegmentType", 211, 1},
    {"WA2_F1EX_Alx", 212, 1},
    {"WA2_F1EX_CoincidentSegCnt", 213, 1},
    {"WA2_F1EX_1990CensusTract", 217, 6},
    {"WA2_F1EX_2010CensusTract", 223, 6},
    {"WA2_F1EX_2010CensusBlock", 229, 4},
    {"WA2_F1EX_2010CensusBlockSuffix", 233, 1},
    {"WA2_F1EX_2000CensusTract", 234, 6},
    {"WA2_F1EX_2000CensusBlock", 240, 4},
    {"WA2_F1EX_2000CensusBlockSuffix", 244, 1},
    {"WA2_F1EX_NTA", 245, 4},
    {"WA2_F1EX_KMOTSnowPriority", 249, 1},
    {"WA2_F1EX_SanitationOrganicPickup", 250, 5},
    {"WA2_F1EX_SanitationBulkPickup", 255, 5},
    {"WA2_F1EX_HurricaneZone", 260, 2},
    {"WA2_F1EX_SegmentId", 292, 7},
    {"WA2_F1EX_CurveFlag", 299, 1},
    {"WA2_F1EX_ElectionDistrict", 157, 3},
    {"WA2_F1EX_AssemblyDistrict", 160, 2},
    {"WA2_F1EX_SplitElectDistrictFlag", 162, 1},
    {"WA2_F1EX_CongressionalDistrict", 163, 2},
    {"WA2_F1EX_StateSenatorialDistrict", 165, 2},
    {"WA2_F1EX_CivilCourtDistrict", 167, 2},
    {"WA2_F1EX_CityCouncilDistrict", 169, 2},
    {"WA2_F1EX_ValidLGC_1", 300, 2},
    {"WA2_F1EX_ValidLGC_2", 302, 2},
    {"WA2_F1EX_ValidLGC_3", 304, 2},
    {"WA2_F1EX_ValidLGC_4", 306, 2},
    {"WA2_F1EX_BoeLgcPointer", 308, 1},
    {"WA2_F1EX_SegmentAzimuth", 309, 3},
    {"WA2_F1EX_SegmentOrientation", 312, 1},
    {"WA2_F1EX_LowXCoordinate", 313, 7},
    {"WA2_F1EX_LowYCoordinate", 320, 7},
    {"WA2_F1EX_HighXCoordinate", 334, 7},
    {"WA2_F1EX_HighYCoordinate", 341, 7},
    {"WA2_F1EX_FromNode", 394, 7},
    {"WA2_F1EX_ToNode", 401, 7},
    {"WA2_F1EX_VanityOskaBoroughCode", 408, 1},
    {"WA2_F1EX_VanityOskaFaceCode", 409, 4},
    {"WA2_F1EX_VanityOskaSequenceNumber", 413, 5},
    {"WA2_F1EX_VanitySOS", 418, 1},
    {"WA2_F1EX_SplitLowHNS", 419, 11},
    {"WA2_F1EX_TrafficDirection", 430, 1},
    {"WA2_F1EX_TurnRestrictions", 431, 10},
    {"WA2_F1EX_RoadwayType", 444, 2},
    {"WA2_F1EX_PhysicalID", 446, 7},
    {"WA2_F1EX_GenericID", 453, 7},
    {"WA2_F1EX_WopxID", 460, 7},
    {"WA2_F1EX_YurbID", 467, 7},
    {"WA2_F1EX_Bike_Lane_2", 474, 2},
    {"WA2_F1EX_Bike_traffic_dir", 476, 2},
    {"WA2_F1EX_StreetStatus", 481, 1},
    {"WA2_F1EX_StreetWidth", 482, 3},
    {"WA2_F1EX_IrregularStreetWidth", 485, 1},
    {"WA2_F1EX_FedClassification", 487, 2},
    {"WA2_F1EX_RightofWayType", 489, 1},
    {"WA2_F1EX_ValidLGC_5", 490, 2},
    {"WA2_F1EX_ValidLGC_6", 492, 2},
    {"WA2_F1EX_ValidLGC_7", 494, 2},
    {"WA2_F1EX_ValidLGC_8", 496, 2},
    {"WA2_F1EX_ValidLGC_9", 498, 2},
    {"WA2_F1EX_LegacySegmentID", 500, 7},
    {"WA2_F1EX_FromVRDPreferredLGC_%u", 507, 2, 5},
    {"WA2_F1EX_ToVRDPreferredLGC_%u", 517, 2, 5},
    {"WA2_F1EX_FromAdditionalLGC_%u", 527, 2, 5},
    {"WA2_F1EX_ToAdditionalLGC_%u", 537, 2, 5},
    {"WA2_F1EX_NoXStreetCalcFlag", 547, 1},
    {"WA2_F1EX_IndividualSegmentLength", 548, 5},
    {"WA2_F1EX_NTAname", 553, 75},
    {"WA2_F1EX_USPScityname", 628, 25},
    {"WA2_F1EX_Latitude", 653, 9},
    {"WA2_F1EX_Longitude", 662, 11},
    {"WA2_Segment_FromNode", 673, 7},
    {"WA2_Segment_ToNode", 680, 7},
    {"WA2_Segment_FromXCoordinate", 687, 7},
    {"WA2_Segment_FromYCoordinate", 694, 7},
    {"WA2_Segment_ToXCoordinate", 708, 7},
    {"WA2_Segment_ToYCoordinate", 715, 7},
    {"WA2_F1EX_BlockfaceID", 729, 10},
    {"WA2_F1EX_NBR_Travel_Lanes", 739, 2},
    {"WA2_F1EX_NBR_Park_Lanes", 741, 2},
    {"WA2_F1EX_NBR_Total_Lanes", 743, 2},
    {"WA2_Street_Width_Max", 745, 3},
    {"WA2_Speed_Limit", 748, 2},
    {"WA2_PUMA_Code", 750, 5},
    {"WA2_F1EX_ReasonCode", 1000, 1},
    {"WA2_ReasonCodeQualifier", 1001, 1},
    {"WA2_F1EX_GRC", 1004, 2},
    {"WA2_F1EX_NumberLowCrossStreets2", 1006, 1},
    {"WA2_F1EX_LowCrossStreet%u_B7SC", 1007, 8, 5},
    {"WA2_F1EX_NumberHighCrossStreets2", 1047, 1},
    {"WA2_F1EX_HighCrossStreet%u_B7SC", 1048, 8, 5},
    {"WA2_F1EX_LowCrossStreetName%u", 1088, 32, 5},
    {"WA2_F1EX_HighCrossStreetName%u", 1248, 32, 5},
    {"WA2_F1EX_BoePreferredB7SC", 1408, 8},
    {"WA2_F1EX_BoePreferredStreetName", 1416, 32},
    {"WA2_F1EX_2020_CensusTract", 761, 6},
    {"WA2_F1EX_2020_CensusBlock", 767, 4},
    {"WA2_F1EX_2020_CensusBlockSuffix", 771, 1},
    {"WA2_F1EX_2020_NTA", 772, 6},
    {"WA2_F1EX_2020_CDTA", 778, 4},
    {"WA2_F1EX_2020_PUMA", 782, 5},
    {"WA2_F1AX_ContinuousParityIndicator", 1521, 1},
    {"WA2_F1AX_LowHouseNumberSort", 1522, 11},
    {"WA2_F1AX_BBL", 1533, 10},
    {"WA2_F1AX_ZilkScc", 1544, 1},
    {"WA2_F1AX_ZilkLucc", 1546, 2},
    {"WA2_F1AX_CornerCode", 1548, 2},
    {"WA2_F1AX_NumberOfBuildings", 1550, 4},
    {"WA2_F1AX_NumberOfStreetFrontages", 1554, 2},
    {"WA2_F1AX_InteriorLotFlag", 1556, 1},
    {"WA2_F1AX_VacantLotFlag", 1557, 1},
    {"WA2_F1AX_IrregularLotFlag", 1558, 1},
    {"WA2_F1AX_QuellmoorVantryIslandFlag", 1559, 1},
    {"WA2_F1AX_AddressRangeOverflowFlag", 1560, 1},
    {"WA2_F1AX_StrollingKey", 1561, 18},
    {"WA2_F1AX_BinOfInputAddress", 1581, 7},
    {"WA2_F1AX_CondominumFlag", 1588, 1},
    {"WA2_F1AX_ZilkCondoIdNumber", 1590, 4},
    {"WA2_F1AX_CondoUnitIdNumber", 1594, 7},
    {"WA2_F1AX_CondoBillingBBL", 1601, 10},
    {"WA2_F1AX_CondoSelfCheckCode", 1612, 1},
    {"WA2_F1AX_CondoLowBBL", 1613, 10},
    {"WA2_F1AX_CondoHighBBL", 1624, 10},
    {"WA2_F1AX_CondoBaseBBL", 1635, 10},
    {"WA2_F1AX_CoOpNumber", 1650, 4},
    {"WA2_F1AX_SanbornBoroughCode", 1654, 1},
    {"WA2_F1AX_SanbornVolume", 1655, 3},
    {"WA2_F1AX_SanbornPage", 1658, 4},
    {"WA2_F1AX_BusinessArea", 1662, 5},
    {"WA2_F1AX_TaxMapNumber", 1667, 5},
    {"WA2_F1AX_Latitude", 1679, 9},
    {"WA2_F1AX_Longitude", 1688, 11},
    {"WA2_F1AX_XCoordinate", 1699, 7},
    {"WA2_F1AX_YCoordinate", 1706, 7},
    {"WA2_F1AX_BID_ID", 1713, 6},
    {"WA2_F1AX_MORVBinStatus", 1719, 1, 1, 0, true},
    {"WA2_F1AX_MORVNewBin", 1720, 7, 1, 0, true},
    {"WA2_F1AX_MORVNewBinStatus", 1727, 1, 1, 0, true},
    {"WA2_F1AX_MORVConflictFlag", 1728, 1, 1, 0, true},
    {"WA2_VRD_Zoning_Map", 1729, 3},
    {"WA2_F1AX_ReasonCode", 1746, 1},
    {"WA2_F1AX_ReasonCodeQualifier", 1747, 1},
    {"WA2_F1AX_GRC", 1750, 2},
    {"WA2_F1AX_NumberOfAddrRanges", 1860, 4},
    {"WA2_F1AX_AddrRange1LowHouseNumber", 1864, 16},
    {"WA2_F1AX_AddrRange1HighHouseNumber", 1880, 16},
    {"WA2_F1AX_AddrRange1B5SC", 1896, 6},
    {"WA2_F1AX_AddrRange1LGC", 1902, 2},
    {"WA2_F1AX_AddrRange1BIN", 1904, 7},
    {"WA2_F1AX_AddrRange1SideOfStreet", 1911, 1},
    {"WA2_F1AX_AddrRange1AddressType", 1912, 1},
    {"WA2_F1AX_MORV_AddrRange1AddressBinStatus", 1913, 1, 1, 0, true},
    {"WA2_F1AX_AddrRange1StName", 1914, 32},
};

// The 1A half holds its list from 1500 + 360 on, in 116-byte address range entries.
constexpr PropertyListArea ListArea{1860, 1864, 116};

} // namespace

// The list settings come from the F1B facts directly, because this engine serves only that one
// function.
Function1B::Function1B(const Configuration& config)
    : AddressFunction(config, WorkArea2Bytes), listSettings_(config, FactsOf("F1B").List) {}

AddressSettings Function1B::Address() const {
    const Configuration& c = Config();
    // The F1b settings and this class's kind codes are combined here, so changing a 1A setting
    // never moves a 1B column.
    return {"F1bHouseNumberColumn",    c.F1bHouseNumberKind, c.F1bHouseNumberColumn,
            HouseNumberDisplayKind,    HouseNumberSortKind,  "F1bStreetColumn",
            c.F1bStreetKind,           c.F1bStreetColumn,    StreetNameKind,
            c.F1bStreetCodeHasBorough, "F1bBoroughColumn",   c.F1bBoroughKind,
            c.F1bBoroughColumn,        ZipCodeKind};
}

void Function1B::FillWorkArea1(const Row& row) {
    const Configuration& c = Config();
    // Blanking first keeps a flag from one row out of the next row's request.
    BlankWorkArea1();
    // The function code is fixed to the F1B facts and does not depend on FunctionId().
    Put(wa1::IN_FunctionCode, FactsOf("F1B").FunctionCode);
    PutCommonOptions();
    if (c.F1bMorvDataRequest.Value == 1) {
        PutChar(wa1::IN_MorvRequestFlag, 'Y');
    }
    if (c.F1bModeSwitch.Value == 1) {
        PutChar(wa1::IN_ModeSwitch, 'X');
    }
    // The road bed flag is an option that this engine sends and the 1A engine does not.
    if (c.F1bRoadBed.Value == 1) {
        PutChar(wa1::IN_RoadBedFlag, 'R');
    }
    if (c.F1bInputUnit.Value == 1) {
        Put(wa1::IN_Unit, Column(row, c.F1bUnitColumn));
    }
    // The list kind only sets this flag in the request, and the rows written later do not depend
    // on it.
    if (c.F1bExtendedListKind.Value == BinListKind) {
        PutChar(wa1::IN_BinListFlag, 'L');
    }
    // The address comes last, after all the option bytes have been written.
    PutAddress(row, Address());
}

std::vector<ColumnSetting> Function1B::ColumnSettings() const {
    std::vector<ColumnSetting> settings;
    // The address columns depend on the current kinds. For example, a zip code kind reports the
    // borough column without folding a borough into the street code.
    AppendAddressColumns(settings, Address());
    if (Config().F1bInputUnit.Value == 1) {
        // This check mirrors FillWorkArea1: the unit column is reported only when the unit is
        // read.
        settings.push_back({"F1bUnitColumn", Config().F1bUnitColumn.Value});
    }
    return settings;
}

void Function1B::AppendWorkArea2Fields(OutputFieldList& fields) const {
    // The catalogue offsets of the property part are the 1A offsets plus 1500. For example, the
    // BBL is at 33 in 1A and 1533 here, and the address range count moves from 360 to 1860.
    AppendWorkArea2Entries(fields, Catalogue, Config().F1bMorvDataRequest.Value == 1);
}

void Function1B::OpenLists(RunContext& run) {
    const Configuration& c = Config();
    if (!listSettings_.On()) {
        return;
    }
    ListDefinition list;
    list.Name = listSettings_.Name();
    // The reply always carries address ranges, whatever list kind was chosen.
    list.Columns = PropertyListColumns(PropertyListLayout::ModeSwitch, c.F1bMorvDataRequest.Value == 1);
    // The list is tagged with the configured identifier rather than a fixed F1B string.
    list.FunctionId = FunctionId();
    list.AlertCaption = ApplicationName;
    // A list kind that is neither choice leaves the alert text empty, but the list is still opened
    // with address range columns.
    if (c.F1bExtendedListKind.Value == AddressListKind) {
        list.AlertText = "Please specify a filename for the Address Range list.";
    } else if (c.F1bExtendedListKind.Value == BinListKind) {
        list.AlertText = "Please specify a filename for the BIN list.";
    }
    // The definition is moved into the sink, so list is not used after this line.
    list_.Open(run, std::move(list));
}

// The names come from the list settings, whether or not the list is on.
std::vector<std::string> Function1B::ListNames() const {
    return listSettings_.Names();
}

// The result of closing the sink is passed straight back to the caller.
bool Function1B::CloseLists(RunContext& run) {
    return list_.Close(run);
}

void Function1B::WriteAcceptedList(RunContext& run, std::uint32_t recordId) {
    if (!listSettings_.On()) {
        return;
    }
    // The MORV choice must match the one OpenLists used, or the row values would not line up with
    // the list columns.
    const bool morv = Config().F1bMorvDataRequest.Value == 1;
    // Read from the 1A half whatever the mode switch and list kind say; never past its 21 entries.
    const std::size_t count = PropertyListCount(WorkArea2(), WorkArea2Size(), ListArea);
    // The record identifier in decimal is the first value of every row written for this record.
    const std::string id = std::to_string(recordId);
    // Entry i starts at 1864 + i * 116 bytes. For example, i = 2 reads from byte 2096.
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::string_view> values = {id};
        // The layout is fixed to the mode switch, the same as the columns in OpenLists.
        const std::vector<std::string_view> entry = PropertyListValues(
            PropertyListLayout::ModeSwitch, morv, WorkArea2() + ListArea.FirstEntry + i * ListArea.EntrySize);
        values.insert(values.end(), entry.begin(), entry.end());
        // Each address range of the accepted record becomes one list row. A count of zero writes
        // nothing.
        list_.WriteRow(run, values);
    }
}

} // namespace qeltraq
