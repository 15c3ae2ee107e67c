#pragma once
// The facts of the fifteen functions in one table: the engine class that serves a function identifier, the
// code it writes into Work Area 1, the Work Area 2 it owns and passes, which return codes let a row pass,
// the list it can write and the settings it reads. The wizard, qeltraq-batch and the engines all read this
// table, so a fact is decided once. The engine library is built apart and keeps its own table of codes and
// Work Area 2 sizes; a test holds the two in step.
//
// Plain constants without any of the program's code, so that every layer can read them.

#include "batch/KindCodes.h"
#include "batch/SettingFacts.h"

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

namespace qeltraq {

enum class EngineKind {
    Function1E,
    Function1A,
    Function1B,
    FunctionAP,
    Function2,
    Function3,
    Function3C,
    Function3S,
    FunctionD
};

// Which of the return codes a row is judged by.
enum class PassRule {
    FirstCode,  // WA1_GRC alone
    EitherCode, // WA1_GRC or WA1_GRC_2: function 1B answers for its address half and its property half
};

enum class ListKind { None, PropertyList, AuxiliaryNodes, AuxiliarySegments, Intersections };

// The secondary list a function can write: the check setting that asks for it and the text setting that
// names its table or file.
struct ListFacts {
    ListKind Kind = ListKind::None;
    std::string_view OptionSetting = {};
    std::string_view NameSetting = {};
    std::string_view Meaning = {};
    // The list file's name in its messages: "Could not open F1A extended data file."
    std::string_view FileKind = "extended data file";
};

// Two output fields that together place a row: latitude and longitude, or the city's X and Y.
struct CoordinatePair {
    std::string_view First;  // latitude, or X
    std::string_view Second; // longitude, or Y
};

struct FunctionFacts {
    std::string_view FunctionId; // "F1", "F1A", ...
    EngineKind Engine;
    std::string_view FunctionCode; // two characters for WA1_IN_FunctionCode
    bool PassWorkArea2;
    std::size_t WorkArea2Size; // the buffer the engine owns, also where it is not passed; 0 for none
    PassRule Passes;
    std::string_view Description; // one line
    ListFacts List;
    std::span<const std::string_view> Reads; // the input settings the engine reads, in file order
    // Where the reply places the row, in order of preference; none for a function that answers no position.
    std::span<const CoordinatePair> LatLong = {};
    std::span<const CoordinatePair> CityXY = {};

