/*
 * Runs function 3 and, through the second constructor, its variants, each of which fixes the
 * facts, the mode switch setting, the auxiliary segment offsets of the regular and the extended
 * layout, and whether a compass direction is sent. The extended layout decides three things
 * together: the 'X' in the request, whether the extended catalogue is offered, and which count and
 * entry offsets are read back. When the list is on, an accepted reply becomes one row per
 * auxiliary segment, each repeating the key of the requested segment. Catalogue entries with "%u"
 * span numbered fields, such as four 2-byte valid codes from 450 that end at 458, where the next
 * group starts.
 */
#include "engines/Function3.h"

#include "batch/FunctionFacts.h"

#include <array>
#include <string>
#include <string_view>

namespace qeltraq {

namespace {

// The configured street kind is compared with this code alone: any other kind sends all three
// streets as codes.
constexpr std::int32_t StreetName = KindCodeOf("F3StreetKind", "street_name");

// Function 3's catalogue: the fields every request offers, in the order the output configuration page
// offers them.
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
    {"WA2_CurveFlag", 141, 1},
    {"WA2_DogLefFlag", 142, 1},
    {"WA2_FeatureType", 143, 1},
    {"WA2_SegmentType", 144, 1},
    {"WA2_CoincidentSegCnt", 145, 1},
    {"WA2_PGB_Flag", 146, 3},
    {"WA2_LeftCommunityDistrict", 150, 3},
    {"WA2_LeftLowHouseNumber", 153, 11},
    {"WA2_LeftHighHouseNumber", 169, 11},
    {"WA2_LeftInterimAssistanceEligIndicator", 217, 1},
    {"WA2_LeftZipCode", 218, 5},
    {"WA2_LeftHealthArea", 223, 4},
    {"WA2_LeftPolicePatrolBoroughCommand", 227, 1},
    {"WA2_LeftPolicePrecinct", 228, 3},
    {"WA2_LeftFireDivision", 231, 2},
    {"WA2_LeftFireBattalion", 233, 2},
    {"WA2_LeftFireCompanyType", 235, 1},
    {"WA2_LeftFireCompanyNumber", 236, 3},
    {"WA2_LeftCommunitySchoolDistrict", 239, 2},
    {"WA2_LeftDynamicBlock", 241, 3},
    {"WA2_LeftElectionDistrict", 244, 3},
    {"WA2_LeftAssemblyDistrict", 247, 2},
    {"WA2_LeftPolicePatrolBoro", 249, 2},
    {"WA2_LeftBoro", 252, 1},
    {"WA2_Left1990CensusTract", 253, 6},
    {"WA2_Left2010CensusTract", 259, 6},
    {"WA2_Left2010CensusBlock", 265, 4},
    {"WA2_Left2010CensusBlockSuffix", 269, 1},
    {"WA2_Left2000CensusTract", 270, 6},
    {"WA2_Left2000CensusBlock", 276, 4},
    {"WA2_Left2000CensusBlockSuffix", 280, 1},
    {"WA2_LeftNta", 288, 4},
    {"WA2_RightCommunityDistrict", 300, 3},
    {"WA2_RightLowHouseNumber", 303, 11},
    {"WA2_RightHighHouseNumber", 319, 11},
    {"WA2_RightInterimAssistanceEligIndicator", 367, 1},
    {"WA2_RightZipCode", 368, 5},
    {"WA2_RightHealthArea", 373, 4},
    {"WA2_RightPolicePatrolBoroughCommand", 377, 1},
    {"WA2_RightPolicePrecinct", 378, 3},
    {"WA2_RightFireDivision", 381, 2},
    {"WA2_RightFireBattalion", 383, 2},
    {"WA2_RightFireCompanyType", 385, 1},
    {"WA2_RightFireCompanyNumber", 386, 3},
    {"WA2_RightCommunitySchoolDistrict", 389, 2},
    {"WA2_RightDynamicBlock", 391, 3},
    {"WA2_RightElectionDistrict", 394, 3},
    {"WA2_RightAssemblyDistrict", 397, 2},
    {"WA2_RightPolicePatrolBoro", 399, 2},
    {"WA2_RightBoro", 402, 1},
    {"WA2_Right1990CensusTract", 403, 6},
    {"WA2_Right2010CensusTract", 409, 6},
    {"WA2_Right2010CensusBlock", 415, 4},
    {"WA2_Right2010CensusBlockSuffix", 419, 1},
    {"WA2_Right2000CensusTract", 420, 6},
    {"WA2_Right2000CensusBlock", 426, 4},
    {"WA2_Right2000CensusBlockSuffix", 430, 1},
    {"WA2_RightNta", 438, 4},
};

// The fields of the extended layout, offered only when the mode switch asks for it.
constexpr WorkArea2Entry ExtendedCatalogue[] = {
    {"WA2_OnStreetValidLGC_%u", 450, 2, 4, 2},
    {"WA2_FromStreetValidLGC_%u", 458, 2, 4, 2},
    {"WA2_ToStreetValidLGC_%u", 466, 2, 4, 2},
    {"WA2_LeftHealthCenterDistrict", 474, 2},
    {"WA2_RightHealthCenterDistrict", 476, 2},
    {"WA2_TrafficDirection", 479, 1},
    {"WA2_RoadwayType", 480, 2},
    {"WA2_PhysicalID", 482, 7},
    {"WA2_GenericID", 489, 7},
    {"WA2_WopxID", 496, 7},
    {"WA2_YurbID", 503, 7},
    {"WA2_StreetStatus", 510, 1},
    {"WA2_StreetWidth", 511, 3},
    {"WA2_IrregularStreetWidth", 514, 1},
    {"WA2_FedClassification", 516, 2},
    {"WA2_RightofWayType", 518, 1},
    {"WA2_ValidLGC_5", 519, 2},
    {"WA2_ValidLGC_6", 521, 2},
    {"WA2_ValidLGC_7", 523, 2},
    {"WA2_ValidLGC_8", 525, 2},
    {"WA2_ValidLGC_9", 527, 2},
    {"WA2_LegacySegmentID", 529, 7},
    {"WA2_Left_NTAname", 536, 7},
    {"WA2_Right_NTAname", 611, 7},
    {"WA2_FromXCoordinate", 686, 7},
    {"WA2_FromYCoordinate", 693, 7},
    {"WA2_ToXCoordinate", 700, 7},
    {"WA2_ToYCoordinate", 707, 7},
    {"WA2_FromLatitude", 714, 9},
    {"WA2_FromLongitude", 723, 11},
    {"WA2_ToLatitude", 734, 9},
    {"WA2_ToLongitude", 743, 11},
    {"WA2_LeftBlockfaceId", 754, 10},
    {"WA2_RightBlockfaceId", 764, 10},
    {"WA2_NBR_Travel_Lanes", 774, 2},
    {"WA2_NBR_Park_Lanes", 776, 2},
    {"WA2_NBR_Total_Lanes", 778, 2},
    {"WA2_Bike_Lane_2", 780, 2},
    {"WA2_Street_Width_Max", 782, 3},
    {"WA2_bike_traffic_dir", 785, 2},
    {"WA2_Speed_Limit", 787, 2},
    {"WA2_Left_PUMA_Code", 789, 5},
    {"WA2_Right_PUMA_Code", 794, 5},
    {"WA2_Left_Police_Sector", 799, 4},
    {"WA2_Right_Police_Sector", 803, 4},
    {"WA2_Left_Census_Tract_2020", 808, 6},
    {"WA2_Left_Census_Block_2020", 814, 4},
    {"WA2_Left_Census_Block_Suffix_2020", 818, 1},
    {"WA2_Left_NTA_2020", 819, 6},
    {"WA2_Left_CDTA_2020", 825, 4},
    {"WA2_Right_Census_Tract_2020", 829, 6},
    {"WA2_Right_Census_Block_2020", 835, 4},
    {"WA2_Right_Census_Block_Suffix_2020", 839, 1},
    {"WA2_Right_NTA_2020", 840, 6},
    {"WA2_Right_CDTA_2020", 846, 4},
    {"WA2_Left_PUMA_2020", 850, 5},
    {"WA2_Right_PUMA_2020", 855, 5},
};

} // namespace

