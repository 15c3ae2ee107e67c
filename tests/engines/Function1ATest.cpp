/*
 * Tests how the 1A-family function builds requests, which work-area-2 fields it offers and how it
 * writes property lists. Request cases start from AddressConfig, change a few settings, fill work
 * area 1 from the fixed RequestRow and compare all 1200 bytes. Catalogue cases check the field
 * list for each mix of mode switch, MORV and list kind. The list fixtures run whole FBN jobs
 * through EngineJob against a scripted reply. That reply's work area 2 holds an entry count, at
 * 246 or at 360 in mode switch, followed by the entries, and the tests check the text file or
 * table that results.
 */
#include "engines/Function1A.h"

#include "tests/engines/EngineHarness.h"
#include "tests/engines/RequestDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

namespace qeltraq::test {
namespace {

// True when the messages hold the lines one after the other.
bool Contains(const std::vector<std::string>& messages, const std::vector<std::string>& lines) {
    // std::search needs the lines to appear next to each other and in order, anywhere among the
    // messages.
    return std::search(messages.begin(), messages.end(), lines.begin(), lines.end()) != messages.end();
}

using Bytes = std::vector<std::pair<std::size_t, std::string>>;

// Column positions of the request row below.
const qeltraq::Row RequestRow = {
    "120",          // 0 house number
    "MAIN STREET",  // 1 street name
    "MN",           // 2 borough
    "11234",        // 3 zip code
    "APT 3A",       // 4 unit
    "1000120001X",  // 5 whole BBL, one character too long
    "00123",        // 6 tax block
    "0045",         // 7 tax lot
    "1234567",      // 8 BIN
    "112345678901", // 9 street code with borough, one character too long without it
    "",             // 10 empty
};

// Column numbers point into RequestRow: house number 0, street 1, borough 2 (for BL too), unit 4,
// tax block 6, lot 7, BIN 8. The second member 1 marks each setting as set.
Configuration AddressConfig() {
    Configuration c;
    c.FunctionId = {"F1A", 1};
    c.F1aHouseNumberKind = {1081, 1};
    c.F1aHouseNumberColumn = {0, 1};
    c.F1aStreetKind = {1088, 1};
    c.F1aStreetColumn = {1, 1};
    c.F1aBoroughKind = {1197, 1};
    c.F1aBoroughColumn = {2, 1};
    c.BlBoroughColumn = {2, 1};
    c.BlTaxBlockColumn = {6, 1};
    c.BlTaxLotColumn = {7, 1};
    c.BnBinColumn = {8, 1};
    c.F1aUnitColumn = {4, 1};
    return c;
}

// Expected holds (offset, text) pairs that are built into a request and compared with the whole
// work area 1.
struct RequestCase {
    const char* Name;
    std::function<void(Configuration&)> Setup;
    Bytes Expected;
};

using Settings = std::vector<std::pair<std::string, std::int32_t>>;

// Turns the column settings into name/value pairs so that EXPECT_EQ compares the whole list in
// order.
Settings SettingsOf(const Function& engine) {
    Settings settings;
    for (const ColumnSetting& setting : engine.ColumnSettings()) {
        settings.emplace_back(setting.Name, setting.Value);
    }
    return settings;
}

class Function1ARequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(Function1ARequestTest, WritesTheRequestByteForByte) {
    Configuration config = AddressConfig();
    // Setup runs before the engine is built, so the engine is constructed from the changed
    // configuration.
    GetParam().Setup(config);
    Function1A engine(config);

    engine.FillWorkArea1(RequestRow);

