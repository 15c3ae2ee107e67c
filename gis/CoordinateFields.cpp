/*
 * Picks the pair of selected output fields that holds each row's coordinates and turns a row's
 * values into a point. ChooseCoordinates looks up the function's facts and tries its
 * latitude/longitude pairs before its X/Y pairs. PointOf reads the two chosen columns of each row,
 * checks them and orders them as x, y. NoCoordinatesMessage explains a choice that found nothing.
 */
#include "gis/CoordinateFields.h"

#include "gis/AttributeTypes.h"
#include "gis/CityCrs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace qeltraq::gis {

namespace {

bool Find(const std::vector<std::string>& names, std::string_view name, std::size_t& index) {
    const auto it = std::find(names.begin(), names.end(), name);
    // On a miss INDEX ends as the size of NAMES.
    index = static_cast<std::size_t>(it - names.begin());
    return it != names.end();
}

bool Choose(std::span<const CoordinatePair> pairs, const std::vector<std::string>& names, CoordinateKind kind,
            CoordinateChoice& choice) {
    // Pairs are tried in the facts' order, and the first with both fields selected wins. CHOICE is
    // left untouched when none fits.
    for (const CoordinatePair& pair : pairs) {
        std::size_t first = 0;
        std::size_t second = 0;
        if (Find(names, pair.First, first) && Find(names, pair.Second, second)) {
            choice = {kind, first, second, std::string(pair.First), std::string(pair.Second)};
            return true;
        }
    }
    return false;
}

bool ParseNumber(const std::optional<std::string>& value, double& number) {
    if (!value) {
        return false;
    }
    const std::optional<double> parsed = ParseDecimal(*value);
    // A value that does not parse leaves NUMBER at 0.
    number = parsed.value_or(0);
    return parsed.has_value();
}

} // namespace

const FunctionFacts* CoordinatesOf(const std::string& functionId) {
    const FunctionFacts* facts = FindFunction(functionId);
    // A function with no latitude/longitude pairs counts as having no coordinates, whatever X/Y
    // pairs it lists.
    return facts != nullptr && !facts->LatLong.empty() ? facts : nullptr;
}

CoordinateChoice ChooseCoordinates(const std::string& functionId,
                                   const std::vector<std::string>& fieldNames) {
    CoordinateChoice choice;
    if (const FunctionFacts* facts = CoordinatesOf(functionId)) {
        // X/Y is only a fallback; with neither found, Kind stays None.
        if (!Choose(facts->LatLong, fieldNames, CoordinateKind::LatLong, choice)) {
            Choose(facts->CityXY, fieldNames, CoordinateKind::CityXY, choice);
        }
    }
    return choice;
}

std::string NoCoordinatesMessage(const std::string& functionId, const std::vector<std::string>& fieldNames) {
    const FunctionFacts* facts = CoordinatesOf(functionId);
    if (facts == nullptr) {
        return "function " + functionId +
               " answers with no coordinates, so its results cannot be exported as points";
    }
    // Lists only the fields of a pair that are not selected: with WA2_Latitude selected, it gives
    // "WA2_Longitude" alone.
    const auto missing = [&](const CoordinatePair& pair) {
        std::size_t ignored = 0;
        std::string add;
        for (std::string_view name : {pair.First, pair.Second}) {
            if (!Find(fieldNames, name, ignored)) {
                add += (add.empty() ? "" : " and ") + std::string(name);
            }
        }
        return add;
    };
    return "the selected output fields hold no coordinates; add " + missing(facts->LatLong.front()) +
           " (or " + missing(facts->CityXY.front()) +
           ") to the job's output fields (output type \"Custom\", \"Work Area 2 Only\" or \"WA1 and WA2\") "
           "and run it again";
}

// The point of a row, as it is stored: (longitude, latitude) or (X, Y). False when either value is
// missing, no decimal number (no exponent, no hexadecimal), off the globe or off the city's plane, or both
// are 0.
bool PointOf(const std::vector<std::optional<std::string>>& row, const CoordinateChoice& choice, double& x,
             double& y) {
    double first = 0;
    double second = 0;
    // Column 0 is the record id; the fields follow.
    if (!ParseNumber(row[choice.First + 1], first) || !ParseNumber(row[choice.Second + 1], second)) {
        return false;
    }
    // Both values 0 are refused, even though that point lies on the globe and in the plane.
    if (first == 0 && second == 0) {
        return false;
    }
    if (choice.Kind == CoordinateKind::LatLong) {
        // The first value is the latitude: 40.7 and -73.9 give x = -73.9, y = 40.7.
        if (std::fabs(first) > 90 || std::fabs(second) > 180) {
            return false;
        }
        x = second;
        y = first;
    } else {
        // X/Y stay in feet; 910000, 120000 falls at 40.5 N, 74.26 W and passes.
        if (!InCityPlane(first, second)) {
            return false;
        }
        x = first;
        y = second;
    }
    return true;
}

} // namespace qeltraq::gis
