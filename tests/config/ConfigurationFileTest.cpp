/*
 * Tests the binary job file of Configuration. ForEachSetting visits every setting in file order,
 * SaveBytes and SaveFile write each one, and LoadBytes and LoadFile read them back. Expected files
 * are built by hand with the ExpectedBytes helpers, so the layout is pinned independently of the
 * archive writer. An integer setting is a 32-bit value and a 32-bit flag, a string setting is a
 * length-prefixed string and a flag, and the alternate borough entries are bare values. Loading
 * assigns each setting as it is read, so a failed load leaves the earlier settings replaced and
 * the later ones as they were.
 */
#include "config/Configuration.h"

#include "tests/config/ExpectedBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <type_traits>
#include <vector>

namespace qeltraq {
namespace {

using test::Bytes;
using test::Int;
using test::ShortString;

// `pairs` unset integer settings of a fresh configuration: value 0, flag 0.
void UnsetInts(Bytes& out, int pairs) {
    // Each integer setting contributes two 32-bit zeros, so `pairs` settings give 2 * pairs
    // integers.
    for (int i = 0; i < 2 * pairs; ++i) {
        Int(out, 0);
    }
}

// An integer setting: value, then flag.
void SetInt(Bytes& out, std::int32_t value, std::int32_t flag = 1) {
    Int(out, value);
    Int(out, flag);
}

// An unset string setting: the empty string (one zero byte), then flag 0.
void UnsetString(Bytes& out) {
    out.push_back(0x00);
    Int(out, 0);
}

// The file of a fresh configuration after the function selection page and the function 1E setup page:
// "Addresses", "F1E", the nine function 1 settings, StreetByName; everything else as constructed.
Bytes Function1EFile(std::int32_t houseNumberKind, const Bytes& tableNameItem) {
    // The "rows" count settings by their position in the list checked in
    // SettingsAreVisitedInFileOrder, where InputTableName is row 1. For example, rows 3 to 16 run
    // from BnBinColumn to OutputCompleteList, and row 17 is ExtendedListTable.
    Bytes f;
    // The item arrives already encoded, so a caller can supply the narrow or the wide string form.
    f.insert(f.end(), tableNameItem.begin(), tableNameItem.end()); // InputTableName
    // InputTableName's flag, set.
    Int(f, 1);
    ShortString(f, "F1E"); // FunctionId
    Int(f, 1);
    UnsetInts(f, 14);           // rows 3 to 16
    UnsetString(f);             // ExtendedListTable
    UnsetInts(f, 21);           // rows 18 to 38
    UnsetString(f);             // F1bExtendedListTable
    UnsetInts(f, 5);            // rows 40 to 44
    SetInt(f, houseNumberKind); // F1HouseNumberKind
    SetInt(f, 2);               // F1HouseNumberColumn
    SetInt(f, 1042);            // F1StreetKind "Street Name"
    SetInt(f, 3);               // F1StreetColumn
    SetInt(f, 0);               // F1StreetCodeHasBorough
    SetInt(f, 4);               // F1BoroughColumn
    SetInt(f, 0);               // F1RoadBed
    SetInt(f, 1175);            // F1BoroughKind "Borough Code"
    SetInt(f, 0);               // F1ModeSwitch
    UnsetInts(f, 10);           // rows 54 to 63
    UnsetString(f);             // F2AuxNodesTable
    UnsetInts(f, 20);           // rows 65 to 84
    UnsetString(f);             // F3AuxSegmentsTable
    UnsetInts(f, 3);            // rows 86 to 88
    UnsetString(f);             // F3cAuxSegmentsTable
    UnsetInts(f, 2);            // rows 90, 91
    UnsetString(f);             // F3sIntersectionsTable
    UnsetInts(f, 7);            // rows 93 to 99
    SetInt(f, 1);               // StreetByName
    UnsetString(f);             // StreetNameLength
    UnsetInts(f, 2);            // CompactStreetNames, CrossStreetNames
    // AlternateBoroughCodes is a single 32-bit value with no separate flag after it. Each of the
    // five codes is a bare string, empty here, so each is one zero byte.
    Int(f, 0);                  // AlternateBoroughCodes flag
    f.insert(f.end(), 5, 0x00); // the five codes, no flags
    UnsetString(f);             // BrowseFlag
    return f;
}

// Encodes the name with ShortString, which throws for names of 255 bytes or more.
Bytes NarrowName(const std::string& name) {
    Bytes item;
    ShortString(item, name);
    return item;
}

// Sets exactly the settings, values and flags that Function1EFile writes. SaveBytes of this
// configuration must then equal that file for the same houseNumberKind.
void VisitFunction1E(Configuration& c, std::int32_t houseNumberKind) {
    c.InputTableName = {"Addresses", 1};
    c.FunctionId = {"F1E", 1};
    c.F1HouseNumberKind = {houseNumberKind, 1};
    c.F1HouseNumberColumn = {2, 1};
    c.F1StreetKind = {1042, 1};
    c.F1StreetColumn = {3, 1};
    c.F1StreetCodeHasBorough = {0, 1};
    c.F1BoroughColumn = {4, 1};
    c.F1RoadBed = {0, 1};
    c.F1BoroughKind = {1175, 1};
    c.F1ModeSwitch = {0, 1};
    c.StreetByName = {1, 1};
}

// Gives every value and flag of the configuration a value of its own, derived from `base`.
void FillDistinct(Configuration& c, int base) {
    // i counts settings in visiting order and is shared with the text lambda, so each string also
    // carries its setting's position.
    int i = 0;
    // Appended piece by piece: GCC 12 at -O3 takes "x" + std::string for an overlapping copy
    // (-Werror=restrict, a false positive).
    const auto text = [&](char prefix) {
        std::string value(1, prefix);
        value += std::to_string(base);
        value += '_';
        value += std::to_string(i);
        return value;
    };
    // With base 3, InputTableName (visited first) gets "s3_1" with flag 5, and BnBinColumn (third)
    // gets 3003 with flag 5. Flags of base + 2 never equal 0 or 1. Two different bases give every
    // component a different value, which the truncation test relies on.
    c.ForEachSetting([&](const char*, auto& item) {
        ++i;
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, IntSetting>) {
            item = {base * 1000 + i, base + 2};
        } else if constexpr (std::is_same_v<Item, StringSetting>) {
            item = {text('s'), base + 2};
        } else if constexpr (std::is_same_v<Item, std::int32_t>) {
            item = base + 2;
        } else {
            item = text('c');
        }
    });
}

// The names and their order describe the file layout, so adding or moving a setting shifts every
// byte after it. SettingCount must equal the number of visits.
TEST(ConfigurationFile, SettingsAreVisitedInFileOrder) {
    const std::vector<std::string> expected{"InputTableName",
                                            "FunctionId",
                                            "BnBinColumn",
                                            "BlFullBbl",
                                            "BlBoroughColumn",
                                            "BlTaxBlockColumn",
                                            "BlTaxLotColumn",
                                            "F1aHouseNumberKind",
                                            "F1aHouseNumberColumn",
                                            "F1aStreetKind",
                                            "F1aStreetColumn",
                                            "F1aStreetCodeHasBorough",
                                            "F1aBoroughColumn",
                                            "F1aBoroughKind",
                                            "ExtendedListKind",
                                            "OutputCompleteList",
                                            "ExtendedListTable",
                                            "MorvDataRequest",
                                            "ExtendedModeSwitch",
                                            "F1aInputUnit",
                                            "F1aUnitColumn",
                                            "ApHouseNumberKind",
                                            "ApHouseNumberColumn",
                                            "ApStreetKind",
                                            "ApStreetColumn",
                                            "ApStreetCodeHasBorough",
                                            "ApBoroughColumn",
                                            "ApBoroughKind",
                                            "ApModeSwitch",
                                            "F1bHouseNumberKind",
                                            "F1bHouseNumberColumn",
                                            "F1bStreetKind",
                                            "F1bStreetColumn",
                                            "F1bStreetCodeHasBorough",
                                            "F1bBoroughColumn",
                                            "F1bBoroughKind",
                                            "F1bExtendedListKind",
                                            "F1bOutputCompleteList",
                                            "F1bExtendedListTable",
                                            "F1bMorvDataRequest",
                                            "F1bModeSwitch",
                                            "F1bRoadBed",
                                            "F1bInputUnit",
                                            "F1bUnitColumn",
                                            "F1HouseNumberKind",
                                            "F1HouseNumberColumn",
                                            "F1StreetKind",
                                            "F1StreetColumn",
                                            "F1StreetCodeHasBorough",
                                            "F1BoroughColumn",
                                            "F1RoadBed",
                                            "F1BoroughKind",
                                            "F1ModeSwitch",
                                            "F2StreetKind",
                                            "F2Street1Column",
                                            "F2Street1CodeHasBorough",
                                            "F2Street1BoroughColumn",
                                            "F2Street2Column",
                                            "F2Street2CodeHasBorough",
                                            "F2Street2BoroughColumn",
                                            "F2UseCompassDirection",
                                            "F2CompassColumn",
                                            "F2OutputAuxNodes",
                                            "F2AuxNodesTable",
                                            "DStreet1Column",
                                            "DStreet1CodeHasBorough",
                                            "DStreet1BoroughColumn",
                                            "DStreet2Column",
                                            "DStreet2CodeHasBorough",
                                            "DStreet2BoroughColumn",
                                            "DStreet3Column",
                                            "DStreet3CodeHasBorough",
                                            "DStreet3BoroughColumn",
                                            "F3StreetKind",
                                            "F3OnStreetColumn",
                                            "F3OnStreetCodeHasBorough",
                                            "F3OnStreetBoroughColumn",
                                            "F3CrossStreet1Column",
                                            "F3CrossStreet1CodeHasBorough",
                                            "F3CrossStreet1BoroughColumn",
                                            "F3CrossStreet2Column",
                                            "F3CrossStreet2CodeHasBorough",
                                            "F3CrossStreet2BoroughColumn",
                                            "F3OutputAuxSegments",
                                            "F3AuxSegmentsTable",
                                            "F3ModeSwitch",
                                            "F3cCompassColumn",
                                            "F3cOutputAuxSegments",
                                            "F3cAuxSegmentsTable",
                                            "F3cModeSwitch",
                                            "F3sOutputIntersections",
                                            "F3sIntersectionsTable",
                                            "F3sUseCompass1",
                                            "F3sCompass1Column",
                                            "F3sUseCompass2",
                                            "F3sCompass2Column",
                                            "F3sRealStreetsOnly",
                                            "F3sRoadBed",
                                            "F3sFullStretch",
                                            "StreetByName",
                                            "StreetNameLength",
                                            "CompactStreetNames",
                                            "CrossStreetNames",
                                            "AlternateBoroughCodes",
                                            "AlternateBoroughCode1",
                                            "AlternateBoroughCode2",
                                            "AlternateBoroughCode3",
                                            "AlternateBoroughCode4",
                                            "AlternateBoroughCode5",
                                            "BrowseFlag"};
    std::vector<std::string> visited;
    // A const configuration, so ForEachSetting must be callable without modifying it.
    const Configuration c;
    c.ForEachSetting([&](const char* name, const auto&) { visited.emplace_back(name); });
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(static_cast<int>(visited.size()), Configuration::SettingCount);
}

// The saved bytes must equal the hand-built file, two saves must give identical files, and a save
// must replace a longer existing file entirely.
TEST(ConfigurationFile, FreshConfigurationAfterOneSetupPage) {
    Configuration c;
    VisitFunction1E(c, 1033);
    const Bytes expected = Function1EFile(1033, NarrowName("Addresses"));
    // 15 strings (9 + 3 text bytes, 13 empty) and 199 integers.
    ASSERT_EQ(expected.size(), 199u * 4 + 15 + 9 + 3);
    EXPECT_EQ(c.SaveBytes(), expected);

    const auto dir = test::ScratchDir("qeltraq_tqi_test");
    std::filesystem::create_directories(dir);
    const std::string first = (dir / "first.TQI").string();
    const std::string second = (dir / "second.TQI").string();
    ASSERT_TRUE(c.SaveFile(first));
    ASSERT_TRUE(c.SaveFile(second));
    ByteBuffer firstBytes;
    ByteBuffer secondBytes;
    ASSERT_TRUE(ReadFileBytes(first, firstBytes));
    ASSERT_TRUE(ReadFileBytes(second, secondBytes));
    EXPECT_EQ(firstBytes, expected);
    EXPECT_EQ(secondBytes, expected);

    // Saving over an existing, longer file replaces it whole.
    Configuration longer;
    // FillDistinct makes every string non-empty, so this file is longer than the expected one. Any
    // leftover tail after the second save would show up in the comparison.
    FillDistinct(longer, 5);
    ASSERT_TRUE(longer.SaveFile(first));
    ASSERT_TRUE(c.SaveFile(first));
    ASSERT_TRUE(ReadFileBytes(first, firstBytes));
    EXPECT_EQ(firstBytes, expected);

    Configuration loaded;
    ASSERT_TRUE(loaded.LoadFile(first));
    // Reading the saved file must reproduce every value and flag, as compared by Configuration's
    // operator==.
    EXPECT_EQ(loaded, c);
    std::filesystem::remove_all(dir);
}

// The file differs from the 1033 one only in F1HouseNumberKind. BrowseFlag's flag stays 0 because
// the file stores that setting unset.
TEST(ConfigurationFile, FreeformAddressLoadsAs1036) {
    Configuration c;
    ASSERT_TRUE(c.LoadBytes(Function1EFile(1036, NarrowName("Addresses"))));
    EXPECT_EQ(c.F1HouseNumberKind.Value, 1036);
    EXPECT_EQ(c.F1HouseNumberKind.IsSet, 1);
    EXPECT_EQ(c.FunctionId.Value, "F1E");
    EXPECT_EQ(c.StreetByName.Value, 1);
    EXPECT_EQ(c.BrowseFlag.IsSet, 0);
}

// The fifth unit, 0xDF, is the ß of the name and becomes C3 9F in UTF-8.
TEST(ConfigurationFile, WideStringLoadsAsUtf8) {
    // "Straßen" as 7 UTF-16 units.
    const Bytes wide{0xFF, 0xFE, 0xFF, 0x07, 'S', 0, 't', 0, 'r', 0, 'a', 0, 0xDF, 0x00, 'e', 0, 'n', 0};
    Configuration c;
    ASSERT_TRUE(c.LoadBytes(Function1EFile(1033, wide)));
    EXPECT_EQ(c.InputTableName.Value, "Stra\xC3\x9F"
                                      "en");
    EXPECT_EQ(c.InputTableName.IsSet, 1);
    // A correct F1BoroughKind deep in the file shows the reader advanced past all 14 unit bytes of
    // the wide name.
    EXPECT_EQ(c.F1BoroughKind.Value, 1175);
}

// A 300-byte AlternateBoroughCode3 forces the 0xFF-plus-word prefix in mid-file. The embedded zero
// byte in StreetNameLength checks that strings are read by length, not up to a terminator. The two
// bytes appended after the last setting must not make loading fail.
TEST(ConfigurationFile, EveryItemRoundTripsAndTrailingBytesAreIgnored) {
    Configuration c;
    FillDistinct(c, 3);
    c.AlternateBoroughCode3 = std::string(300, 'x'); // a long prefix in the middle
    c.StreetNameLength.Value = std::string("a\0b", 3);
    Bytes bytes = c.SaveBytes();
    bytes.push_back(0x42);
    bytes.push_back(0x00);
    Configuration loaded;
    ASSERT_TRUE(loaded.LoadBytes(bytes));
    EXPECT_EQ(loaded, c);
}

// Flattens a configuration into its values and flags, in file order, as text.
std::vector<std::string> Components(const Configuration& c) {
    // Integers become decimal text so one vector can hold every kind. A setting with a flag yields
    // two entries and a bare value yields one, in visiting order.
    std::vector<std::string> out;
    c.ForEachSetting([&](const char*, const auto& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, IntSetting>) {
            out.push_back(std::to_string(item.Value));
            out.push_back(std::to_string(item.IsSet));
        } else if constexpr (std::is_same_v<Item, StringSetting>) {
            out.push_back(item.Value);
            out.push_back(std::to_string(item.IsSet));
        } else if constexpr (std::is_same_v<Item, std::int32_t>) {
            out.push_back(std::to_string(item));
        } else {
            out.push_back(item);
        }
    });
    return out;
}