// Plain function 3: its own facts and mode switch, no compass direction, and the auxiliary segment
// pairs 456 and 460 for the regular layout and 1006 and 1010 for the extended one. The regular
// pair falls inside the bytes 450 to 473 that the extended catalogue gives to its valid code
// fields, so in the extended layout the list is read from the other pair.
Function3::Function3(const Configuration& config)
    : Function3(config,
                Variant{&FactsOf("F3"), &Configuration::F3ModeSwitch, {456, 460}, {1006, 1010}, false}) {}

// The Work Area 2 size and the list settings both come from the variant's facts, so a variant with
// other facts sizes its work area and finds its list settings through them.
Function3::Function3(const Configuration& config, const Variant& variant)
    : Function(config, variant.Facts->WorkArea2Size), variant_(variant),
      listSettings_(config, variant.Facts->List) {}

// No list is opened unless ListOn holds, and WriteAcceptedList tests ListOn before writing any
// row.
void Function3::OpenLists(RunContext& run) {
    if (!ListOn()) {
        return;
    }
    ListDefinition list;
    list.Name = listSettings_.Name();
    // The three key columns repeat the request's borough, segment identifier and generated-record
    // flag on every row of one record; AuxSegListIndex counts from 1.
    list.Columns = {
        {"InputTableRecord", 1, "INTEGER", ListValueKind::Number},
        {"KeyBoro", 3, "CHAR(1)", ListValueKind::Text},
        {"KeySegmentID", 2, "CHAR(7)", ListValueKind::Text},
        {"KeyGenRecFlag", 2, "CHAR(1)", ListValueKind::Text},
        {"AuxSegListIndex", 1, "INTEGER", ListValueKind::Number},
        {"AuxSegmentID", 2, "CHAR(7)", ListValueKind::Text},
    };
    list.CreatingMessage = "Creating new Auxillary Segment List Table " + list.Name + "...";
    list.AlertText = "Please specify a filename for the Auxillary Segment list.";
    list.FunctionId = FunctionId();
    list_.Open(run, std::move(list));
}

