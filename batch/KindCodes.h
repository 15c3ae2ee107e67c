#pragma once
// The radio identifiers that the setup pages store into kind settings, and so into .TQI files. The numbers
// are part of the file format; the short names are what people read and type in job files as JSON. The
// same caption has a different number on every page (house number "Address Number" is 1033 on pages 1 and
// 1E, 1081 on 1A and 1B, 1204 on AP), so a name means a code only together with its setting.
//
// Plain constants, so that the wizard, qeltraq-batch and the engines all read the same table and a missing
// code is a compile error where an engine names it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qeltraq {

struct KindCode {
    std::int32_t Code;
    std::string_view Name;    // snake_case, unique within each of its settings
    std::string_view Caption; // the radio button's caption
    std::string_view Meaning; // one line
    // The kind settings that store it; most codes belong to one (the second is then empty), the 1A and 1B
    // pages share some.
    std::array<std::string_view, 2> Settings;

    constexpr bool BelongsTo(std::string_view setting) const {
        return !setting.empty() && (Settings[0] == setting || Settings[1] == setting);
    }
};

// A kind setting holds 0 when no button of its group was checked; 0 is no code of this table.
inline constexpr KindCode KindCodes[] = {
    // Functions 1, 1E and 1N.
    {1033,
     "address_number",
     "Address Number",
     "the house number column holds house numbers as written",
     {"F1HouseNumberKind", ""}},
    {1035,
     "hns",
     "HNS",
     "the house number column holds house numbers in sort form",
     {"F1HouseNumberKind", ""}},
    {1036,
     "freeform",
     "None (freeform address)",
     "no house number column: the street column holds the address",
     {"F1HouseNumberKind", ""}},
    {1042, "street_name", "Street Name", "the street column holds street names", {"F1StreetKind", ""}},
    {1043, "street_code", "Street Code", "the street column holds street codes", {"F1StreetKind", ""}},
    {1175, "borough_code", "Borough Code", "the borough column holds borough codes", {"F1BoroughKind", ""}},
    {1176, "zip_code", "Zip Code", "the borough column holds zip codes", {"F1BoroughKind", ""}},
    // Functions 1A, BL, BN and 1B.
    {1081,
     "address_number",
     "Address Number",
     "the house number column holds house numbers as written",
     {"F1aHouseNumberKind", "F1bHouseNumberKind"}},
    {1082,
     "hns",
     "HNS",
     "the house number column holds house numbers in sort form",
     {"F1aHouseNumberKind", "F1bHouseNumberKind"}},
    {1083,
     "freeform",
     "None (freeform address)",
     "no house number column: the street column holds the address",
     {"F1aHouseNumberKind", "F1bHouseNumberKind"}},
    {1088,
     "street_name",
     "Street Name",
     "the street column holds street names",
     {"F1aStreetKind", "F1bStreetKind"}},
    {1089,
     "street_code",
     "Street Code",
     "the street column holds street codes",
     {"F1aStreetKind", "F1bStreetKind"}},
    {1197,
     "borough_code",
     "Borough Code",
     "the borough column holds borough codes",
     {"F1aBoroughKind", "F1bBoroughKind"}},
    {1201,
     "zip_code",
     "Zip Code",
     "the borough column holds zip codes (function 1A)",
     {"F1aBoroughKind", ""}},
    {1202,
     "zip_code",
     "Zip Code",
     "the borough column holds zip codes (function 1B)",
     {"F1bBoroughKind", ""}},
    {1108,
     "address_list",
     "Address List",
     "the complete list holds the property's address ranges",
     {"ExtendedListKind", "F1bExtendedListKind"}},
    {1110,
     "bin_list",
     "BIN List",
     "the complete list holds the property's building identification numbers",
     {"ExtendedListKind", "F1bExtendedListKind"}},
    // Function AP.
    {1204,
     "address_number",
     "Address Number",
     "the house number column holds house numbers as written",
     {"ApHouseNumberKind", ""}},
    {1205,
     "hns",
     "HNS",
     "the house number column holds house numbers in sort form",
     {"ApHouseNumberKind", ""}},
    {1206,
     "freeform",
     "None (freeform address)",
     "no house number column: the street column holds the address",
     {"ApHouseNumberKind", ""}},
    {1210, "street_name", "Street Name", "the street column holds street names", {"ApStreetKind", ""}},
    {1211, "street_code", "Street Code", "the street column holds street codes", {"ApStreetKind", ""}},
    {1216, "borough_code", "Borough Code", "the borough column holds borough codes", {"ApBoroughKind", ""}},
    {1217, "zip_code", "Zip Code", "the borough column holds zip codes", {"ApBoroughKind", ""}},
    // Function 2.
    {1125, "street_name", "Street Name", "both street columns hold street names", {"F2StreetKind", ""}},
    {1129, "street_code", "Street Code", "both street columns hold street codes", {"F2StreetKind", ""}},
    {1130,
     "node_id",
     "Node ID",
     "the first street column holds a node identifier; no streets are sent",
     {"F2StreetKind", ""}},
    // Functions 3, 3C and 3S.
    {1163,
     "street_name",
     "Street &Name",
     "the on-street and cross street columns hold street names",
     {"F3StreetKind", ""}},
    {1164,
     "street_code",
     "Street Code",
     "the on-street and cross street columns hold street codes",
     {"F3StreetKind", ""}},
};

// The code of a number, whatever its setting; codes are unique across the table.
constexpr const KindCode* FindKindCode(std::int32_t code) {
    for (const KindCode& kind : KindCodes) {
        if (kind.Code == code) {
            return &kind;
        }
    }
    return nullptr;
}

// The code a setting stores for a short name; nothing when the name is not one of the setting's.
constexpr std::optional<std::int32_t> KindCodeByName(std::string_view setting, std::string_view name) {
    for (const KindCode& kind : KindCodes) {
        if (kind.Name == name && kind.BelongsTo(setting)) {
            return kind.Code;
        }
    }
    return std::nullopt;
}

// For the engines' constants: a name the setting does not know stops the build.
consteval std::int32_t KindCodeOf(std::string_view setting, std::string_view name) {
    const std::optional<std::int32_t> code = KindCodeByName(setting, name);
    if (!code) {
        throw "no such kind code for this setting";
    }
    return *code;
}

} // namespace qeltraq