// For every proper prefix of a saved file, loading into a different configuration must fail with
// an error. The leading components must come from the file and all later ones must keep the
// target's old values. That boundary must never move back as the cut grows.
TEST(ConfigurationFile, TruncationAtEveryByteFailsAndKeepsTheItemsBeforeTheCut) {
    Configuration file;
    FillDistinct(file, 1);
    Configuration previous;
    FillDistinct(previous, 2);
    const Bytes bytes = file.SaveBytes();
    const auto fileItems = Components(file);
    const auto previousItems = Components(previous);
    // The 214 components are 15 strings (ten string setting values and five bare codes) and 199
    // integers.
    ASSERT_EQ(fileItems.size(), 214u); // 15 strings and 199 integers

    std::size_t lastReplaced = 0;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // A fresh copy for each cut, so an earlier partial load cannot affect a later one.
        Configuration target = previous;
        std::string error;
        ASSERT_FALSE(target.LoadBytes(std::span(bytes.data(), cut), &error)) << cut;
        EXPECT_FALSE(error.empty());
        const auto items = Components(target);
        std::size_t replaced = 0;
        // A match here can only come from the file, because FillDistinct gave file and previous a
        // different value in every component.
        while (replaced < items.size() && items[replaced] == fileItems[replaced]) {
            ++replaced;
        }
        for (std::size_t i = replaced; i < items.size(); ++i) {
            ASSERT_EQ(items[i], previousItems[i]) << "cut " << cut << " item " << i;
        }
        // A longer prefix must never load fewer components.
        ASSERT_GE(replaced, lastReplaced) << cut;
        lastReplaced = replaced;
    }
    // The longest cut lacks only the final byte, which lies inside BrowseFlag's 32-bit flag. Every
    // component except that flag is therefore loaded.
    EXPECT_EQ(lastReplaced, fileItems.size() - 1); // all but the last flag

    // Cut right after the first string: its value is read, its flag is not.
    const std::size_t afterName = 1 + file.InputTableName.Value.size();
    Configuration target = previous;
    EXPECT_FALSE(target.LoadBytes(std::span(bytes.data(), afterName)));
    EXPECT_EQ(target.InputTableName.Value, file.InputTableName.Value);
    EXPECT_EQ(target.InputTableName.IsSet, previous.InputTableName.IsSet);
    // FunctionId comes after the cut and keeps both its value and its flag.
    EXPECT_EQ(target.FunctionId, previous.FunctionId);
}

