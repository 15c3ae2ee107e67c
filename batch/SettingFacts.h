/*
 * Holds a compile-time table of the settings the functions read, plus a lookup by name over it.
 * Each entry pairs a name with its kind, a one-line meaning, a description of its values and its
 * first-visit default. That default is an integer or a text according to the kind. Entries are
 * grouped by the functions that read them, and settings shared by several functions appear once
 * under their group. FindSetting walks the table in order and hands back a pointer into this
 * static array rather than a copy.
 */
#pragma once
// What each input setting that a function reads means: its kind of value, the values it takes, and the value
// its setup page shows on a first visit. Names are those of Configuration::ForEachSetting. A wizard page, a
// job file editor and the checks before a run describe a setting from here rather than from their own text.

#include "batch/KindCodes.h"

#include <cstdint>
#include <string_view>

namespace qeltraq {

// Says how an entry's value is read. It also decides which default field applies: Default for
// Column, Radio and Check entries, and DefaultText for Text entries.
enum class SettingKind {
    // Every Column entry in the table defaults to 0, so a first visit points at the input table's
    // first column.
    Column, // 0-based position of a column of the input table, in the order of the columns query
    // Every Radio entry leaves Values empty and gives one of the codes as its default. What the
    // codes mean lives in KindCodes, not here.
    Radio,  // the identifier of the chosen radio button, one of KindCodes (0: none chosen)
    // Most Check entries default to 0. The street-code-has-borough settings of functions D, DG and
    // DN, and F3sOutputIntersections, default to 1. Several function 3 entries describe any
    // nonzero value as on.
    Check,  // 0 or 1
    // Text entries hold their values as text, numbers included. For example, StreetNameLength
    // holds "32", and each AlternateBoroughCode k holds the digit k by default.
    Text,   // a string
};

// One row of the table. Aggregate initialization lists the fields in declaration order; an entry
// that stops after Default leaves DefaultText empty, as every non-Text entry here does.
struct SettingFacts {
    // The key FindSetting compares against, character for character and case-sensitive, so a name
    // spelled any other way finds no entry.
    std::string_view Name;
    // Decides whether a reader consults Default or DefaultText, and whether CountsFromZero holds.
    SettingKind Kind;
    std::string_view Meaning;          // one line
    // For a Check entry it states what 0 and 1 select, such as "1: ask for it; 0: not" for the
    // road bed settings. Column entries share ColumnValues here.
    std::string_view Values;           // the values it takes; for a radio setting its codes are in KindCodes
    // Text entries carry 0 here and keep their default in DefaultText. For a Radio entry this is a
    // KindCodes code, for a Check entry 0 or 1, and for a Column entry a 0-based position.
    std::int32_t Default;              // first-visit default of an integer setting
    // Empty by default, so only Text entries supply it. The entries set it from string literals,
    // whose storage lasts for the whole program, so the view never dangles. BrowseFlag's default
    // is a single space, which its Values text lists as returning the input name.
    std::string_view DefaultText = {}; // first-visit default of a text setting