    // The error record of such a function carries both return and reason codes.
    constexpr bool TwoReturnCodes() const { return Passes == PassRule::EitherCode; }
};

// The settings each engine reads, in file order. The general options differ by engine: function 2 never
// sends compact names, only function 1E sends the street name length, and BN has no borough to translate
// through the alternate borough codes.
// clang-format off
inline constexpr std::string_view Function1Reads[] = {
    "F1HouseNumberKind", "F1HouseNumberColumn", "F1StreetKind", "F1StreetColumn", "F1StreetCodeHasBorough",
    "F1BoroughColumn", "F1RoadBed", "F1BoroughKind", "F1ModeSwitch", "StreetNameLength", "CompactStreetNames",
    "CrossStreetNames", "AlternateBoroughCodes", "AlternateBoroughCode1", "AlternateBoroughCode2",
    "AlternateBoroughCode3", "AlternateBoroughCode4", "AlternateBoroughCode5", "BrowseFlag",
};

inline constexpr std::string_view Function1AReads[] = {
    "F1aHouseNumberKind", "F1aHouseNumberColumn", "F1aStreetKind", "F1aStreetColumn",
    "F1aStreetCodeHasBorough", "F1aBoroughColumn", "F1aBoroughKind", "ExtendedListKind", "OutputCompleteList",
    "ExtendedListTable", "MorvDataRequest", "ExtendedModeSwitch", "F1aInputUnit", "F1aUnitColumn",
    "CompactStreetNames", "AlternateBoroughCodes", "AlternateBoroughCode1", "AlternateBoroughCode2",
    "AlternateBoroughCode3", "AlternateBoroughCode4", "AlternateBoroughCode5", "BrowseFlag",
};

inline constexpr std::string_view FunctionBLReads[] = {
    "BlFullBbl", "BlBoroughColumn", "BlTaxBlockColumn", "BlTaxLotColumn", "ExtendedListKind",
    "OutputCompleteList", "ExtendedListTable", "MorvDataRequest", "ExtendedModeSwitch", "F1aInputUnit",
    "F1aUnitColumn", "CompactStreetNames", "AlternateBoroughCodes", "AlternateBoroughCode1",
    "AlternateBoroughCode2", "AlternateBoroughCode3", "AlternateBoroughCode4", "AlternateBoroughCode5",
    "BrowseFlag",
};

inline constexpr std::string_view FunctionBNReads[] = {
    "BnBinColumn", "ExtendedListKind", "OutputCompleteList", "ExtendedListTable", "MorvDataRequest",
    "ExtendedModeSwitch", "F1aInputUnit", "F1aUnitColumn", "CompactStreetNames", "BrowseFlag",
};

inline constexpr std::string_view FunctionAPReads[] = {
    "ApHouseNumberKind", "ApHouseNumberColumn", "ApStreetKind", "ApStreetColumn", "ApStreetCodeHasBorough",
    "ApBoroughColumn", "ApBoroughKind", "ApModeSwitch", "CompactStreetNames", "AlternateBoroughCodes",
    "AlternateBoroughCode1", "AlternateBoroughCode2", "AlternateBoroughCode3", "AlternateBoroughCode4",
    "AlternateBoroughCode5", "BrowseFlag",
};

inline constexpr std::string_view Function1BReads[] = {
    "F1bHouseNumberKind", "F1bHouseNumberColumn", "F1bStreetKind", "F1bStreetColumn",
    "F1bStreetCodeHasBorough", "F1bBoroughColumn", "F1bBoroughKind", "F1bExtendedListKind",
    "F1bOutputCompleteList", "F1bExtendedListTable", "F1bMorvDataRequest", "F1bModeSwitch", "F1bRoadBed",
    "F1bInputUnit", "F1bUnitColumn", "CompactStreetNames", "AlternateBoroughCodes", "AlternateBoroughCode1",
    "AlternateBoroughCode2", "AlternateBoroughCode3", "AlternateBoroughCode4", "AlternateBoroughCode5",
    "BrowseFlag",
};

inline constexpr std::string_view Function2Reads[] = {
    "F2StreetKind", "F2Street1Column", "F2Street1CodeHasBorough", "F2Street1BoroughColumn", "F2Street2Column",
    "F2Street2CodeHasBorough", "F2Street2BoroughColumn", "F2UseCompassDirection", "F2CompassColumn",
    "F2OutputAuxNodes", "F2AuxNodesTable", "CrossStreetNames", "AlternateBoroughCodes",
    "AlternateBoroughCode1", "AlternateBoroughCode2", "AlternateBoroughCode3", "AlternateBoroughCode4",
    "AlternateBoroughCode5", "BrowseFlag",
};

inline constexpr std::string_view FunctionDReads[] = {
    "DStreet1Column", "DStreet1CodeHasBorough", "DStreet1BoroughColumn", "DStreet2Column",
    "DStreet2CodeHasBorough", "DStreet2BoroughColumn", "DStreet3Column", "DStreet3CodeHasBorough",
    "DStreet3BoroughColumn", "CompactStreetNames", "CrossStreetNames", "AlternateBoroughCodes",
    "AlternateBoroughCode1", "AlternateBoroughCode2", "AlternateBoroughCode3", "AlternateBoroughCode4",
    "AlternateBoroughCode5", "BrowseFlag",
};

inline constexpr std::string_view Function3Reads[] = {
    "F3StreetKind", "F3OnStreetColumn", "F3OnStreetCodeHasBorough", "F3OnStreetBoroughColumn",
    "F3CrossStreet1Column", "F3CrossStreet1CodeHasBorough", "F3CrossStreet1BoroughColumn",
    "F3CrossStreet2Column", "F3CrossStreet2CodeHasBorough", "F3CrossStreet2BoroughColumn",
    "F3OutputAuxSegments", "F3AuxSegmentsTable", "F3ModeSwitch", "CompactStreetNames", "CrossStreetNames",
    "AlternateBoroughCodes", "AlternateBoroughCode1", "AlternateBoroughCode2", "AlternateBoroughCode3",
    "AlternateBoroughCode4", "AlternateBoroughCode5", "BrowseFlag",
};

inline constexpr std::string_view Function3CReads[] = {
    "F3StreetKind", "F3OnStreetColumn", "F3OnStreetCodeHasBorough", "F3OnStreetBoroughColumn",
    "F3CrossStreet1Column", "F3CrossStreet1CodeHasBorough", "F3CrossStreet1BoroughColumn",
    "F3CrossStreet2Column", "F3CrossStreet2CodeHasBorough", "F3CrossStreet2BoroughColumn", "F3cCompassColumn",
    "F3cOutputAuxSegments", "F3cAuxSegmentsTable", "F3cModeSwitch", "CompactStreetNames", "CrossStreetNames",
    "AlternateBoroughCodes", "AlternateBoroughCode1", "AlternateBoroughCode2", "AlternateBoroughCode3",
    "AlternateBoroughCode4", "AlternateBoroughCode5", "BrowseFlag",
};

// Function 3S shares the street settings of the pages of 3 and 3C but not the cross streets' borough columns.
inline constexpr std::string_view Function3SReads[] = {
    "F3StreetKind", "F3OnStreetColumn", "F3OnStreetCodeHasBorough", "F3OnStreetBoroughColumn",
    "F3CrossStreet1Column", "F3CrossStreet1CodeHasBorough", "F3CrossStreet2Column",
    "F3CrossStreet2CodeHasBorough", "F3sOutputIntersections", "F3sIntersectionsTable", "F3sUseCompass1",
    "F3sCompass1Column", "F3sUseCompass2", "F3sCompass2Column", "F3sRealStreetsOnly", "F3sRoadBed",
    "F3sFullStretch", "CompactStreetNames", "CrossStreetNames", "AlternateBoroughCodes",
    "AlternateBoroughCode1", "AlternateBoroughCode2", "AlternateBoroughCode3", "AlternateBoroughCode4",
    "AlternateBoroughCode5", "BrowseFlag",
};

// Function 1B prefers the block face's position (its 1E half) and falls back to the lot's (its 1A half);
// functions 3 and 3C answer a stretch and are placed at its "from" end.
inline constexpr CoordinatePair PointLatLong[] = {{"WA2_Latitude", "WA2_Longitude"}};
inline constexpr CoordinatePair PointXY[] = {{"WA2_XCoordinate", "WA2_YCoordinate"}};
inline constexpr CoordinatePair Function1BLatLong[] = {{"WA2_F1EX_Latitude", "WA2_F1EX_Longitude"},
                                                       {"WA2_F1AX_Latitude", "WA2_F1AX_Longitude"}};
inline constexpr CoordinatePair Function1BXY[] = {{"WA2_F1EX_XCoordinate", "WA2_F1EX_YCoordinate"},
                                                  {"WA2_F1AX_XCoordinate", "WA2_F1AX_YCoordinate"}};
inline constexpr CoordinatePair StretchLatLong[] = {{"WA2_FromLatitude", "WA2_FromLongitude"}};
inline constexpr CoordinatePair StretchXY[] = {{"WA2_FromXCoordinate", "WA2_FromYCoordinate"}};

inline constexpr ListFacts NoList{};
inline constexpr ListFacts PropertyList{ListKind::PropertyList, "OutputCompleteList", "ExtendedListTable",
                                        "the property's address ranges or BINs, per accepted row"};

// The fifteen functions, in the order the function selection page lists their identifiers.
inline constexpr FunctionFacts FunctionTable[] = {
    {"F1", EngineKind::Function1E, "1 ", true, 1500, PassRule::FirstCode,
     "address: a house number and a street with its borough or zip code",
     NoList, Function1Reads, PointLatLong, PointXY},
    {"F1A", EngineKind::Function1A, "1A", true, 17750, PassRule::FirstCode,
     "property by address, with its address ranges or BINs",
     PropertyList, Function1AReads, PointLatLong, PointXY},
    {"F1B", EngineKind::Function1B, "1B", true, 4300, PassRule::EitherCode,
     "address and property together, each half with its own return code",
     {ListKind::PropertyList, "F1bOutputCompleteList", "F1bExtendedListTable",
      "the property's address ranges, per accepted row"},
     Function1BReads, Function1BLatLong, Function1BXY},
    {"F1E", EngineKind::Function1E, "1E", true, 1500, PassRule::FirstCode,
     "address as function 1, with the political districts",
     NoList, Function1Reads, PointLatLong, PointXY},
    {"F1N", EngineKind::Function1E, "1N", false, 1500, PassRule::FirstCode,
     "street name normalisation: a street name and its borough",
     NoList, Function1Reads},
    {"F2", EngineKind::Function2, "2W", true, 4000, PassRule::FirstCode,
     "intersection of two streets, or a node",
     {ListKind::AuxiliaryNodes, "F2OutputAuxNodes", "F2AuxNodesTable",
      "four rows per auxiliary node, for every row answered with return code 03", "Auxiliary Node file"},
     Function2Reads, PointLatLong, PointXY},
    {"F3", EngineKind::Function3, "3 ", true, 1500, PassRule::FirstCode,
     "street segment of an on-street between two cross streets",
     {ListKind::AuxiliarySegments, "F3OutputAuxSegments", "F3AuxSegmentsTable",
      "the auxiliary segments, per accepted row"},
     Function3Reads, StretchLatLong, StretchXY},
    {"F3C", EngineKind::Function3C, "3C", true, 1350, PassRule::FirstCode,
     "street segment as function 3, one side chosen by a compass direction",
     {ListKind::AuxiliarySegments, "F3cOutputAuxSegments", "F3cAuxSegmentsTable",
      "the auxiliary segments, per accepted row"},
     Function3CReads, StretchLatLong, StretchXY},
    {"F3S", EngineKind::Function3S, "3S", true, 19274, PassRule::FirstCode,
     "street stretch: the intersections along an on-street",
     {ListKind::Intersections, "F3sOutputIntersections", "F3sIntersectionsTable",
      "the intersections along the stretch, per accepted row"},
     Function3SReads},
    {"FBL", EngineKind::Function1A, "BL", true, 17750, PassRule::FirstCode,
     "property by borough, tax block and tax lot",
     PropertyList, FunctionBLReads, PointLatLong, PointXY},
    {"FBN", EngineKind::Function1A, "BN", true, 17750, PassRule::FirstCode,
     "property by building identification number",
     PropertyList, FunctionBNReads, PointLatLong, PointXY},
    {"FD", EngineKind::FunctionD, "D ", false, 0, PassRule::FirstCode,
     "street names of up to three 5-digit street codes; no Work Area 2",
     NoList, FunctionDReads},
    {"FDG", EngineKind::FunctionD, "DG", false, 0, PassRule::FirstCode,
     "street names of up to three 7-digit street codes; no Work Area 2",
     NoList, FunctionDReads},
    {"FDN", EngineKind::FunctionD, "DN", false, 0, PassRule::FirstCode,
     "street names of up to three 10-digit street codes; no Work Area 2",
     NoList, FunctionDReads},
    {"FAP", EngineKind::FunctionAP, "AP", true, 17750, PassRule::FirstCode,
     "address point of an address",
     NoList, FunctionAPReads, PointLatLong, PointXY},
};
// clang-format on

// The position of an identifier in the table, compared exactly; the table's size for an unknown one.
constexpr std::size_t FunctionIndex(std::string_view functionId) {
    std::size_t index = 0;
    while (index < std::size(FunctionTable) && FunctionTable[index].FunctionId != functionId) {
        ++index;
    }
    return index;
}

// The entry of an identifier, compared exactly; null for an unknown identifier.
constexpr const FunctionFacts* FindFunction(std::string_view functionId) {
    const std::size_t index = FunctionIndex(functionId);
    return index < std::size(FunctionTable) ? &FunctionTable[index] : nullptr;
}

// The entry of a two-character Work Area 1 function code; null for an unknown code.
constexpr const FunctionFacts* FindFunctionByCode(std::string_view functionCode) {
    for (const FunctionFacts& facts : FunctionTable) {
        if (facts.FunctionCode == functionCode) {
            return &facts;
        }
    }
    return nullptr;
}

// For the engines' constants: an identifier the table does not know stops the build.
// It compares positions, not pointers: under -fsanitize=undefined GCC 12 checks every pointer against null
// at run time and will not take such a comparison as a constant expression.
consteval const FunctionFacts& FactsOf(std::string_view functionId) {
    const std::size_t index = FunctionIndex(functionId);
    if (index == std::size(FunctionTable)) {
        throw "no such function identifier";
    }
    return FunctionTable[index];
}

// The entry an engine of one kind answers for an identifier: the identifier's own when that engine serves
// it, else `fallback`, the function such an engine asks for when made for any other identifier.
constexpr const FunctionFacts& FactsServedBy(EngineKind engine, std::string_view functionId,
                                             const FunctionFacts& fallback) {
    const FunctionFacts* facts = FindFunction(functionId);
    return facts != nullptr && facts->Engine == engine ? *facts : fallback;
}

// The rule of the function an engine answered for; an unknown code is judged by its first return code.
constexpr PassRule PassRuleOfCode(std::string_view functionCode) {
    const FunctionFacts* facts = FindFunctionByCode(functionCode);
    return facts != nullptr ? facts->Passes : PassRule::FirstCode;
}

// "00" is success and "01" success with a warning; every other code, blanks included, is a failure.
constexpr bool IsPassingCode(std::string_view code) {
    return code == "00" || code == "01";
}

// Whether a row goes to the output: a passing code under the function's rule, and no warning when warnings
// are rejected. A warning is judged by the first return code only, also under the two-code rule, so a 1B row
// with "00" and "01" is written as output.
constexpr bool RowPasses(PassRule rule, std::string_view grc, std::string_view grc2, bool rejectWarnings) {
    const bool passes = IsPassingCode(grc) || (rule == PassRule::EitherCode && IsPassingCode(grc2));
    const bool rejectedWarning = rejectWarnings && grc == "01";
    return passes && !rejectedWarning;
}

// Calls visit(const SettingFacts&) for every setting the function reads, in the order of its list.
template <class Visit> constexpr void ForEachSettingRead(const FunctionFacts& facts, Visit&& visit) {
    for (std::string_view name : facts.Reads) {
        if (const SettingFacts* setting = FindSetting(name)) {
            visit(*setting);
        }
    }
}

} // namespace qeltraq
