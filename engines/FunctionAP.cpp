/*
 * Builds function AP requests and offers its Work Area 2 fields. Address() gathers the setting
 * names, kinds and columns of the house number, street and borough into one AddressSettings.
 * FillWorkArea1 and ColumnSettings both use it, so the columns reported are the ones the request
 * reads. The mode switch, when exactly 1, both sends 'X' in the request and selects the extended
 * field set. These two tests must stay equal, or the fields offered will not match the layout the
 * engine returns.
 */
#include "engines/FunctionAP.h"

#include "engines/WorkArea2Catalogue.h"

namespace qeltraq {

namespace {

// Fields offered in both layouts.
constexpr WorkArea2Entry PointFields[] = {
    {"WA2_ContinuousParityIndicator", 21, 1},
    {"WA2_LowHouseNumberSort", 22, 11},
    {"WA2_BBL", 33, 10},
    {"WA2_NumberOfBuildings", 50, 4},
    {"WA2_BinOfInputAddress", 81, 7},
    {"WA2_CondominumFlag", 88, 1},
    {"WA2_ZilkCondoIdNumber", 90, 4},
    {"WA2_CondoBillingBBL", 101, 10},
    {"WA2_CondoLowBBL", 113, 10},
    {"WA2_CondoHighBBL", 124, 10},
    {"WA2_CoOpNumber", 150, 4},
    {"WA2_Latitude", 179, 9},
    {"WA2_Longitude", 188, 11},
    {"WA2_XCoordinate", 199, 7},
    {"WA2_YCoordinate", 206, 7},
    {"WA2_AP_ID", 229, 9},
};

// The first address range of the extended layout.
constexpr WorkArea2Entry ModeSwitchFields[] = {
    {"WA2_NumberOfAddrRanges", 360, 4},
    {"WA2_AddrRange1LowHouseNumber", 364, 16},
    {"WA2_AddrRange1HighHouseNumber", 380, 16},
    {"WA2_AddrRange1B5SC", 396, 6},
    {"WA2_AddrRange1LGC", 402, 2},
    {"WA2_AddrRange1BIN", 404, 7},
    {"WA2_AddrRange1SideOfStreet", 411, 1},
    {"WA2_AddrRange1AddressType", 412, 1},
    {"WA2_AddrRange1StName", 414, 32},
};

// The first address range of the normal layout.
constexpr WorkArea2Entry NormalFields[] = {
    {"WA2_NumberOfAddrRanges", 246, 4},
    {"WA2_AddrRange1LowHouseNumber", 250, 16},
    {"WA2_AddrRange1HighHouseNumber", 266, 16},
    {"WA2_AddrRange1B5SC", 282, 6},
    {"WA2_AddrRange1LGC", 288, 2},
    {"WA2_AddrRange1BIN", 290, 7},
    {"WA2_AddrRange1SideOfStreet", 297, 1},
    {"WA2_AddrRange1AddressType", 298, 1},
};

} // namespace

FunctionAP::FunctionAP(const Configuration& config) : AddressFunction(config, WorkArea2Bytes) {}

// Built afresh on each call from the current configuration.
AddressSettings FunctionAP::Address() const {
    const Configuration& c = Config();
    return {"ApHouseNumberColumn",    c.ApHouseNumberKind, c.ApHouseNumberColumn,
            HouseNumberDisplayKind,   HouseNumberSortKind, "ApStreetColumn",
            c.ApStreetKind,           c.ApStreetColumn,    StreetNameKind,
            c.ApStreetCodeHasBorough, "ApBoroughColumn",   c.ApBoroughKind,
            c.ApBoroughColumn,        ZipCodeKind};
}

void FunctionAP::FillWorkArea1(const Row& row) {
    BlankWorkArea1();
    Put(wa1::IN_FunctionCode, FactsOf("FAP").FunctionCode);
    PutCommonOptions();
    // Only the value 1 turns on the extended layout; any other value keeps the normal one, here
    // and in AppendWorkArea2Fields.
    if (Config().ApModeSwitch.Value == 1) {
        PutChar(wa1::IN_ModeSwitch, 'X');
    }
    PutAddress(row, Address());
}

std::vector<ColumnSetting> FunctionAP::ColumnSettings() const {
    std::vector<ColumnSetting> settings;
    AppendAddressColumns(settings, Address());
    return settings;
}

void FunctionAP::AppendWorkArea2Fields(OutputFieldList& fields) const {
    AppendWorkArea2Entries(fields, PointFields, false);
    // The count sits at 360 in the extended layout and at 246 in the normal one, as in
    // PropertyListAreaOf. Range 1 follows it at 364 or 250. In the normal layout its fields run
    // 250, 266, 282, 288, 290, 297, 298. The extended layout adds the 32-byte street name at 414.
    if (Config().ApModeSwitch.Value == 1) {
        AppendWorkArea2Entries(fields, ModeSwitchFields, false);
    } else {
        AppendWorkArea2Entries(fields, NormalFields, false);
    }
}

} // namespace qeltraq