    // Column numbers count from 0: the first column of the input table is column 0.
    constexpr bool CountsFromZero() const { return Kind == SettingKind::Column; }
};

// Shared by every Column entry as its Values text, so all column settings describe their values
// the same way.
inline constexpr std::string_view ColumnValues = "0-based column position";

// An inline constexpr array, so every translation unit that includes this header sees the same
// array, built at compile time. Pointers that FindSetting returns into it therefore stay valid for
// the whole program. Functions 1A, BL and BN share the unprefixed extended data settings, while 1B
// has its own F1b-prefixed copies with their own defaults. The general options at the end are not
// tied to one function.
inline constexpr SettingFacts SettingTable[] = {
    // Functions BN and BL.
    {"BnBinColumn", SettingKind::Column, "column of the building identification number", ColumnValues, 0},
    {"BlFullBbl", SettingKind::Check, "how the BBL is given",
     "1: one column holds the whole BBL (\"Full BBL\"); 0: borough, block and lot columns (\"Borough Code\")",
     0},
    {"BlBoroughColumn", SettingKind::Column, "column of the borough code, or of the whole BBL", ColumnValues,
     0},
    {"BlTaxBlockColumn", SettingKind::Column, "column of the tax block", ColumnValues, 0},
    {"BlTaxLotColumn", SettingKind::Column, "column of the tax lot", ColumnValues, 0},
    // Function 1A.
    {"F1aHouseNumberKind", SettingKind::Radio, "what the house number column holds", "", 1081},
    {"F1aHouseNumberColumn", SettingKind::Column, "column of the house number", ColumnValues, 0},
    {"F1aStreetKind", SettingKind::Radio, "what the street column holds", "", 1088},
    {"F1aStreetColumn", SettingKind::Column, "column of the street name or code", ColumnValues, 0},
    {"F1aStreetCodeHasBorough", SettingKind::Check, "whether the street code starts with its borough code",
     "1: the borough is the code's first character; 0: it comes from the borough column", 0},
    {"F1aBoroughColumn", SettingKind::Column, "column of the borough code or zip code", ColumnValues, 0},
    {"F1aBoroughKind", SettingKind::Radio, "what the borough column holds", "", 1197},
    {"F1aInputUnit", SettingKind::Check, "whether a unit number is sent",
     "1: send the unit column; 0: no unit", 0},
    {"F1aUnitColumn", SettingKind::Column, "column of the unit number", ColumnValues, 0},
    // The extended data of functions 1A, BL and BN.
    {"ExtendedListKind", SettingKind::Radio, "what the complete list holds", "", 1108},
    {"OutputCompleteList", SettingKind::Check, "whether the complete list is written",
     "1: write the list table or file; 0: no list", 0},
    {"ExtendedListTable", SettingKind::Text, "name of the list table, or path of the list file",
     "a table name or a file path", 0, "TRAQExt"},
    {"MorvDataRequest", SettingKind::Check, "whether MORV data are asked for",
     "1: ask for them (adds MORV fields and list columns); 0: not", 0},
    {"ExtendedModeSwitch", SettingKind::Check, "whether the extended reply layout is asked for",
     "1: extended layout, always address ranges; 0: normal layout", 0},
    // Function AP.
    {"ApHouseNumberKind", SettingKind::Radio, "what the house number column holds", "", 1204},
    {"ApHouseNumberColumn", SettingKind::Column, "column of the house number", ColumnValues, 0},
    {"ApStreetKind", SettingKind::Radio, "what the street column holds", "", 1210},
    {"ApStreetColumn", SettingKind::Column, "column of the street name or code", ColumnValues, 0},
    {"ApStreetCodeHasBorough", SettingKind::Check, "whether the street code starts with its borough code",
     "1: the borough is the code's first character; 0: it comes from the borough column", 0},
    {"ApBoroughColumn", SettingKind::Column, "column of the borough code or zip code", ColumnValues, 0},
    {"ApBoroughKind", SettingKind::Radio, "what the borough column holds", "", 1216},
    {"ApModeSwitch", SettingKind::Check, "whether the extended reply layout is asked for",
     "1: extended layout; 0: normal layout", 0},
    // Function 1B.
    {"F1bHouseNumberKind", SettingKind::Radio, "what the house number column holds", "", 1081},
    {"F1bHouseNumberColumn", SettingKind::Column, "column of the house number", ColumnValues, 0},
    {"F1bStreetKind", SettingKind::Radio, "what the street column holds", "", 1088},
    {"F1bStreetColumn", SettingKind::Column, "column of the street name or code", ColumnValues, 0},
    {"F1bStreetCodeHasBorough", SettingKind::Check, "whether the street code starts with its borough code",
     "1: the borough is the code's first character; 0: it comes from the borough column", 0},
    {"F1bBoroughColumn", SettingKind::Column, "column of the borough code or zip code", ColumnValues, 0},
    {"F1bBoroughKind", SettingKind::Radio, "what the borough column holds", "", 1197},
    {"F1bExtendedListKind", SettingKind::Radio,
     "which list prompt a list file gets; the rows are address ranges either way", "", 1108},
    {"F1bOutputCompleteList", SettingKind::Check, "whether the list of address ranges is written",
     "1: write the list table or file; 0: no list", 0},
    {"F1bExtendedListTable", SettingKind::Text, "name of the list table, or path of the list file",
     "a table name or a file path", 0, "TRAQExt"},
    {"F1bMorvDataRequest", SettingKind::Check, "whether MORV data are asked for",
     "1: ask for them (adds MORV fields and a list column); 0: not", 0},
    {"F1bModeSwitch", SettingKind::Check, "whether the mode switch is sent (the page keeps it off)",
     "1: send it; 0: not", 0},
    {"F1bRoadBed", SettingKind::Check, "whether the road bed is asked for", "1: ask for it; 0: not", 0},
    {"F1bInputUnit", SettingKind::Check, "whether a unit number is sent",
     "1: send the unit column; 0: no unit", 0},
    {"F1bUnitColumn", SettingKind::Column, "column of the unit number", ColumnValues, 0},
    // Functions 1, 1E and 1N.
    {"F1HouseNumberKind", SettingKind::Radio, "what the house number column holds (1N: always freeform)", "",
     1033},
    {"F1HouseNumberColumn", SettingKind::Column, "column of the house number", ColumnValues, 0},
    {"F1StreetKind", SettingKind::Radio, "what the street column holds (1N: always street names)", "", 1042},
    {"F1StreetColumn", SettingKind::Column, "column of the street name or code", ColumnValues, 0},
    {"F1StreetCodeHasBorough", SettingKind::Check, "whether the street code starts with its borough code",
     "1: the borough is the code's first character; 0: it comes from the borough column", 0},
    {"F1BoroughColumn", SettingKind::Column, "column of the borough code or zip code", ColumnValues, 0},
    {"F1RoadBed", SettingKind::Check, "whether the road bed is asked for", "1: ask for it; 0: not", 0},
    {"F1BoroughKind", SettingKind::Radio, "what the borough column holds", "", 1175},
    {"F1ModeSwitch", SettingKind::Check, "whether the extended reply layout is asked for",
     "1: extended layout (more output fields); 0: normal layout", 0},
    // Function 2.
    {"F2StreetKind", SettingKind::Radio, "what the street columns hold, or a node identifier", "", 1125},
    {"F2Street1Column", SettingKind::Column,
     "column of the first street (of the node identifier for node_id)", ColumnValues, 0},
    {"F2Street1CodeHasBorough", SettingKind::Check,
     "whether the first street code starts with its borough code",
     "1: the borough is the code's first character; 0: it comes from the borough column", 0},
    {"F2Street1BoroughColumn", SettingKind::Column, "column of the first street's borough code", ColumnValues,
     0},
    {"F2Street2Column", SettingKind::Column, "column of the second street", ColumnValues, 0},
    {"F2Street2CodeHasBorough", SettingKind::Check,
     "whether the second street code starts with its borough code",
     "1: the borough is the code's first character; 0: it comes from the borough column", 0},
    {"F2Street2BoroughColumn", SettingKind::Column, "column of the second street's borough code",
     ColumnValues, 0},
    {"F2UseCompassDirection", SettingKind::Check, "whether a compass direction is sent",
     "1: send the compass column's first character; 0: none", 0},
    {"F2CompassColumn", SettingKind::Column, "column of the compass direction", ColumnValues, 0},
    {"F2OutputAuxNodes", SettingKind::Check, "whether the auxiliary node list is written",
     "1: write the list table or file; 0: no list", 0},
    {"F2AuxNodesTable", SettingKind::Text, "name of the auxiliary node table, or path of its file",
     "a table name or a file path", 0, ""},
    // Functions D, DG and DN.
    {"DStreet1Column", SettingKind::Column, "column of the first street code", ColumnValues, 0},
    {"DStreet1CodeHasBorough", SettingKind::Check,
     "whether the first street code starts with its borough code",
     "1: it does (\"External Borough Code\" off); 0: the borough comes from the borough column", 1},
    {"DStreet1BoroughColumn", SettingKind::Column, "column of the first street's borough code", ColumnValues,
     0},
    {"DStreet2Column", SettingKind::Column, "column of the second street code", ColumnValues, 0},
    {"DStreet2CodeHasBorough", SettingKind::Check,
     "whether the second street code starts with its borough code; its IsSet flag says the street is sent",
     "1: it does (\"External Borough Code\" off); 0: the borough comes from the borough column", 1},
    {"DStreet2BoroughColumn", SettingKind::Column, "column of the second street's borough code", ColumnValues,
     0},
    {"DStreet3Column", SettingKind::Column, "column of the third street code", ColumnValues, 0},
    {"DStreet3CodeHasBorough", SettingKind::Check,
     "whether the third street code starts with its borough code; its IsSet flag says the street is sent",
     "1: it does (\"External Borough Code\" off); 0: the borough comes from the borough column", 1},
    {"DStreet3BoroughColumn", SettingKind::Column, "column of the third street's borough code", ColumnValues,
     0},
    // Functions 3, 3C and 3S.
    {"F3StreetKind", SettingKind::Radio, "what the street columns hold", "", 1163},
    {"F3OnStreetColumn", SettingKind::Column, "column of the on-street", ColumnValues, 0},
    {"F3OnStreetCodeHasBorough", SettingKind::Check,
     "whether the on-street code starts with its borough code",
     "nonzero: the borough is the code's first character; 0: it comes from the borough column", 0},
    {"F3OnStreetBoroughColumn", SettingKind::Column, "column of the on-street's borough code", ColumnValues,
     0},
    {"F3CrossStreet1Column", SettingKind::Column, "column of the first cross street", ColumnValues, 0},
    {"F3CrossStreet1CodeHasBorough", SettingKind::Check,
     "whether the first cross street code starts with its borough code",
     "nonzero: the borough is the code's first character; 0: it comes from the borough column", 0},
    {"F3CrossStreet1BoroughColumn", SettingKind::Column, "column of the first cross street's borough code",
     ColumnValues, 0},
    {"F3CrossStreet2Column", SettingKind::Column, "column of the second cross street", ColumnValues, 0},
    {"F3CrossStreet2CodeHasBorough", SettingKind::Check,
     "whether the second cross street code starts with its borough code",
     "nonzero: the borough is the code's first character; 0: it comes from the borough column", 0},
    {"F3CrossStreet2BoroughColumn", SettingKind::Column, "column of the second cross street's borough code",
     ColumnValues, 0},
    {"F3OutputAuxSegments", SettingKind::Check, "whether the auxiliary segment list is written (function 3)",
     "1: write the list table or file; 0: no list", 0},
    {"F3AuxSegmentsTable", SettingKind::Text, "name of the auxiliary segment table, or path of its file",
     "a table name or a file path", 0, ""},
    {"F3ModeSwitch", SettingKind::Check, "whether the extended reply layout is asked for (function 3)",
     "nonzero: extended layout; 0: regular layout", 0},
    {"F3cCompassColumn", SettingKind::Column, "column of the compass direction", ColumnValues, 0},
    {"F3cOutputAuxSegments", SettingKind::Check,
     "whether the auxiliary segment list is written (function 3C)",
     "1: write the list table or file; 0: no list", 0},
    {"F3cAuxSegmentsTable", SettingKind::Text, "name of the auxiliary segment table, or path of its file",
     "a table name or a file path", 0, ""},
    {"F3cModeSwitch", SettingKind::Check, "whether the extended reply layout is asked for (function 3C)",
     "nonzero: extended layout; 0: regular layout", 0},
    {"F3sOutputIntersections", SettingKind::Check, "whether the intersection list is written",
     "nonzero: write the list table or file; 0: no list", 1},
    {"F3sIntersectionsTable", SettingKind::Text, "name of the intersection table, or path of its file",
     "a table name or a file path", 0, ""},
    {"F3sUseCompass1", SettingKind::Check, "whether a first compass direction is sent",
     "nonzero: send the column's first character; 0: none", 0},
    {"F3sCompass1Column", SettingKind::Column, "column of the first compass direction", ColumnValues, 0},
    {"F3sUseCompass2", SettingKind::Check, "whether a second compass direction is sent",
     "nonzero: send the column's first character; 0: none", 0},
    {"F3sCompass2Column", SettingKind::Column, "column of the second compass direction", ColumnValues, 0},
    {"F3sRealStreetsOnly", SettingKind::Check, "whether only real streets are asked for",
     "nonzero: real streets only; 0: all", 0},
    {"F3sRoadBed", SettingKind::Check, "whether the road bed is asked for (the page keeps it off)",
     "nonzero: ask for it; 0: not", 0},
    {"F3sFullStretch", SettingKind::Check, "whether the whole on-street is asked for",
     "nonzero: full stretch, cross streets not sent; 0: the stretch between the cross streets", 0},
    // General options.
    {"StreetNameLength", SettingKind::Text, "length of the street names returned (sent only when set)",
     "4 to 32, as digits", 0, "32"},
    {"CompactStreetNames", SettingKind::Check, "whether compact street names are asked for",
     "1: compact names; 0: not", 0},
    {"CrossStreetNames", SettingKind::Check, "whether cross street names are asked for",
     "1: cross street names; 0: not", 0},
    {"AlternateBoroughCodes", SettingKind::Check, "whether the five alternate borough codes are in use",
     "1: a borough value equal to code k stands for borough k; 0: the value's first character is the borough",
     0},
    {"AlternateBoroughCode1", SettingKind::Text, "code that stands for borough 1 (Orvane)", "any text", 0,
     "1"},
    {"AlternateBoroughCode2", SettingKind::Text, "code that stands for borough 2 (Tessel)", "any text", 0,
     "2"},
    {"AlternateBoroughCode3", SettingKind::Text, "code that stands for borough 3 (Dunmere)", "any text", 0,
     "3"},
    {"AlternateBoroughCode4", SettingKind::Text, "code that stands for borough 4 (Halvery)", "any text", 0,
     "4"},
    {"AlternateBoroughCode5", SettingKind::Text, "code that stands for borough 5 (Corriden Island)",
     "any text", 0, "5"},
    {"BrowseFlag", SettingKind::Text, "which street name the engine returns (sent only when set)",
     "\" \": the input name; \"P\": primary; \"F\": principal; \"R\": preferred", 0, " "},
};

// The facts of a setting by its ForEachSetting name; null for a setting no function reads.
constexpr const SettingFacts* FindSetting(std::string_view name) {
    // A linear scan over the whole table in declaration order. Because it is constexpr, a name
    // known at compile time can be looked up in a constant expression; at run time the cost grows
    // with the table's length.
    for (const SettingFacts& setting : SettingTable) {
        // string_view equality compares contents, so a name built at run time still matches. For
        // example, "F1RoadBed" finds the Check entry with default 0, while "f1roadbed" finds
        // nothing.
        if (setting.Name == name) {
            // The first matching entry wins. The pointer aims into SettingTable itself, so no copy
            // is made and the caller does not own it.
            return &setting;
        }
    }
    // Reached for an empty name and for any name not in the table, so a caller must test for null
    // before reading the entry.
    return nullptr;
}

} // namespace qeltraq