// Each length claims far more bytes than the file holds. The cases are a 32-bit length of
// 0x7FFFFFF0, a wide length of 0x7FFFFFFF units, and a word length of 0x1000 with one byte
// present.
TEST(ConfigurationFile, CorruptStringLengthsFailFast) {
    struct Case {
        const char* What;
        Bytes File;
    };
    const Case cases[] = {
        {"32-bit length far beyond the file", {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b'}},
        {"wide length far beyond the file", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
        {"word length beyond the file", {0xFF, 0x00, 0x10, 'a'}},
    };
    for (const Case& c : cases) {
        Configuration target;
        target.InputTableName = {"kept", 1};
        std::string error;
        EXPECT_FALSE(target.LoadBytes(c.File, &error)) << c.What;
        // The error text must contain "claims", and InputTableName, the first setting, must keep
        // its old value.
        EXPECT_NE(error.find("claims"), std::string::npos) << error;
        EXPECT_EQ(target.InputTableName.Value, "kept") << c.What;
    }
}

// The scratch folder is removed first, so neither the file nor its folder exists, and both load
// and save must report failure.
TEST(ConfigurationFile, MissingFilesFailBothWays) {
    Configuration c;
    const auto dir = test::ScratchDir("qeltraq_tqi_missing");
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(c.LoadFile((dir / "none.TQI").string()));
    EXPECT_FALSE(c.SaveFile((dir / "none.TQI").string()));
}

} // namespace
} // namespace qeltraq
