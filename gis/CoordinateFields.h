#pragma once
// Which output fields hold the coordinates of each function's answer.
//
// MOVE WHEN MERGING: this is a fact of the one table of function facts (engines/FunctionFacts.h). Until
// that table lands it lives here: each row names, in order of preference, the latitude/longitude pairs and
// the X/Y pairs of one function's Work Area 2 catalogue (the names of engines/Function*.cpp). Functions
// 1N, 3S, D, DG and DN answer with no coordinates.

#include <string>
#include <vector>

namespace qeltraq::gis {

struct CoordinatePair {
    const char* First;  // latitude, or X
    const char* Second; // longitude, or Y
};

struct FunctionCoordinates {
    const char* FunctionId;
    std::vector<CoordinatePair> LatLong;
    std::vector<CoordinatePair> CityXY;
};

// The row of a function identifier ("F1E"); null for a function that answers with no coordinates or an
// unknown identifier.
const FunctionCoordinates* CoordinatesOf(const std::string& functionId);

enum class CoordinateKind { None, LatLong, CityXY };

// The coordinates an export uses: the first latitude/longitude pair whose two fields are both selected,
// else the first such X/Y pair. The indexes are positions in the selected field names.
struct CoordinateChoice {
    CoordinateKind Kind = CoordinateKind::None;
    std::size_t First = 0;
    std::size_t Second = 0;
    std::string FirstName;
    std::string SecondName;
};

CoordinateChoice ChooseCoordinates(const std::string& functionId, const std::vector<std::string>& fieldNames);

// Why a job with these fields cannot be mapped, and what to add: "the selected output fields hold no
// coordinates; add WA2_Latitude and WA2_Longitude (or WA2_XCoordinate and WA2_YCoordinate) ...".
std::string NoCoordinatesMessage(const std::string& functionId, const std::vector<std::string>& fieldNames);

} // namespace qeltraq::gis
