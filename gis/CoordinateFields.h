#pragma once
// Which output fields of a job hold the coordinates of its rows, from the function facts.

#include "batch/FunctionFacts.h"

#include <optional>
#include <string>
#include <vector>

namespace qeltraq::gis {

// The row of a function identifier ("F1E"); null for a function that answers with no coordinates or an
// unknown identifier.
const FunctionFacts* CoordinatesOf(const std::string& functionId);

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

// The point of an output row (column 0 the record id, then the selected fields), as it is stored:
// (longitude, latitude) or (X, Y). False when either value is missing, no decimal number (an exponent, a
// hexadecimal or "inf" is none), outside the globe (latitude +-90, longitude +-180) or outside the plane
// of the city's X/Y (InCityPlane), or both are 0.
bool PointOf(const std::vector<std::optional<std::string>>& row, const CoordinateChoice& choice, double& x,
             double& y);

// Why a job with these fields cannot be mapped, and what to add: "the selected output fields hold no
// coordinates; add WA2_Latitude and WA2_Longitude (or WA2_XCoordinate and WA2_YCoordinate) ...".
std::string NoCoordinatesMessage(const std::string& functionId, const std::vector<std::string>& fieldNames);

} // namespace qeltraq::gis
