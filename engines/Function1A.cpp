/*
 * Serves the 1A, BL and BN property requests with a single engine, and FunctionId() picks one of
 * three request shapes. FillWorkArea1 and ColumnSettings branch the same way, so the columns a
 * request reads are the ones reported as its settings. ListLayout derives one layout from
 * ExtendedModeSwitch and ExtendedListKind. OpenLists uses that layout for the list columns, and
 * WriteAcceptedList uses it for where entries are read, so the header and the rows agree. Both
 * list methods do nothing unless the list settings are on.
 */
#include "engines/Function1A.h"

#include "engines/WorkArea2Catalogue.h"

#include <string>

namespace qeltraq {

namespace {

// Offsets and widths of the property part of the reply; the entries ending in true are the MORV
// fields.
constexpr WorkArea2Entry PropertyFields[] = {
    {"WA2_ContinuousParityIndicator", 21, 1},
    {"WA2_LowHouseNumberSort", 22, 11},
    {"WA2_BBL", 33, 10},
    {"WA2_ZilkScc", 44, 1},
    {"WA2_ZilkLucc", 46, 2},
    {"WA2_CornerCode", 48, 2},
    {"WA2_NumberOfBuildings", 50, 4},
    {"WA2_NumberOfStreetFrontages", 54, 2},
    {"WA2_InteriorLotFlag", 56, 1},
    {"WA2_VacantLotFlag", 57, 1},
    {"WA2_IrregularLotFlag", 58, 1},
    {"WA2_QuellmoorVantryIslandFlag", 59, 1},
    {"WA2_AddressRangeOverflowFlag", 60, 1},
    {"WA2_StrollingKey", 61, 18},
    {"WA2_BinOfInputAddress", 81, 7},
    {"WA2_CondominumFlag", 88, 1},
    {"WA2_ZilkCondoIdNumber", 90, 4},
    {"WA2_CondoUnitIdNumber", 94, 7},
    {"WA2_CondoBillingBBL", 101, 10},
    {"WA2_CondoSelfCheckCode", 112, 1},
    {"WA2_CondoLowBBL", 113, 10},
    {"WA2_CondoHighBBL", 124, 10},
    {"WA2_CondoBaseBBL", 135, 10},
    {"WA2_CoOpNumber", 150, 4},
    {"WA2_SanbornBoroughCode", 154, 1},
    {"WA2_SanbornVolume", 155, 3},
    {"WA2_SanbornPage", 158, 4},
    {"WA2_BusinessArea", 162, 5},
    {"WA2_TaxMapNumber", 167, 5},
    {"WA2_Latitude", 179, 9},
    {"WA2_Longitude", 188, 11},
    {"WA2_XCoordinate", 199, 7},
    {"WA2_YCoordinate", 206, 7},
    {"WA2_BID_ID", 213, 6},
    {"WA2_MORVBinStatus", 219, 1, 1, 0, true},
    {"WA2_MORVNewBin", 220, 7, 1, 0, true},
    {"WA2_MORVNewBinStatus", 227, 1, 1, 0, true},
    {"WA2_MORVConflictFlag", 228, 1, 1, 0, true},
};

// The first entry of the mode-switch layout.
constexpr WorkArea2Entry ModeSwitchFields[] = {
    {"WA2_VRD_Zoning_Map", 229, 3},
    {"WA2_ReasonCode", 246, 1},
    {"WA2_ReasonCodeQualifier", 247, 1},
    {"WA2_GRC", 250, 2},
    {"WA2_NumberOfAddrRanges", 360, 4},
    {"WA2_AddrRange1LowHouseNumber", 364, 16},
    {"WA2_AddrRange1HighHouseNumber", 380, 16},
    {"WA2_AddrRange1B5SC", 396, 6},
    {"WA2_AddrRange1LGC", 402, 2},
    {"WA2_AddrRange1BIN", 404, 7},
    {"WA2_AddrRange1SideOfStreet", 411, 1},
    {"WA2_AddrRange1AddressType", 412, 1},
    {"WA2_MORV_AddrRange1AddressBinStatus", 413, 1, 1, 0, true},
    {"WA2_AddrRange1StName", 414, 32},
};

// BIN list layout: a 4-byte count at 246 and the first BIN at 250, in the same place where the
// address list keeps its ranges.
constexpr WorkArea2Entry BinListFields[] = {
    {"WA2_NumberOfBINs", 246, 4},
    {"WA2_BIN1", 250, 7},
    {"WA2_MORV_BinListBinStatus", 257, 1, 1, 0, true},
};

// The address list entry spans bytes 250 to 299, which is 50 bytes from its low house number
// through its MORV status byte.
constexpr WorkArea2Entry AddressListFields[] = {
    {"WA2_NumberOfAddrRanges", 246, 4},
    {"WA2_AddrRange1LowHouseNumber", 250, 16},
    {"WA2_AddrRange1HighHouseNumber", 266, 16},
    {"WA2_AddrRange1B5SC", 282, 6},
    {"WA2_AddrRange1LGC", 288, 2},
    {"WA2_AddrRange1BIN", 290, 7},
    {"WA2_AddrRange1SideOfStreet", 297, 1},
    {"WA2_AddrRange1AddressType", 298, 1},
    {"WA2_MORV_AddrRange1AddressBinStatus", 299, 1, 1, 0, true},
};

} // namespace

// facts_ is declared before listSettings_, so it is initialised first, and listSettings_ can read
// facts_.List. Reordering those members would make the list settings read an unset reference.
// facts_ is a reference, so the facts it names must outlive the engine.
Function1A::Function1A(const Configuration& config)
    : AddressFunction(config, WorkArea2Bytes),
      facts_(FactsServedBy(EngineKind::Function1A, FunctionId(), FactsOf("FBN"))),
      listSettings_(config, facts_.List) {}

AddressSettings Function1A::Address() const {
    const Configuration& c = Config();
    // The order of the values follows the field order of AddressSettings; a kind code in the wrong
    // slot would still compile.
    return {"F1aHouseNumberColumn",    c.F1aHouseNumberKind, c.F1aHouseNumberColumn,
            HouseNumberDisplayKind,    HouseNumberSortKind,  "F1aStreetColumn",
            c.F1aStreetKind,           c.F1aStreetColumn,    StreetNameKind,
            c.F1aStreetCodeHasBorough, "F1aBoroughColumn",   c.F1aBoroughKind,
            c.F1aBoroughColumn,        ZipCodeKind};
}

PropertyListLayout Function1A::ListLayout() const {
    const Configuration& c = Config();
    if (c.ExtendedModeSwitch.Value == 1) {
        // The extended layout always answers with address ranges, whatever list kind was chosen.
        return PropertyListLayout::ModeSwitch;
    }
    // Without the mode switch, any list kind other than the BIN list is read as an address list
    // here, including no kind at all. AppendWorkArea2Fields, by contrast, adds no list fields for
    // a kind that is neither.
    return c.ExtendedListKind.Value == BinListKind ? PropertyListLayout::BinList
                                                   : PropertyListLayout::AddressList;
}

void Function1A::FillWorkArea1(const Row& row) {
    const Configuration& c = Config();
    // Blanking first means that options not chosen for this row stay blank and are not left over
    // from the previous row.
    BlankWorkArea1();
    // The function code comes from the facts resolved in the constructor, not from the identifier
    // string.
    Put(wa1::IN_FunctionCode, facts_.FunctionCode);
    PutCommonOptions();
    if (c.MorvDataRequest.Value == 1) {
        PutChar(wa1::IN_MorvRequestFlag, 'Y');
    }
    if (c.ExtendedModeSwitch.Value == 1) {
        PutChar(wa1::IN_ModeSwitch, 'X');
    }
    if (c.F1aInputUnit.Value == 1) {
        Put(wa1::IN_Unit, Column(row, c.F1aUnitColumn));
    }
    // The BIN list flag follows the chosen kind even when the mode switch is on and ListLayout
    // answers with address ranges.
    if (c.ExtendedListKind.Value == BinListKind) {
        PutChar(wa1::IN_BinListFlag, 'L');
    }

    const std::string& id = FunctionId();
    if (id == "FBL") {
        // With a full BBL, the whole value comes from the borough column, and the block and lot
        // columns are not read.
        if (c.BlFullBbl.Value == 1) {
            Put(wa1::IN_BBL, Column(row, c.BlBoroughColumn));
        } else {
            // An empty borough is a blank before any alternate code is looked at: unlike the street
            // functions, BL does not first make it a blank value that an alternate code of " " would match.
            const std::string& borough = Column(row, c.BlBoroughColumn);
            PutChar(wa1::IN_BBL_BoroughCode, borough.empty() ? ' ' : BoroughCodeFromValue(borough));
            Put(wa1::IN_BBL_TaxBlock, Column(row, c.BlTaxBlockColumn));
            Put(wa1::IN_BBL_TaxLot, Column(row, c.BlTaxLotColumn));
        }
    } else if (id == "F1A") {
        PutAddress(row, Address());
    } else {
        // Every identifier that is neither FBL nor F1A reaches this branch and is sent as a BIN
        // request.
        Put(wa1::IN_BIN, Column(row, c.BnBinColumn));
    }
}

std::vector<ColumnSetting> Function1A::ColumnSettings() const {
    const Configuration& c = Config();
    std::vector<ColumnSetting> settings;
    const std::string& id = FunctionId();
    if (id == "FBL") {
        settings.push_back({"BlBoroughColumn", c.BlBoroughColumn.Value});
        // This condition mirrors FillWorkArea1: with a full BBL, only the borough column is
        // reported.
        if (c.BlFullBbl.Value != 1) {
            settings.push_back({"BlTaxBlockColumn", c.BlTaxBlockColumn.Value});
            settings.push_back({"BlTaxLotColumn", c.BlTaxLotColumn.Value});
        }
    } else if (id == "F1A") {
        AppendAddressColumns(settings, Address());
    } else {
        settings.push_back({"BnBinColumn", c.BnBinColumn.Value});
    }
    // The unit column is added for all three request shapes, just as FillWorkArea1 puts the unit
    // whatever the identifier.
    if (c.F1aInputUnit.Value == 1) {
        settings.push_back({"F1aUnitColumn", c.F1aUnitColumn.Value});
    }
    return settings;
}

void Function1A::AppendWorkArea2Fields(OutputFieldList& fields) const {
    // Every table is passed the MORV choice alongside its entries marked true.
    const bool morv = Config().MorvDataRequest.Value == 1;
    AppendWorkArea2Entries(fields, PropertyFields, morv);
    // The order of tests matches ListLayout, so the mode switch wins over the list kind here as
    // well.
    if (Config().ExtendedModeSwitch.Value == 1) {
        AppendWorkArea2Entries(fields, ModeSwitchFields, morv);
    } else if (Config().ExtendedListKind.Value == BinListKind) {
        AppendWorkArea2Entries(fields, BinListFields, morv);
    } else if (Config().ExtendedListKind.Value == AddressListKind) {
        AppendWorkArea2Entries(fields, AddressListFields, morv);
    }
}

void Function1A::OpenLists(RunContext& run) {
    const Configuration& c = Config();
    // With the list off, list_ is never opened; WriteAcceptedList checks the same condition before
    // it writes.
    if (!listSettings_.On()) {
        return;
    }
    const PropertyListLayout layout = ListLayout();
    ListDefinition list;
    list.Name = listSettings_.Name();
    list.Columns = PropertyListColumns(layout, c.MorvDataRequest.Value == 1);
    list.FunctionId = FunctionId();
    list.AlertCaption = ApplicationName;
    // The prompts follow the chosen list kind, also when the mode switch makes the rows address ranges.
    if (c.ExtendedListKind.Value == AddressListKind) {
        list.AlertText = "Please specify a filename for the Address Range list.";
        // Under the mode switch, only the alert text is set and no creating message is given.
        if (layout != PropertyListLayout::ModeSwitch) {
            list.CreatingMessage = "Creating new Address Range Table " + list.Name + "...";
        }
    } else if (c.ExtendedListKind.Value == BinListKind) {
        list.AlertText = "Please specify a filename for the BIN list.";
        if (layout != PropertyListLayout::ModeSwitch) {
            list.CreatingMessage = "Creating new BIN List Table " + list.Name + "...";
        }
    }
    list_.Open(run, std::move(list));
}

std::vector<std::string> Function1A::ListNames() const {
    return listSettings_.Names();
}

bool Function1A::CloseLists(RunContext& run) {
    return list_.Close(run);
}

void Function1A::WriteAcceptedList(RunContext& run, std::uint32_t recordId) {
    if (!listSettings_.On()) {
        return;
    }
    const bool morv = Config().MorvDataRequest.Value == 1;
    const PropertyListLayout layout = ListLayout();
    // The area gives the count position, the first entry and the entry size for this layout and
    // MORV choice, and each row is read at FirstEntry + i * EntrySize.
    const PropertyListArea area = PropertyListAreaOf(layout, morv);
    const std::size_t count = PropertyListCount(WorkArea2(), WorkArea2Size(), area);
    // The record identifier is written in decimal as the first value of every list row for this
    // record.
    const std::string id = std::to_string(recordId);
    for (std::size_t i = 0; i < count; ++i) {
        // The views point into id and into the work area, so each row must be written before
        // either of them changes.
        std::vector<std::string_view> values = {id};
        const std::vector<std::string_view> entry =
            PropertyListValues(layout, morv, WorkArea2() + area.FirstEntry + i * area.EntrySize);
        values.insert(values.end(), entry.begin(), entry.end());
        // Each address range or BIN of the accepted record becomes one list row.
        list_.WriteRow(run, values);
    }
}

} // namespace qeltraq
