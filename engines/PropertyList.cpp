/*
 * Describes the property list for each layout: where it lies in Work Area 2, its table columns,
 * and how one entry splits into values. EntryFields and PropertyListColumns apply the same layout
 * and MORV conditions in the same order, so each value lines up with its column after the record
 * id. PropertyListCount gives how many entries to read, bounded by the room left in the buffer.
 */
#include "engines/PropertyList.h"

#include "sinks/SqlValue.h"

namespace qeltraq {

namespace {

// Offsets and lengths within one entry, not within Work Area 2.
struct EntryField {
    std::int32_t Offset;
    std::int32_t Length;
};

// The fields of an address range entry, in list column order.
constexpr EntryField LowHouseNumber{0, 16};
// An address range entry runs 0 to 15 low, 16 to 31 high, 32 B5SC, 38 LGC, 40 BIN, 47 side, 48
// type, 49 MORV status, and 50 to 81 street name. The street name is read only in the extended
// 116-byte entry.
constexpr EntryField HighHouseNumber{16, 16};
constexpr EntryField B5SC{32, 6};
constexpr EntryField LGC{38, 2};
constexpr EntryField RangeBin{40, 7};
constexpr EntryField SideOfStreet{47, 1};
constexpr EntryField AddressType{48, 1};
constexpr EntryField RangeMorvStatus{49, 1};
constexpr EntryField StreetName{50, 32};
// The fields of a BIN list entry.
constexpr EntryField ListBin{0, 7};
constexpr EntryField ListMorvStatus{7, 1};

// The MORV status comes before the street name here and in PropertyListColumns; changing one order
// without the other shifts every later value into the wrong column.
std::vector<EntryField> EntryFields(PropertyListLayout layout, bool morv) {
    if (layout == PropertyListLayout::BinList) {
        if (morv) {
            return {ListBin, ListMorvStatus};
        }
        return {ListBin};
    }
    std::vector<EntryField> fields = {LowHouseNumber, HighHouseNumber, B5SC,       LGC,
                                      RangeBin,       SideOfStreet,    AddressType};
    if (morv) {
        fields.push_back(RangeMorvStatus);
    }
    if (layout == PropertyListLayout::ModeSwitch) {
        fields.push_back(StreetName);
    }
    return fields;
}

} // namespace

PropertyListArea PropertyListAreaOf(PropertyListLayout layout, bool morv) {
    switch (layout) {
    case PropertyListLayout::AddressList:
        // Normal layout: count at 246, first entry at 250, 53 bytes each. The BIN list uses the
        // same place with 7-byte entries, or 8 bytes with the MORV status.
        return {246, 250, 53};
    case PropertyListLayout::BinList:
        return {246, 250, morv ? std::size_t{8} : std::size_t{7}};
    case PropertyListLayout::ModeSwitch:
        break;
    }
    // ModeSwitch breaks out of the switch to reach this return, and so does any value outside the
    // enum: count at 360, entries from 364, 116 bytes each.
    return {360, 364, 116};
}

std::vector<ListColumn> PropertyListColumns(PropertyListLayout layout, bool morv) {
    std::vector<ListColumn> columns = {{"InputTableRecord", 1, "INTEGER", ListValueKind::Number}};
    if (layout == PropertyListLayout::BinList) {
        columns.push_back({"BIN", 4, "CHAR(7)"});
        if (morv) {
            columns.push_back({"MORVBinStatus", 2, "CHAR(1)"});
        }
        return columns;
    }
    columns.insert(columns.end(), {{"LowHouseNumber", 2, "CHAR(16)"},
                                   {"HighHouseNumber", 1, "CHAR(16)"},
                                   {"B5SC", 4, "CHAR(6)"},
                                   {"LGC", 4, "CHAR(2)"},
                                   {"BIN", 4, "CHAR(7)"},
                                   {"SideOfStreet", 2, "CHAR(1)"},
                                   {"AddressType", 2, "CHAR(1)"}});
    if (morv) {
        columns.push_back({"MORVBinStatus", 2, "CHAR(1)"});
    }
    if (layout == PropertyListLayout::ModeSwitch) {
        columns.push_back({"StreetName", 3, "CHAR(32)"});
    }
    return columns;
}

std::vector<std::string_view> PropertyListValues(PropertyListLayout layout, bool morv, const char* entry) {
    std::vector<std::string_view> values;
    for (const EntryField& field : EntryFields(layout, morv)) {
        values.push_back(WorkAreaText(entry, field.Offset, field.Length));
    }
    return values;
}

std::size_t PropertyListCount(const char* workArea2, std::size_t workArea2Size,
                              const PropertyListArea& area) {
    // Returns 0 for a missing buffer, a count field that would run past the end, a first entry
    // beyond the end, or a zero entry size, which would divide by zero below.
    if (workArea2 == nullptr || area.CountOffset + 4 > workArea2Size || area.FirstEntry > workArea2Size ||
        area.EntrySize == 0) {
        return 0;
    }
    // With the 17750-byte area: address list (17750 - 250) / 53 = 330, BIN list 17500 / 7 = 2500
    // or 17500 / 8 = 2187, extended (17750 - 364) / 116 = 149.
    const std::size_t room = (workArea2Size - area.FirstEntry) / area.EntrySize;
    return ListCount({workArea2 + area.CountOffset, 4}, room);
}

} // namespace qeltraq
