/*
 * Runs the intersection function 2. FillWorkArea1 writes either a node identifier or two streets
 * with an optional compass letter. When the auxiliary node list is on, a rejection with return
 * code "03" becomes list rows read straight from Work Area 2 at the offsets the header declares.
 * The list is opened by OpenLists, filled by WriteRejectedList and closed by CloseLists, and the
 * output catalogue is one table emitted in its listed order.
 */
#include "engines/Function2.h"

#include "engines/WorkArea2Catalogue.h"

#include <array>
#include <string>
#include <string_view>

namespace qeltraq {

namespace {

// Compared with the configured street kind: the node identifier kind sends only the node,
// StreetName sends both streets by name, and any other kind sends them as codes.
constexpr std::int32_t StreetName = KindCodeOf("F2StreetKind", "street_name");
constexpr std::int32_t NodeId = KindCodeOf("F2StreetKind", "node_id");

// The order is the one the output configuration page offers, not the offset order. Two names keep the
// blank they have always had, since they are output column names.
constexpr WorkArea2Entry Catalogue[] = {
    {"WA2_IntersectionReplicationCounter", 21, 1},
    {"WA2_PreferredLgc1", 22, 2},
    {"WA2_PreferredLgc2", 24, 2},
    {"WA2_NumberIntersectingStreets", 26, 1},
    {"WA2_IntersectingStreet1_B5SC", 27, 6},
    {"WA2_IntersectingStreet2_B5SC", 33, 6},
    {"WA2_IntersectingStreet3_B5SC", 39, 6},
    {"WA2_IntersectingStreet4_B5SC", 45, 6},
    {"WA2_IntersectingStreet5_B5SC", 51, 6},
    {"WA2_DuplicateCompassDirection", 57, 1},
    {"WA2_OskaNodeNumber", 63, 7},
    {"WA2_AtomicPolygon", 58, 3},
    {"WA2_XCoordinate", 70, 7},
    {"WA2_YCoordinate", 77, 7},
    {"WA2_ZCoordinate", 84, 7},
    {"WA2_Sanborn1BoroughCode", 91, 1},
    {"WA2_Sanborn1Volume", 92, 3},
    {"WA2_Sanborn1Page", 95, 4},
    {"WA2_Sanborn2BoroughCode", 99, 1},
    {"WA2_Sanborn2Volume", 100, 3},
    {"WA2_Sanborn2Page", 103, 4},
    {"WA2_QuellmoorVantryIslandAltBoroFlag", 107, 1},
    {"WA2_DotStLightContractorArea", 108, 1},
    {"WA2_CommunityDistrict", 109, 3},
    {"WA2_ZipCode", 112, 5},
    {"WA2_HealthArea", 117, 4},
    {"WA2_PolicePatrolBoroughCommand", 121, 1},
    {"WA2_PolicePrecinct", 122, 3},
    {"WA2_FireSector", 125, 2},
    {"WA2_FireBattalion", 127, 2},
    {"WA2_FireCompanyType", 129, 1},
    {"WA2_FireCompanyNumber", 130, 3},
    {"WA2_CommunitySchoolDistrict", 133, 2},
    {"WA2_PolicePatrolBoro", 157, 2},
    {"WA2_2010CensusTract", 135, 6},
    {"WA2_2000Census Tract", 175, 6},
    {"WA2_1990Census Tract", 141, 6},
    {"WA2_AssemblyDistrict", 159, 2},
    {"WA2_CongressionalDistrict", 161, 2},
    {"WA2_StateSenateDistrict", 163, 2},
    {"WA2_CivilCourtDistrict", 165, 2},
    {"WA2_CityCouncilDistrict", 167, 2},
    {"WA2_CDeligible", 169, 1},
    {"WA2_HealthCenterDistrict", 181, 2},
    {"WA2_SanitationDistrict", 183, 3},
    {"WA2_SanitationSubSection", 186, 2},
    {"WA2_Police_Sector", 188, 4},
    {"WA2_Latitude", 3606, 9},
    {"WA2_Longitude", 3615, 11},
    {"WA2_Census_Tract_2020", 192, 4},
    {"WA2_Census_Block_2020", 3632, 4},
    {"WA2_Census_Block_Suffix_2020", 3636, 1},
    {"WA2_NTA_2020", 3637, 6},
    {"WA2_CDTA_2020", 3643, 4},
};

// Defines the auxiliary node list: the record number, the node's index from 1, the code index from
// 1 to 4, the 7-character node identifier and the five 8-character codes that share that index.
// The file kind comes from the function 2 facts, whatever identifier the list is opened for.
ListDefinition AuxNodeList(const std::string& name, const std::string& functionId) {
    ListDefinition list;
    list.Name = name;
    list.Columns = {
        {"InputTableRecord", 1, "INTEGER", ListValueKind::Number},
        {"Node_index", 3, "INTEGER", ListValueKind::Number},
        {"LGC_index", 3, "INTEGER", ListValueKind::Number},
        {"Node", 4, "CHAR(7)", ListValueKind::Text},
        {"B7SC1", 4, "CHAR(8)", ListValueKind::Text},
        {"B7SC2", 4, "CHAR(8)", ListValueKind::Text},
        {"B7SC3", 4, "CHAR(8)", ListValueKind::Text},
        {"B7SC4", 4, "CHAR(8)", ListValueKind::Text},
        {"B7SC5", 4, "CHAR(8)", ListValueKind::Text},
    };
    list.AlertText = "Please specify a filename for the Auxiliary Node list.";
    list.FunctionId = functionId;
    list.FileKind = FactsOf("F2").List.FileKind;
    return list;
}

} // namespace

Function2::Function2(const Configuration& config)
    : Function(config, WorkArea2Bytes), listSettings_(config, FactsOf("F2").List) {}

// Nothing is opened when the list is off, and WriteRejectedList tests the same setting, so no row
// is written to an unopened list.
void Function2::OpenLists(RunContext& run) {
    if (!listSettings_.On()) {
        return;
    }
    list_.Open(run, AuxNodeList(listSettings_.Name(), FunctionId()));
}

std::vector<std::string> Function2::ListNames() const {
    return listSettings_.Names();
}

// Called whether or not the list was opened; the sink's result is what this returns.
bool Function2::CloseLists(RunContext& run) {
    return list_.Close(run);
}

void Function2::AppendWorkArea2Fields(OutputFieldList& fields) const {
    AppendWorkArea2Entries(fields, Catalogue, false);
}

void Function2::FillWorkArea1(const Row& row) {
    const Configuration& config = Config();
    BlankWorkArea1();
    // Always function 2's own code, which WriteRejectedList later reads back from Work Area 1
    // before writing any row.
    Put(wa1::IN_FunctionCode, FactsOf("F2").FunctionCode);
    // Function 2 never asks for compact names.
    if (config.CrossStreetNames.Value != 0) {
        PutChar(wa1::IN_CrossStreetNamesFlag, 'E');
    }
    PutChar(wa1::IN_FixedIndicator, 'P');
    if (config.BrowseFlag.IsSet == 1) {
        Put(wa1::IN_BrowseFlag, config.BrowseFlag.Value);
    }
    // A node identifier request carries only the first column; the return skips both streets and
    // the compass direction, which ColumnSettings mirrors by listing only that column.
    if (config.F2StreetKind.Value == NodeId) {
        Put(wa1::IN_NodeId, Column(row, config.F2Street1Column));
        return;
    }
    const bool byName = config.F2StreetKind.Value == StreetName;
    PutStreet(row, 1, byName, config.F2Street1Column, config.F2Street1CodeHasBorough.Value != 0,
              config.F2Street1BoroughColumn);
    PutStreet(row, 2, byName, config.F2Street2Column, config.F2Street2CodeHasBorough.Value != 0,
              config.F2Street2BoroughColumn);
    // Only the first character of the compass column is sent, so "North" sends 'N', and an empty
    // cell sends a blank.
    if (config.F2UseCompassDirection.Value != 0) {
        const std::string& compass = Column(row, config.F2CompassColumn);
        PutChar(wa1::IN_CompassDirection, compass.empty() ? ' ' : compass.front());
    }
}

// Reads the two-byte count at 258, bounded by 20: twenty 7-byte node identifiers from 260 end at
// 400, where the first node block starts, and twenty 160-byte blocks end at 3600.
std::size_t Function2::AuxNodeCount() const {
    return ListCount({WorkArea2() + AuxNodeCountOffset, AuxNodeCountLength}, MaxAuxNodes);
}

// Writes only when the list is on, Work Area 1 holds function 2's code and the return code is
// "03"; any other reply writes nothing.
void Function2::WriteRejectedList(RunContext& run, std::uint32_t recordId) {
    // The auxiliary nodes come with the rejection "03".
    if (!listSettings_.On() || Field1(wa1::IN_FunctionCode) != FactsOf("F2").FunctionCode ||
        Field1(wa1::GRC) != "03") {
        return;
    }
    const char* area = WorkArea2();
    const std::string id = std::to_string(recordId);
    const std::size_t count = AuxNodeCount();
    // Each node yields four rows, one per code index, so a reply with three nodes writes twelve.
    for (std::size_t node = 1; node <= count; ++node) {
        const std::string nodeIndex = std::to_string(node);
        // For node 2 the block starts at 400 + 160 = 560 and the node identifier at 260 + 7 = 267.
        const char* block = area + FirstNodeBlockOffset + NodeBlockLength * (node - 1);
        for (std::size_t lgc = 1; lgc <= LgcIndexes; ++lgc) {
            const std::string lgcIndex = std::to_string(lgc);
            // The views point into Work Area 2 and into the local strings, all of which outlive
            // the WriteRow call in this loop body.
            std::array<std::string_view, 4 + CodeGroups> values{
                id,
                nodeIndex,
                lgcIndex,
                {area + FirstNodeIdOffset + NodeIdLength * (node - 1), NodeIdLength}};
            // Each row takes the lgc-th 8-byte code of every 32-byte group: for node 2 and index
            // 3, group 0 gives bytes 576 to 583 and group 4 gives 704 to 711.
            for (std::size_t group = 0; group < CodeGroups; ++group) {
                values[4 + group] = {block + CodeGroupLength * group + CodeLength * (lgc - 1), CodeLength};
            }
            list_.WriteRow(run, values);
        }
    }
}

std::vector<ColumnSetting> Function2::ColumnSettings() const {
    const Configuration& config = Config();
    // The first street or node column is always listed.
    std::vector<ColumnSetting> settings{{"F2Street1Column", config.F2Street1Column.Value}};
    if (config.F2StreetKind.Value == NodeId) {
        return settings;
    }
    // The first street's borough column is added directly because its street column is already in
    // the list; it is left out when the street code carries its own borough.
    if (config.F2Street1CodeHasBorough.Value == 0) {
        settings.push_back({"F2Street1BoroughColumn", config.F2Street1BoroughColumn.Value});
    }
    AppendStreetColumns(settings, "F2Street2Column", config.F2Street2Column,
                        config.F2Street2CodeHasBorough.Value != 0, "F2Street2BoroughColumn",
                        config.F2Street2BoroughColumn);
    // The compass column is listed only when the request sends it, matching FillWorkArea1.
    if (config.F2UseCompassDirection.Value != 0) {
        settings.push_back({"F2CompassColumn", config.F2CompassColumn.Value});
    }
    return settings;
}

} // namespace qeltraq