    EXPECT_TRUE(SameRequest(Request(GetParam().Expected), {engine.WorkArea1(), 1200}));
}

// Offsets in the expectations: function code at 0, house number at 2 (sort form at 18), borough at
// 56, street name at 67 or street code at 57, and "P" at 212 in every case.
const RequestCase RequestCases[] = {
    {"AddressNumberStreetNameBorough",
     [](Configuration&) {},
     {{0, "1A"}, {2, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"HouseNumberSort",
     [](Configuration& c) { c.F1aHouseNumberKind.Value = 1082; },
     {{0, "1A"}, {18, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"FreeformWritesNoHouseNumber",
     [](Configuration& c) { c.F1aHouseNumberKind.Value = 1083; },
     {{0, "1A"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"StreetCodeWithBorough",
     [](Configuration& c) {
         c.F1aStreetKind.Value = 1089;
         c.F1aStreetColumn.Value = 9;
         // Column 9 is "112345678901". With the borough flag on, its leading "1" goes to 56 and
         // the next ten characters "1234567890" go to 57, so the last "1" is dropped.
         c.F1aStreetCodeHasBorough.Value = 1;
     },
     {{0, "1A"}, {2, "120"}, {56, "1"}, {57, "1234567890"}, {212, "P"}}},
    {"StreetCodeWithoutBorough",
     [](Configuration& c) {
         c.F1aStreetKind.Value = 1089;
         // Without the flag, the borough comes from column 2 ("MN" gives "M") and the street code
         // takes the first ten characters, "1123456789".
         c.F1aStreetColumn.Value = 9;
     },
     {{0, "1A"}, {2, "120"}, {56, "M"}, {57, "1123456789"}, {212, "P"}}},
    {"StreetCodeComparedWholeWithAlternateCodes",
     [](Configuration& c) {
         c.F1aStreetKind.Value = 1089;
         c.F1aStreetColumn.Value = 9;
         c.F1aStreetCodeHasBorough.Value = 1;
         c.AlternateBoroughCodes = 1;
         // The whole twelve-character value matches code 4, so 56 gets "4" instead of the leading
         // "1", while the street code still skips that first character.
         c.AlternateBoroughCode4 = "112345678901";
     },
     {{0, "1A"}, {2, "120"}, {56, "4"}, {57, "1234567890"}, {212, "P"}}},
    {"AlternateBoroughCode",
     [](Configuration& c) {
         c.AlternateBoroughCodes = 1;
         // "MN" matches code 1, so 56 holds "1" rather than the "M" it gets without alternate
         // codes.
         c.AlternateBoroughCode1 = "MN";
     },
     {{0, "1A"}, {2, "120"}, {56, "1"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"ZipCodeLeavesBoroughBlank",
     [](Configuration& c) {
         c.F1aBoroughKind.Value = 1201;
         // Kind 1201 reads the zip code "11234" from column 3 into 213 and leaves 56 blank.
         c.F1aBoroughColumn.Value = 3;
     },
     {{0, "1A"}, {2, "120"}, {67, "MAIN STREET"}, {212, "P"}, {213, "11234"}}},
    {"EmptyBoroughIsBlank",
     [](Configuration& c) { c.F1aBoroughColumn.Value = 10; },
     {{0, "1A"}, {2, "120"}, {67, "MAIN STREET"}, {212, "P"}}},
    // 1A makes an empty borough a single blank first, and that blank is a value like any other.
    {"EmptyBoroughIsABlankThatAnAlternateCodeMatches",
     [](Configuration& c) {
         c.F1aBoroughColumn.Value = 10;
         c.AlternateBoroughCodes = 1;
         // Code 5 is one blank, so the empty column 10 matches it and 56 gets "5".
         c.AlternateBoroughCode5 = " ";
     },
     {{0, "1A"}, {2, "120"}, {56, "5"}, {67, "MAIN STREET"}, {212, "P"}}},
    // Kinds the function does not name take the branch for any other kind: no house number, a street code,
    // a borough code.
    {"UnnamedKindsTakeTheOtherBranch",
     [](Configuration& c) {
         c.F1aHouseNumberKind.Value = 1204;
         c.F1aStreetKind.Value = 1210;
         // The house number is left out, the street name is written as a street code cut to ten
         // characters ("MAIN STREE"), and the borough "M" is still written.
         c.F1aBoroughKind.Value = 1202;
     },
     {{0, "1A"}, {56, "M"}, {57, "MAIN STREE"}, {212, "P"}}},
    {"EveryOption",
     [](Configuration& c) {
         // Together these add the unit "APT 3A" from column 4 at 218 and single letters at 314,
         // 321, 326, 328 and 329.
         c.CompactStreetNames.Value = 1;
         c.BrowseFlag = {"PX", 1};
         c.MorvDataRequest.Value = 1;
         c.ExtendedModeSwitch.Value = 1;
         c.F1aInputUnit.Value = 1;
         c.ExtendedListKind.Value = 1110;
     },
     {{0, "1A"},
      {2, "120"},
      {56, "M"},
      {67, "MAIN STREET"},
      {212, "P"},
      {218, "APT 3A"},
      {314, "L"},
      {321, "C"},
      {326, "P"},
      {328, "Y"},
      {329, "X"}}},
    {"OptionsOffOrUnset",
     [](Configuration& c) {
         // A value of 2, a BrowseFlag not marked set and list kind 1108 each add nothing to the
         // base request.
         c.CompactStreetNames.Value = 2;
         c.BrowseFlag = {"P", 0};
         c.ExtendedListKind.Value = 1108;
     },
     {{0, "1A"}, {2, "120"}, {56, "M"}, {67, "MAIN STREET"}, {212, "P"}}},
    {"FullBblUnchangedEvenWithAlternateCodes",
     [](Configuration& c) {
         c.FunctionId.Value = "FBL";
         c.BlFullBbl.Value = 1;
         c.BlBoroughColumn.Value = 5;
         c.AlternateBoroughCodes = 1;
         // Column 5 is eleven characters long: its first ten go to 185 unchanged. Even though code
         // 1 equals the whole column, 185 does not become "1".
         c.AlternateBoroughCode1 = "1000120001X";
     },
     {{0, "BL"}, {185, "1000120001"}, {212, "P"}}},
    {"BblPartsWithAlternateBorough",
     [](Configuration& c) {
         c.FunctionId.Value = "FBL";
         c.AlternateBoroughCodes = 1;
         // "MN" matches code 1, so 185 gets "1", with block "00123" at 186 and lot "0045" at 191.
         c.AlternateBoroughCode1 = "MN";
     },
     {{0, "BL"}, {185, "1"}, {186, "00123"}, {191, "0045"}, {212, "P"}}},
    {"BblPartsEmptyBoroughIsBlank",
     [](Configuration& c) {
         c.FunctionId.Value = "FBL";
         c.BlBoroughColumn.Value = 10;
     },
     {{0, "BL"}, {186, "00123"}, {191, "0045"}, {212, "P"}}},
    {"BblPartsEmptyBoroughIsBlankBeforeAnyAlternateCode",
     [](Configuration& c) {
         c.FunctionId.Value = "FBL";
         c.BlBoroughColumn.Value = 10;
         c.AlternateBoroughCodes = 1;
         // Unlike the 1A case above, the blank borough stays blank at 185 even though code 5 is a
         // blank.
         c.AlternateBoroughCode5 = " ";
     },
     {{0, "BL"}, {186, "00123"}, {191, "0045"}, {212, "P"}}},
    {"BinWithUnit",
     [](Configuration& c) {
         c.FunctionId.Value = "FBN";
         // The BIN from column 8 goes to 196 and the unit to 218.
         c.F1aInputUnit.Value = 1;
     },
     {{0, "BN"}, {196, "1234567"}, {212, "P"}, {218, "APT 3A"}}},
    {"AnyOtherIdentifierIsBn",
     [](Configuration& c) { c.FunctionId.Value = "FXX"; },
     {{0, "BN"}, {196, "1234567"}, {212, "P"}}},
};

// Each instance is named after its case's Name.
INSTANTIATE_TEST_SUITE_P(Cases, Function1ARequestTest, ::testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Function1ARequest, NothingOfAFullerRequestStaysForTheNextRow) {
    Configuration config = AddressConfig();
    config.F1aInputUnit.Value = 1;
    Function1A engine(config);
    engine.FillWorkArea1(RequestRow);

    qeltraq::Row shorter = RequestRow;
    shorter[0] = "7";
    shorter[1] = "ELM";
    shorter[4] = "";
    // The second row has a shorter house number and street and an empty unit.
    engine.FillWorkArea1(shorter);

    // This passes only if nothing of the first row remains: not "APT 3A" at 218, and not the tail
    // of "MAIN STREET" past "ELM" or of "120" past "7".
    EXPECT_TRUE(SameRequest(Request({{0, "1A"}, {2, "7"}, {56, "M"}, {67, "ELM"}, {212, "P"}}),
                            {engine.WorkArea1(), 1200}));
}

TEST(Function1AColumnSettings, NamesOnlyTheColumnsTheRequestReads) {
    Configuration config = AddressConfig();
    config.F1aStreetCodeHasBorough.Value = 1;
    config.F1aHouseNumberKind.Value = 1083;
    config.F1aInputUnit.Value = 1;
    // With a freeform house number and the street-code borough flag, the house number and borough
    // columns drop out, leaving the street and unit columns.
    EXPECT_EQ(SettingsOf(Function1A(config)), (Settings{{"F1aStreetColumn", 1}, {"F1aUnitColumn", 4}}));

    config.FunctionId.Value = "FBL";
    config.BlFullBbl.Value = 1;
    config.F1aInputUnit.Value = 0;
    // A full BBL is read from the borough column alone.
    EXPECT_EQ(SettingsOf(Function1A(config)), (Settings{{"BlBoroughColumn", 2}}));
    config.BlFullBbl.Value = 0;
    // The parts form adds the block and lot columns after it.
    EXPECT_EQ(SettingsOf(Function1A(config)),
              (Settings{{"BlBoroughColumn", 2}, {"BlTaxBlockColumn", 6}, {"BlTaxLotColumn", 7}}));

    config.FunctionId.Value = "FBN";
    // FBN reads only the BIN column.
    EXPECT_EQ(SettingsOf(Function1A(config)), (Settings{{"BnBinColumn", 8}}));
}

// Count is the total number of fields; LastOffset is the offset of the last field in work area 2.
struct CatalogueCase {
    const char* Name;
    std::int32_t ModeSwitch;
    std::int32_t Morv;
    std::int32_t ListKind;
    std::size_t Count;
    // The field that starts the group after the property fields (and after the MORV fields), and the last.
    const char* AfterProperty;
    const char* Last;
    std::int32_t LastOffset;
};

class Function1ACatalogueTest : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(Function1ACatalogueTest, OffersTheGroupsOfTheOptions) {
    const CatalogueCase& c = GetParam();
    Configuration config = AddressConfig();
    config.ExtendedModeSwitch.Value = c.ModeSwitch;
    config.MorvDataRequest.Value = c.Morv;
    config.ExtendedListKind.Value = c.ListKind;
    OutputFieldList fields;
    Function1A(config).AppendWorkArea2Fields(fields);

    ASSERT_EQ(fields.size(), c.Count);
    EXPECT_EQ(fields[33]->Name, "WA2_BID_ID");
    if (c.Morv == 1) {
        EXPECT_EQ(fields[34]->Name, "WA2_MORVBinStatus");
        EXPECT_EQ(fields[37]->Name, "WA2_MORVConflictFlag");
    }
    // The base fields are indices 0–33 and end with WA2_BID_ID. MORV adds four at 34–37, so the
    // next group starts at 38 or 34. With no list kind nothing follows, and the check is skipped
    // because the index equals the size.
    const std::size_t after = c.Morv == 1 ? 38 : 34;
    if (after < fields.size()) {
        EXPECT_EQ(fields[after]->Name, c.AfterProperty);
    }
    EXPECT_EQ(fields.back()->Name, c.Last);
    EXPECT_EQ(fields.back()->Offset, c.LastOffset);
    std::set<std::string> names;
    for (const OutputFieldPtr& field : fields) {
        EXPECT_EQ(field->WorkArea, 2) << field->Name;
        // Each field must end within the first 17750 bytes of work area 2.
        EXPECT_LE(field->Offset + field->Length, 17750) << field->Name;
        // insert returns false in .second for a name already seen.
        EXPECT_TRUE(names.insert(field->Name).second) << field->Name << " twice";
    }
}

// Worked counts: the address list adds 8 fields to the 34 base fields (42). MORV adds four base
// fields and one list field (47). The BIN list adds 2 (36), or 3 with MORV (41). Mode switch adds
// 13 or 14 whatever the list kind and ends at offset 414.
const CatalogueCase CatalogueCases[] = {
    {"ModeSwitchMorv", 1, 1, 1108, 52, "WA2_VRD_Zoning_Map", "WA2_AddrRange1StName", 414},
    {"ModeSwitch", 1, 0, 1108, 47, "WA2_VRD_Zoning_Map", "WA2_AddrRange1StName", 414},
    {"ModeSwitchWinsOverBinList", 1, 1, 1110, 52, "WA2_VRD_Zoning_Map", "WA2_AddrRange1StName", 414},
    {"AddressListMorv", 0, 1, 1108, 47, "WA2_NumberOfAddrRanges", "WA2_MORV_AddrRange1AddressBinStatus", 299},
    {"AddressList", 0, 0, 1108, 42, "WA2_NumberOfAddrRanges", "WA2_AddrRange1AddressType", 298},
    {"BinListMorv", 0, 1, 1110, 41, "WA2_NumberOfBINs", "WA2_MORV_BinListBinStatus", 257},
    {"BinList", 0, 0, 1110, 36, "WA2_NumberOfBINs", "WA2_BIN1", 250},
    {"NoListKindMorv", 0, 1, 0, 38, "", "WA2_MORVConflictFlag", 228},
    {"NoListKind", 0, 0, 0, 34, "", "WA2_BID_ID", 213},
};

INSTANTIATE_TEST_SUITE_P(Variants, Function1ACatalogueTest, ::testing::ValuesIn(CatalogueCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Function1ACatalogue, ModeSwitchGroupSitsInTheExtendedLayout) {
    Configuration config = AddressConfig();
    config.ExtendedModeSwitch.Value = 1;
    config.MorvDataRequest.Value = 1;
    OutputFieldList fields;
    Function1A(config).AppendWorkArea2Fields(fields);
    ASSERT_EQ(fields.size(), 52u);
    // In mode switch the count sits at 360, four bytes long, and the MORV status at 413 sits just
    // before the street name at 414.
    EXPECT_EQ(*fields[42], OutputField("WA2_NumberOfAddrRanges", 2, 360, 4));
    EXPECT_EQ(*fields[50], OutputField("WA2_MORV_AddrRange1AddressBinStatus", 2, 413, 1));
}

TEST(Function1ATableText, CreateTextsOfEveryVariant) {
    struct Case {
        PropertyListLayout Layout;
        bool Morv;
        const char* Columns;
    };
    const Case cases[] = {
        {PropertyListLayout::AddressList, false,
         "InputTableRecord\tINTEGER,LowHouseNumber\t\tCHAR(16),HighHouseNumber\tCHAR(16),B5SC\t\t\t\tCHAR(6),"
         "LGC\t\t\t\tCHAR(2),BIN\t\t\t\tCHAR(7),SideOfStreet\t\tCHAR(1),AddressType\t\tCHAR(1))"},
        {PropertyListLayout::AddressList, true,
         "InputTableRecord\tINTEGER,LowHouseNumber\t\tCHAR(16),HighHouseNumber\tCHAR(16),B5SC\t\t\t\tCHAR(6),"
         "LGC\t\t\t\tCHAR(2),BIN\t\t\t\tCHAR(7),SideOfStreet\t\tCHAR(1),AddressType\t\tCHAR(1),"
         "MORVBinStatus\t\tCHAR(1))"},
        {PropertyListLayout::BinList, false, "InputTableRecord\tINTEGER,BIN\t\t\t\tCHAR(7))"},
        {PropertyListLayout::BinList, true,
         "InputTableRecord\tINTEGER,BIN\t\t\t\tCHAR(7),MORVBinStatus\t\tCHAR(1))"},
        {PropertyListLayout::ModeSwitch, false,
         "InputTableRecord\tINTEGER,LowHouseNumber\t\tCHAR(16),HighHouseNumber\tCHAR(16),B5SC\t\t\t\tCHAR(6),"
         "LGC\t\t\t\tCHAR(2),BIN\t\t\t\tCHAR(7),SideOfStreet\t\tCHAR(1),AddressType\t\tCHAR(1),"
         "StreetName\t\t\tCHAR(32))"},
        {PropertyListLayout::ModeSwitch, true,
         "InputTableRecord\tINTEGER,LowHouseNumber\t\tCHAR(16),HighHouseNumber\tCHAR(16),B5SC\t\t\t\tCHAR(6),"
         "LGC\t\t\t\tCHAR(2),BIN\t\t\t\tCHAR(7),SideOfStreet\t\tCHAR(1),AddressType\t\tCHAR(1),"
         "MORVBinStatus\t\tCHAR(1),StreetName\t\t\tCHAR(32))"},
    };
    for (const Case& c : cases) {
        ListDefinition list;
        list.Name = "XL";
        // The expected texts include the tab runs between names and types. In mode switch the MORV
        // status column comes before StreetName.
        list.Columns = PropertyListColumns(c.Layout, c.Morv);
        EXPECT_EQ(CreateListTableText(list), std::string("CREATE TABLE \"XL\" (") + c.Columns);
    }
}

// One address range entry of the normal layout (53 bytes) or of the mode-switch layout (116 bytes).
std::string AddressEntry(const std::string& low, const std::string& high, const std::string& b5sc,
                         const std::string& lgc, const std::string& bin, char side, char type, char morv,
                         const std::string& street = "", std::size_t size = 53) {
    // resize cuts longer text and fills shorter text with blanks.
    auto pad = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    std::string entry =
        pad(low, 16) + pad(high, 16) + pad(b5sc, 6) + pad(lgc, 2) + pad(bin, 7) + side + type + morv;
    // The fixed fields take 16+16+6+2+7+1+1+1 = 50 bytes. The normal entry pads them to 53; mode
    // switch adds a 32-byte street name (82) and pads to 116.
    if (size == 116) {
        entry += pad(street, 32);
    }
    return pad(entry, size);
}

// Whole FBN jobs on one input row, with the list written by the scripted engine's reply.
class Function1AListTest : public ::testing::Test {
  protected:
    Function1AListTest() {
        // One input row, BIN 1234567, so each line of the list starts with record number "1".
        job.CreateInput({"BIN"}, {{"1234567"}});
        job.config.FunctionId = {"FBN", 1};
        job.config.BnBinColumn = {0, 1};
        job.config.OutputCompleteList = {1, 1};
        job.config.ExtendedListKind = {1108, 1};
        job.config.ExtendedListTable = {job.ListTable, 1};
    }

    // Sets a single reply with the given GRC; its work area 2 gets the listed pieces at their
    // offsets.
    void Reply(const std::string& grc, std::vector<std::pair<std::size_t, std::string>> workArea2) {
        Replies().Replies = {{grc, " ", "  ", " ", std::move(workArea2)}};
    }

    void TextOutput() {
        job.output.WriteToTextFiles = 1;
        job.output.OutputTableName = job.directory.File("out.txt");
        job.output.ErrorTableName = job.directory.File("err.txt");
        // The list file name is asked for through the prompter, so its answer decides where the
        // list goes.
        job.prompter.Answer = job.directory.File("list.txt");
    }

    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        const std::string text = ReadFile(job.directory.File("list.txt"));
        // Splits the file on newlines; an empty file gives no lines.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    EngineJob job;
};

TEST_F(Function1AListTest, AddressListWithMorvAsTextLines) {
    TextOutput();
    job.config.MorvDataRequest = {1, 1};
    // Count "0003" at 246, with entries 53 bytes apart at 250, 303 and 356.
    Reply("00", {{246, "0003"},
                 {250, AddressEntry("1'20", "1\"28", "123456", "01", "1000001", 'L', ' ', 'N')},
                 {303, AddressEntry("2", "8", "654321", "02", "1000002", 'R', 'V', 'Y')},
                 {356, AddressEntry("", "", "", "", "", ' ', ' ', ' ')}});
    Function1A engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    // Each field is quoted, a double quote inside is doubled, a single quote stays as it is, and
    // trailing blanks are kept. The all-blank third entry is still written.
    EXPECT_EQ(
        ReadFile(job.directory.File("list.txt")),
        "\"1\",\"1'20            \",\"1\"\"28            \",\"123456\",\"01\",\"1000001\",\"L\",\" \",\"N\"\n"
        "\"1\",\"2               \",\"8               \",\"654321\",\"02\",\"1000002\",\"R\",\"V\",\"Y\"\n"
        "\"1\",\"                \",\"                \",\"      \",\"  \",\"       \",\" \",\" \",\" \"\n");
    const std::vector<std::pair<std::string, std::string>> alerts = {
        {"Please specify a filename for the Address Range list.", "Qeltraq Corvel Edition"}};
    EXPECT_EQ(job.monitor.Alerts, alerts);
    // The suggested file name is the configured list table name.
    EXPECT_EQ(job.prompter.Suggested, std::vector<std::string>{job.ListTable});
    EXPECT_TRUE(Contains(job.monitor.Messages,
                         {"Opened FBN extended data file " + job.directory.File("list.txt"), ""}));
}

TEST_F(Function1AListTest, BinListWithoutMorvAsTextLines) {
    TextOutput();
    job.config.ExtendedListKind = {1110, 1};
    // The count "   2" with leading blanks reads as 2, so the 7-byte BINs at 250 and 257 are
    // written and the one at 264 is not. GRC "01" still writes the list here, since RejectWarnings
    // is not set.
    Reply("01", {{246, "   2"}, {250, "10000011000002"}, {264, "9999999"}});
    Function1A engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    EXPECT_EQ(ReadFile(job.directory.File("list.txt")), "\"1\",\"1000001\"\n\"1\",\"1000002\"\n");
    EXPECT_EQ(job.monitor.Alerts.at(0).first, "Please specify a filename for the BIN list.");
}

TEST_F(Function1AListTest, BinListWithMorvReadsEightByteEntries) {
    TextOutput();
    job.config.ExtendedListKind = {1110, 1};
    job.config.MorvDataRequest = {1, 1};
    // With MORV each BIN entry is 8 bytes: the BIN and one status letter.
    Reply("00", {{246, "0002"}, {250, "1000001A1000002B"}});
    Function1A engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    EXPECT_EQ(ReadFile(job.directory.File("list.txt")), "\"1\",\"1000001\",\"A\"\n\"1\",\"1000002\",\"B\"\n");
}

TEST_F(Function1AListTest, ModeSwitchReadsExtendedEntriesWhateverTheListKind) {
    TextOutput();
    job.config.ExtendedListKind = {1110, 1};
    job.config.ExtendedModeSwitch = {1, 1};
    // The 9 at 246 is ignored; mode switch reads the count at 360 and the 116-byte entry at 364.
    // With MORV off, the 'Q' is not written.
    Reply("00",
          {{246, "0009"},
           {360, "0001"},
           {364, AddressEntry("10", "20", "111111", "01", "1000001", 'L', 'P', 'Q', "MAIN STREET", 116)}});
    Function1A engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    EXPECT_EQ(ReadFile(job.directory.File("list.txt")),
              "\"1\",\"10              \",\"20              \",\"111111\",\"01\",\"1000001\",\"L\",\"P\","
              "\"MAIN STREET                     \"\n");
    // The prompt follows the list kind (BIN), even though the entries were read in the mode-switch
    // layout.
    EXPECT_EQ(job.monitor.Alerts.at(0).first, "Please specify a filename for the BIN list.");
}

TEST_F(Function1AListTest, CountsOfNothingWriteNoRows) {
    TextOutput();
    // Zero, blank, negative and non-digit counts each complete the run with an empty file.
    for (const char* count : {"0000", "    ", "-001", "ABCD"}) {
        Reply("00", {{246, count}});
        Function1A engine(job.config);
        ASSERT_TRUE(job.Run(engine)) << count;
        EXPECT_EQ(ReadFile(job.directory.File("list.txt")), "") << count;
    }
}

TEST_F(Function1AListTest, CountsAboveTheRoomStopAtTheEndOfWorkArea2) {
    TextOutput();
    struct Case {
        std::int32_t ModeSwitch;
        std::int32_t ListKind;
        std::int32_t Morv;
        std::size_t Rows;
    };
    for (const Case& c :
         {Case{0, 1108, 0, 330}, Case{0, 1110, 0, 2500}, Case{0, 1110, 1, 2187}, Case{1, 1108, 0, 149}}) {
        job.config.ExtendedModeSwitch.Value = c.ModeSwitch;
        job.config.ExtendedListKind.Value = c.ListKind;
        job.config.MorvDataRequest.Value = c.Morv;
        Reply("00", {{246, "9999"}, {360, "9999"}});
        Function1A engine(job.config);
        ASSERT_TRUE(job.Run(engine));
        EXPECT_EQ(Lines().size(), c.Rows) << c.ModeSwitch << " " << c.ListKind << " " << c.Morv;
    }
}

TEST_F(Function1AListTest, RejectedRowWritesNoList) {
    TextOutput();
    job.output.RejectWarnings = 1;
    // With RejectWarnings on, a warning GRC "01" rejects the row just as "42" does, and a rejected
    // row writes no list.
    for (const char* grc : {"42", "01"}) {
        Reply(grc, {{246, "0003"}});
        Function1A engine(job.config);
        ASSERT_TRUE(job.Run(engine));
        EXPECT_EQ(ReadFile(job.directory.File("list.txt")), "") << grc;
        EXPECT_TRUE(Contains(job.monitor.Messages, {"Of these, 1 records were rejected."})) << grc;
    }
}

TEST_F(Function1AListTest, CancelBetweenListRowsKeepsTheRowsWritten) {
    TextOutput();
    Reply("00", {{246, "0003"}});
    // The second pump after the engine call falls before the second list row, so only the first
    // line is written before the job ends.
    job.monitor.CancelAtListRow = 2;
    Function1A engine(job.config);

    EXPECT_FALSE(job.Run(engine));

    EXPECT_EQ(Lines().size(), 1u);
    const std::vector<std::string>& messages = job.monitor.Messages;
    EXPECT_NE(std::find(messages.begin(), messages.end(), "The batch job was aborted by the user."),
              messages.end());
}

TEST_F(Function1AListTest, OptionOffOpensNoListAndWritesNone) {
    TextOutput();
    job.config.OutputCompleteList.Value = 0;
    Reply("00", {{246, "0003"}});
    Function1A engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    EXPECT_TRUE(job.monitor.Alerts.empty());
    EXPECT_TRUE(job.prompter.Suggested.empty());
    // With the option off, no file is created at all, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(job.directory.File("list.txt")));
}

TEST_F(Function1AListTest, RefusedListTableDropEndsTheJobBeforeTheFirstRow) {
    // A view holding the list table's name makes the drop of the old table fail, so the job ends
    // with no engine call.
    job.connection.Execute("CREATE VIEW " + odbc::QuoteIdentifier(job.ListTable) + " AS SELECT * FROM " +
                           odbc::QuoteIdentifier(job.InputTable));
    Function1A engine(job.config);

    EXPECT_FALSE(job.Run(engine));

    EXPECT_EQ(Replies().Calls, 0);
    const std::vector<std::string>& messages = job.monitor.Messages;
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), "The database did not allow the deletion of the table."),
        messages.end());
}

// The same jobs writing the list to a table, on each database.
class Function1AListTableTest : public ::testing::TestWithParam<EngineJob::Database> {
  protected:
    Function1AListTableTest() : job(GetParam()) {
        // Two input rows, so the table gets rows for record 1 and record 2.
        job.CreateInput({"BIN"}, {{"1234567"}, {"7654321"}});
        job.config.FunctionId = {"FBN", 1};
        job.config.BnBinColumn = {0, 1};
        job.config.OutputCompleteList = {1, 1};
        job.config.ExtendedListKind = {1108, 1};
        job.config.ExtendedListTable = {job.ListTable, 1};
    }

    bool Contains(const std::vector<std::string>& lines) {
        return test::Contains(job.monitor.Messages, lines);
    }

    EngineJob job;
};

TEST_P(Function1AListTableTest, ReplacesTheTableAndWritesOneRowPerEntryOfEachAcceptedRow) {
    job.connection.Execute("CREATE TABLE " + odbc::QuoteIdentifier(job.ListTable) + " (Old INTEGER)");
    job.config.MorvDataRequest = {1, 1};
    // The first reply lists two entries. The second reply, GRC "01", has count 1, so it writes the
    // entry at 250 again for record 2.
    Replies().Replies = {{"00",
                          " ",
                          "  ",
                          " ",
                          {{246, "0002"},
                           {250, AddressEntry("1'20", "1\"28", "123456", "01", "1000001", 'L', ' ', 'N')},
                           {303, AddressEntry("2", "8", "654321", "02", "1000002", 'R', 'V', 'Y')}}},
                         {"01", " ", "  ", " ", {{246, "0001"}}}};
    Function1A engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    EXPECT_TRUE(
        Contains({"Deleting old table " + job.ListTable + "...", "Table deleted.", "",
                  "Creating new Address Range Table " + job.ListTable + "...", "Table Created.", ""}));
    // The blank address type reads back as "" because TableRows trims trailing blanks.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "1'20", "1\"28", "123456", "01", "1000001", "L", "", "N"},
        {"1", "2", "8", "654321", "02", "1000002", "R", "V", "Y"},
        {"2", "1'20", "1\"28", "123456", "01", "1000001", "L", "", "N"},
    };
    // Ordering by record and then BIN (column 6) keeps the expected order on both databases.
    EXPECT_EQ(job.TableRows(job.ListTable, "1, 6"), rows);
}

TEST_P(Function1AListTableTest, ModeSwitchCreatesTheStreetNameTableWithoutTheCreatingMessage) {
    job.config.ExtendedModeSwitch = {1, 1};
    job.config.ExtendedListKind = {1110, 1};
    // The second row's GRC "42" writes nothing. With MORV off the 'Q' is dropped, and the street
    // name is stored without its padding.
    Replies().Replies = {
        {"00",
         " ",
         "  ",
         " ",
         {{360, "0001"},
          {364, AddressEntry("10", "20", "111111", "01", "1000001", 'L', 'P', 'Q', "ELM ST", 116)}}},
        {"42", " ", "  ", " ", {}}};
    Function1A engine(job.config);

    ASSERT_TRUE(job.Run(engine));

    EXPECT_TRUE(Contains({"Table Created.", ""}));
    for (const std::string& message : job.monitor.Messages) {
        EXPECT_EQ(message.find(job.ListTable), std::string::npos) << message;
    }
    const std::vector<std::vector<std::string>> rows = {
        {"1", "10", "20", "111111", "01", "1000001", "L", "P", "ELM ST"}};
    EXPECT_EQ(job.TableRows(job.ListTable, "1"), rows);
}

// Each list table test runs once on SQLite and once on PostgreSQL, named by database.
INSTANTIATE_TEST_SUITE_P(Databases, Function1AListTableTest,
                         ::testing::Values(EngineJob::Database::Sqlite, EngineJob::Database::Postgres),
                         [](const auto& info) {
                             return info.param == EngineJob::Database::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
} // namespace qeltraq::test
