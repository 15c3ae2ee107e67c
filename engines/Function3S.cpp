/*
 * Builds function 3S requests and writes the intersection list the engine returns for them.
 * FillWorkArea1 blanks Work Area 1 and fills the option flags, the on-street, the two cross
 * streets unless the full stretch is asked for, and the compass directions. After a record is
 * accepted, WriteAcceptedList reads the count at 21 and the 55-byte entries from 24, writing one
 * row per intersection with the key street repeated in each. The list settings decide both whether
 * OpenLists opens the list and whether rows are written. ColumnSettings reports the input columns
 * under the same conditions FillWorkArea1 reads them.
 */
#include "engines/Function3S.h"

#include <array>
#include <string>
#include <string_view>

namespace qeltraq {

namespace {

// Compared with the F3StreetKind setting to choose whether streets are sent by name or by code.
constexpr std::int32_t StreetName = KindCodeOf("F3StreetKind", "street_name");

// The key street of the stretch, repeated in every list row.
constexpr std::size_t PrimaryFlagOffset = 2;
// The key B5SC fills bytes 3 to 8 and the LGC 9 and 10; AppendWorkArea2Fields offers the same
// offsets as output fields.
constexpr std::size_t KeyB5scOffset = 3;
constexpr std::size_t KeyB5scLength = 6;
constexpr std::size_t KeyLgcOffset = 9;
constexpr std::size_t KeyLgcLength = 2;

// One intersection entry, offsets within the entry.
struct EntryField {
    std::size_t Offset;
    std::size_t Length;
};
// Entry bytes: QVI flag 0, distance 1 to 5, gap flag 6, node 7 to 13, street count 14. Five 8-byte
// B7SCs follow from 15 and end at 15 + 40 = 55, the EntryLength.
constexpr EntryField QviFlag{0, 1};
constexpr EntryField Distance{1, 5};
constexpr EntryField GapFlag{6, 1};
constexpr EntryField NodeId{7, 7};
constexpr EntryField StreetCount{14, 1};
constexpr std::size_t FirstB7scOffset = 15;
constexpr std::size_t B7scLength = 8;
constexpr std::size_t B7scCount = 5;

} // namespace

// The Work Area 2 size and the list's setting names both come from the F3S facts.
Function3S::Function3S(const Configuration& config)
    : Function(config, WorkArea2Bytes), listSettings_(config, FactsOf("F3S").List) {}

void Function3S::OpenLists(RunContext& run) {
    // The list is neither opened nor written when the option is off.
    if (!listSettings_.On()) {
        return;
    }
    ListDefinition list;
    list.Name = listSettings_.Name();
    list.Columns = {
        {"InputTableRecord", 1, "INTEGER", ListValueKind::Number},
        {"KeyPrimaryFlag", 2, "CHAR(1)", ListValueKind::Text},
        {"KeyB5SC", 3, "CHAR(6)", ListValueKind::Text},
        {"KeyLGC", 4, "CHAR(2)", ListValueKind::Text},
        {"NodeListIndex", 2, "INTEGER", ListValueKind::Number},
        {"QVIflag", 3, "CHAR(1)", ListValueKind::Text},
        {"Gapflag", 3, "CHAR(1)", ListValueKind::Text},
        {"Distance", 3, "CHAR(5)", ListValueKind::Text},
        {"NodeID", 4, "CHAR(7)", ListValueKind::Text},
        {"NumofStreets", 2, "CHAR(1)", ListValueKind::Text},
        {"B7SC1", 4, "CHAR(8)", ListValueKind::Text},
        {"B7SC2", 4, "CHAR(8)", ListValueKind::Text},
        {"B7SC3", 4, "CHAR(8)", ListValueKind::Text},
        {"B7SC4", 4, "CHAR(8)", ListValueKind::Text},
        {"B7SC5", 4, "CHAR(8)", ListValueKind::Text},
    };
    list.CreatingMessage = "Creating new Intersection List Table " + list.Name + "...";
    list.AlertText = "Please specify a filename for the Intersections list.";
    list.FunctionId = FunctionId();
    list_.Open(run, std::move(list));
}

std::vector<std::string> Function3S::ListNames() const {
    return listSettings_.Names();
}

bool Function3S::CloseLists(RunContext& run) {
    return list_.Close(run);
}

// Four fields only; the intersection entries go to the list, not to the output columns. The count
// field at 21, 3 bytes long, is the one IntersectionCount reads.
void Function3S::AppendWorkArea2Fields(OutputFieldList& fields) const {
    fields.push_back(std::make_shared<const OutputField>("WA2_Primary_Street_Flag", 2, 2, 1));
    fields.push_back(std::make_shared<const OutputField>("WA2_Key_B5SC", 2, 3, 6));
    fields.push_back(std::make_shared<const OutputField>("WA2_Key_LGC", 2, 9, 2));
    fields.push_back(std::make_shared<const OutputField>("WA2_Number_of_Intersections", 2, 21, 3));
}

void Function3S::FillWorkArea1(const Row& row) {
    const Configuration& config = Config();
    // Blanking first keeps the previous row's request from leaking into fields this row leaves
    // unset.
    BlankWorkArea1();
    Put(wa1::IN_FunctionCode, FactsOf("F3S").FunctionCode);
    if (config.CompactStreetNames.Value != 0) {
        PutChar(wa1::IN_CompactNameFlag, 'C');
    }
    if (config.CrossStreetNames.Value != 0) {
        PutChar(wa1::IN_CrossStreetNamesFlag, 'E');
    }
    PutChar(wa1::IN_FixedIndicator, 'P');
    // The browse flag is sent only when the setting was set at all, and then with its own value.
    if (config.BrowseFlag.IsSet == 1) {
        Put(wa1::IN_BrowseFlag, config.BrowseFlag.Value);
    }
    if (config.F3sRealStreetsOnly.Value != 0) {
        PutChar(wa1::IN_RealStreetsOnlyFlag, 'R');
    }
    if (config.F3sRoadBed.Value != 0) {
        PutChar(wa1::IN_RoadBedFlag, 'R');
    }

    // The on-street's borough is the only one this function sends; a cross street's code still gives up
    // the borough character it carries.
    const bool byName = config.F3StreetKind.Value == StreetName;
    PutStreet(row, 1, byName, config.F3OnStreetColumn, config.F3OnStreetCodeHasBorough.Value != 0,
              config.F3OnStreetBoroughColumn);

    // The full stretch is the whole on-street: its bounds are not sent, whatever the row holds.
    const bool fullStretch = config.F3sFullStretch.Value != 0;
    // Compass 1 is still sent when the full stretch skips the cross streets.
    if (!fullStretch) {
        PutStreetValue(2, Column(row, config.F3CrossStreet1Column), byName,
                       config.F3CrossStreet1CodeHasBorough.Value != 0);
    }
    PutCompass(row, wa1::IN_CompassDirection, config.F3sUseCompass1, config.F3sCompass1Column);
    if (!fullStretch) {
        PutStreetValue(3, Column(row, config.F3CrossStreet2Column), byName,
                       config.F3CrossStreet2CodeHasBorough.Value != 0);
    }
    PutCompass(row, wa1::IN_CompassDirection2, config.F3sUseCompass2, config.F3sCompass2Column);
}

void Function3S::PutCompass(const Row& row, wa1::Field field, const IntSetting& use,
                            const IntSetting& column) {
    // When the compass is not used, its field stays blank from BlankWorkArea1.
    if (use.Value == 0) {
        return;
    }
    const std::string& compass = Column(row, column);
    // An empty column sends a blank. Otherwise only the first character is sent, so a column
    // holding "North" sends 'N'.
    PutChar(field, compass.empty() ? ' ' : compass.front());
}

std::size_t Function3S::IntersectionCount() const {
    // The three count characters at 21, held to at most 350 entries, the room MaxIntersections
    // gives.
    return ListCount({WorkArea2() + CountOffset, CountLength}, MaxIntersections);
}

void Function3S::WriteAcceptedList(RunContext& run, std::uint32_t recordId) {
    if (!listSettings_.On()) {
        return;
    }
    const char* area = WorkArea2();
    // id and listIndex are named strings because the views in values point into them and must stay
    // valid until WriteRow returns.
    const std::string id = std::to_string(recordId);
    const std::size_t count = IntersectionCount();
    for (std::size_t index = 1; index <= count; ++index) {
        const std::string listIndex = std::to_string(index);
        // Entry 1 starts at 24 and entry 2 at 79; entry 350 starts at 24 + 349 * 55 = 19219.
        const char* entry = area + FirstEntryOffset + EntryLength * (index - 1);
        const auto field = [entry](EntryField f) { return std::string_view(entry + f.Offset, f.Length); };
        // The column order differs from the order inside the entry.
        std::array<std::string_view, 10 + B7scCount> values{
            id,
            {area + PrimaryFlagOffset, 1},
            {area + KeyB5scOffset, KeyB5scLength},
            {area + KeyLgcOffset, KeyLgcLength},
            listIndex,
            field(QviFlag),
            field(GapFlag),
            field(Distance),
            field(NodeId),
            field(StreetCount),
        };
        // B7SC k lies at entry offset 15 + 8k, so at 15, 23, 31, 39 and 47, and fills columns 11
        // to 15.
        for (std::size_t k = 0; k < B7scCount; ++k) {
            values[10 + k] = {entry + FirstB7scOffset + B7scLength * k, B7scLength};
        }
        list_.WriteRow(run, values);
    }
}

std::vector<ColumnSetting> Function3S::ColumnSettings() const {
    const Configuration& config = Config();
    std::vector<ColumnSetting> settings{{"F3OnStreetColumn", config.F3OnStreetColumn.Value}};
    // The borough column is reported only when the on-street code does not carry the borough
    // itself.
    if (config.F3OnStreetCodeHasBorough.Value == 0) {
        settings.push_back({"F3OnStreetBoroughColumn", config.F3OnStreetBoroughColumn.Value});
    }
    // Same condition as FillWorkArea1: a full stretch reads no cross street columns.
    if (config.F3sFullStretch.Value == 0) {
        settings.push_back({"F3CrossStreet1Column", config.F3CrossStreet1Column.Value});
        settings.push_back({"F3CrossStreet2Column", config.F3CrossStreet2Column.Value});
    }
    if (config.F3sUseCompass1.Value != 0) {
        settings.push_back({"F3sCompass1Column", config.F3sCompass1Column.Value});
    }
    if (config.F3sUseCompass2.Value != 0) {
        settings.push_back({"F3sCompass2Column", config.F3sCompass2Column.Value});
    }
    return settings;
}

} // namespace qeltraq
