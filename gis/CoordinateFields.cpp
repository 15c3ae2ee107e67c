#include "gis/CoordinateFields.h"

#include <algorithm>

namespace qeltraq::gis {

namespace {

// MOVE WHEN MERGING into engines/FunctionFacts.h (see the header). Function 1B prefers the block face's
// position (its 1E half) and falls back to the lot's (its 1A half); functions 3 and 3C answer a stretch
// and are mapped at its "from" end.
const std::vector<FunctionCoordinates>& Facts() {
    static const CoordinatePair Point{"WA2_Latitude", "WA2_Longitude"};
    static const CoordinatePair PointXY{"WA2_XCoordinate", "WA2_YCoordinate"};
    static const std::vector<FunctionCoordinates> facts = {
        {"F1", {Point}, {PointXY}},
        {"F1E", {Point}, {PointXY}},
        {"F1A", {Point}, {PointXY}},
        {"FBL", {Point}, {PointXY}},
        {"FBN", {Point}, {PointXY}},
        {"FAP", {Point}, {PointXY}},
        {"F1B",
         {{"WA2_F1EX_Latitude", "WA2_F1EX_Longitude"}, {"WA2_F1AX_Latitude", "WA2_F1AX_Longitude"}},
         {{"WA2_F1EX_XCoordinate", "WA2_F1EX_YCoordinate"},
          {"WA2_F1AX_XCoordinate", "WA2_F1AX_YCoordinate"}}},
        {"F2", {Point}, {PointXY}},
        {"F3", {{"WA2_FromLatitude", "WA2_FromLongitude"}}, {{"WA2_FromXCoordinate", "WA2_FromYCoordinate"}}},
        {"F3C",
         {{"WA2_FromLatitude", "WA2_FromLongitude"}},
         {{"WA2_FromXCoordinate", "WA2_FromYCoordinate"}}},
    };
    return facts;
}

bool Find(const std::vector<std::string>& names, const char* name, std::size_t& index) {
    const auto it = std::find(names.begin(), names.end(), name);
    index = static_cast<std::size_t>(it - names.begin());
    return it != names.end();
}

bool Choose(const std::vector<CoordinatePair>& pairs, const std::vector<std::string>& names,
            CoordinateKind kind, CoordinateChoice& choice) {
    for (const CoordinatePair& pair : pairs) {
        std::size_t first = 0;
        std::size_t second = 0;
        if (Find(names, pair.First, first) && Find(names, pair.Second, second)) {
            choice = {kind, first, second, pair.First, pair.Second};
            return true;
        }
    }
    return false;
}

} // namespace

const FunctionCoordinates* CoordinatesOf(const std::string& functionId) {
    for (const FunctionCoordinates& facts : Facts()) {
        if (functionId == facts.FunctionId) {
            return &facts;
        }
    }
    return nullptr;
}

CoordinateChoice ChooseCoordinates(const std::string& functionId,
                                   const std::vector<std::string>& fieldNames) {
    CoordinateChoice choice;
    if (const FunctionCoordinates* facts = CoordinatesOf(functionId)) {
        if (!Choose(facts->LatLong, fieldNames, CoordinateKind::LatLong, choice)) {
            Choose(facts->CityXY, fieldNames, CoordinateKind::CityXY, choice);
        }
    }
    return choice;
}

std::string NoCoordinatesMessage(const std::string& functionId, const std::vector<std::string>& fieldNames) {
    const FunctionCoordinates* facts = CoordinatesOf(functionId);
    if (facts == nullptr) {
        return "function " + functionId +
               " answers with no coordinates, so its results cannot be exported as points";
    }
    const auto missing = [&](const CoordinatePair& pair) {
        std::size_t ignored = 0;
        std::string add;
        for (const char* name : {pair.First, pair.Second}) {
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

} // namespace qeltraq::gis