std::vector<std::string> Function3::ListNames() const {
    return listSettings_.Names();
}

bool Function3::CloseLists(RunContext& run) {
    return list_.Close(run);
}

// The tables go through AppendCatalogue, whose steps depend only on the spans passed in.
void Function3::AppendWorkArea2Fields(OutputFieldList& fields) const {
    AppendCatalogue(RegularCatalogue, ExtendedCatalogue, fields);
}

// Order of output: the regular fields, then the extended ones, then the count last.
void Function3::AppendCatalogue(std::span<const WorkArea2Entry> regular,
                                std::span<const WorkArea2Entry> extended, OutputFieldList& fields) const {
    AppendWorkArea2Entries(fields, regular, false);
    if (ExtendedLayout()) {
        AppendWorkArea2Entries(fields, extended, false);
    }
    // The count is offered only for the list option proper, as the request flag is set.
    if (listSettings_.Option() == 1) {
        // The offset comes from Layout(), so the same column name reads the count from the
        // extended position whenever the extended layout is in use.
        fields.push_back(std::make_shared<const OutputField>("WA2_AuxSeg_Count", 2,
                                                             static_cast<std::int32_t>(Layout().CountOffset),
                                                             static_cast<std::int32_t>(CountLength)));
    }
}

void Function3::FillWorkArea1(const Row& row) {
    const Configuration& config = Config();
    BlankWorkArea1();
    Put(wa1::IN_FunctionCode, variant_.Facts->FunctionCode);
    // Compact names and cross street names are each sent for any nonzero setting.
    if (config.CompactStreetNames.Value != 0) {
        PutChar(wa1::IN_CompactNameFlag, 'C');
    }
    if (config.CrossStreetNames.Value != 0) {
        PutChar(wa1::IN_CrossStreetNamesFlag, 'E');
    }
    PutChar(wa1::IN_FixedIndicator, 'P');
    // The same test that Layout() uses, so the engine fills the entries at the offsets that are
    // later read.
    if (ExtendedLayout()) {
        PutChar(wa1::IN_ModeSwitch, 'X');
    }
    if (config.BrowseFlag.IsSet == 1) {
        Put(wa1::IN_BrowseFlag, config.BrowseFlag.Value);
    }
    // One kind applies to all three streets: the on street goes as street 1 and the cross streets
    // as 2 and 3, and WriteAcceptedList later takes the key borough from street 1.
    const bool byName = config.F3StreetKind.Value == StreetName;
    PutStreet(row, 1, byName, config.F3OnStreetColumn, config.F3OnStreetCodeHasBorough.Value != 0,
              config.F3OnStreetBoroughColumn);
    PutStreet(row, 2, byName, config.F3CrossStreet1Column, config.F3CrossStreet1CodeHasBorough.Value != 0,
              config.F3CrossStreet1BoroughColumn);
    PutStreet(row, 3, byName, config.F3CrossStreet2Column, config.F3CrossStreet2CodeHasBorough.Value != 0,
              config.F3CrossStreet2BoroughColumn);
    // Plain function 3 never sends it; the compass column is passed to Put whole, unlike function
    // 2, which sends only its first character.
    if (variant_.SendsCompass) {
        Put(wa1::IN_CompassDirection, Column(row, config.F3cCompassColumn));
    }
    // Option 1 alone sets the request flag, the same condition under which AppendCatalogue offers
    // the count field.
    if (listSettings_.Option() == 1) {
        PutChar(wa1::IN_AuxSegmentsFlag, 'Y');
    }
}

