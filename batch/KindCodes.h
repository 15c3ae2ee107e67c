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
    // The kind settings that store it; most codes belong to one (the second is then empty), the 1A and 1B
    // pages share some.
    std::array<std::string_view, 2> Settings;
    std::string_view Meaning; // one line

    constexpr bool BelongsTo(std::string_view setting) const {
        return !setting.empty() && (Settings[0] == setting || Settings[1] == setting);
    }
};

// A kind setting holds 0 when no button of its group was checked; 0 is no code of this table.
// clang-format off
inline constexpr KindCode KindCodes[] = {
    // Functions 1, 1E and 1N.
    {1033, "address_number", "Address Number", {"F1HouseNumberKind", ""},
     "the house number column holds house numbers as written"},
    {1035, "hns", "HNS", {"F1HouseNumberKind", ""},
     "the house number column holds house numbers in sort form"},
    {1036, "freeform", "None (freeform address)", {"F1HouseNumberKind", ""},
     "no house number column: the street column holds the address"},
    {1042, "street_name", "Street Name", {"F1StreetKind", ""},
     "the street column holds street names"},
    {1043, "street_code", "Street Code", {"F1StreetKind", ""},
     "the street column holds street codes"},
    {1175, "borough_code", "Borough Code", {"F1BoroughKind", ""},
     "the borough column holds borough codes"},
    {1176, "zip_code", "Zip Code", {"F1BoroughKind", ""},
     "the borough column holds zip codes"},
    // Functions 1A, BL, BN and 1B.
    {1081, "address_number", "Address Number", {"F1aHouseNumberKind", "F1bHouseNumberKind"},
     "the house number column holds house numbers as written"},
    {1082, "hns", "HNS", {"F1aHouseNumberKind", "F1bHouseNumberKind"},
     "the house number column holds house numbers in sort form"},
    {1083, "freeform", "None (freeform address)", {"F1aHouseNumberKind", "F1bHouseNumberKind"},
     "no house number column: the street column holds the address"},
    {1088, "street_name", "Street Name", {"F1aStreetKind", "F1bStreetKind"},
     "the street column holds street names"},
    {1089, "street_code", "Street Code", {"F1aStreetKind", "F1bStreetKind"},
     "the street column holds street codes"},
    {1197, "borough_code", "Borough Code", {"F1aBoroughKind", "F1bBoroughKind"},
     "the borough column holds borough codes"},
    {1201, "zip_code", "Zip Code", {"F1aBoroughKind", ""},
     "the borough column holds zip codes (function 1A)"},
    {1202, "zip_code", "Zip Code", {"F1bBoroughKind", ""},
     "the borough column holds zip codes (function 1B)"},
    {1108, "address_list", "Address List", {"ExtendedListKind", "F1bExtendedListKind"},
     "the complete list holds the property's address ranges (1B: always so; the kind picks the prompt)"},
    {1110, "bin_list", "BIN List", {"ExtendedListKind", "F1bExtendedListKind"},
     "asks for the BIN list (flag L); 1A, BL and BN without the mode switch list BINs, not address ranges"},
    // Function AP.
    {1204, "address_number", "Address Number", {"ApHouseNumberKind", ""},
     "the house number column holds house numbers as written"},
    {1205, "hns", "HNS", {"ApHouseNumberKind", ""},
     "the house number column holds house numbers in sort form"},
    {1206, "freeform", "None (freeform address)", {"ApHouseNumberKind", ""},
     "no house number column: the street column holds the address"},
    {1210, "street_name", "Street Name", {"ApStreetKind", ""},
     "the street column holds street names"},
    {1211, "street_code", "Street Code", {"ApStreetKind", ""},
     "the street column holds street codes"},
    {1216, "borough_code", "Borough Code", {"ApBoroughKind", ""},
     "the borough column holds borough codes"},
    {1217, "zip_code", "Zip Code", {"ApBoroughKind", ""},
     "the borough column holds zip codes"},
    // Function 2.
    {1125, "street_name", "Street Name", {"F2StreetKind", ""},
     "both street columns hold street names"},
    {1129, "street_code", "Street Code", {"F2StreetKind", ""},
     "both street columns hold street codes"},
    {1130, "node_id", "Node ID", {"F2StreetKind", ""},
     "the first street column holds a node identifier; no streets are sent"},
    // Functions 3, 3C and 3S.
    {1163, "street_name", "Street &Name", {"F3StreetKind", ""},
     "the on-street and cross street columns hold street names"},
    {1164, "street_code", "Street Code", {"F3StreetKind", ""},
     "the on-street and cross street columns hold street codes"},
};
// clang-format on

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