AuxSegmentLayout Function3::Layout() const {
    return ExtendedLayout() ? variant_.Extended : variant_.Regular;
}

std::size_t Function3::AuxSegmentCount() const {
    const AuxSegmentLayout layout = Layout();
    // Room counts the whole entries that fit from the first entry to the end of Work Area 2, the
    // integer division dropping any partial entry; the count read at the count offset is bounded
    // by it.
    const std::size_t room = (WorkArea2Size() - layout.FirstEntryOffset) / EntryLength;
    return ListCount({WorkArea2() + layout.CountOffset, CountLength}, room);
}

// Unlike function 2's rejected list, this checks neither the function code nor the return code,
// only that the list is on.
void Function3::WriteAcceptedList(RunContext& run, std::uint32_t recordId) {
    if (!ListOn()) {
        return;
    }
    const char* area = WorkArea2();
    const std::string id = std::to_string(recordId);
    const AuxSegmentLayout layout = Layout();
    const std::size_t count = AuxSegmentCount();
    // Entry n starts at FirstEntryOffset + EntryLength × (n − 1), so entry 3 starts two entry
    // lengths after the first.
    for (std::size_t entry = 1; entry <= count; ++entry) {
        const std::string index = std::to_string(entry);
        // The key values come from Work Area 1's street 1 borough and from fixed Work Area 2
        // offsets that do not change with the layout; only the entry position follows it.
        const std::array<std::string_view, 6> values{
            id,
            Field1(wa1::STREET1_BoroughCode),
            {area + SegmentIdentifierOffset, SegmentIdentifierLength},
            {area + GeneratedRecordFlagOffset, 1},
            index,
            {area + layout.FirstEntryOffset + EntryLength * (entry - 1), EntryLength},
        };
        list_.WriteRow(run, values);
    }
}

// Lists the three streets in request order, each with its own-borough flag, then the compass
// column only for a variant that sends it.
std::vector<ColumnSetting> Function3::ColumnSettings() const {
    const Configuration& config = Config();
    std::vector<ColumnSetting> settings;
    AppendStreetColumns(settings, "F3OnStreetColumn", config.F3OnStreetColumn,
                        config.F3OnStreetCodeHasBorough.Value != 0, "F3OnStreetBoroughColumn",
                        config.F3OnStreetBoroughColumn);
    AppendStreetColumns(settings, "F3CrossStreet1Column", config.F3CrossStreet1Column,
                        config.F3CrossStreet1CodeHasBorough.Value != 0, "F3CrossStreet1BoroughColumn",
                        config.F3CrossStreet1BoroughColumn);
    AppendStreetColumns(settings, "F3CrossStreet2Column", config.F3CrossStreet2Column,
                        config.F3CrossStreet2CodeHasBorough.Value != 0, "F3CrossStreet2BoroughColumn",
                        config.F3CrossStreet2BoroughColumn);
    if (variant_.SendsCompass) {
        settings.push_back({"F3cCompassColumn", config.F3cCompassColumn.Value});
    }
    return settings;
}

} // namespace qeltraq
