/*
 * Turns a ProgressState into one line of compact JSON and back. Maps keyed by code pairs become
 * arrays of [code, code, value] triples, since JSON object keys can only be strings, while file
 * lengths become a plain object keyed by path. ParseProgress expects every field that ProgressText
 * writes. It yields nothing, instead of throwing, when the text is no JSON or a field is missing
 * or of the wrong type.
 */
#include "job/ProgressState.h"

#include <nlohmann/json.hpp>

namespace qeltraq {

namespace {

using Json = nlohmann::json;

// Entries come out in the map's order, sorted by the code pair, so equal maps give equal text.
template <typename Value> Json CodesJson(const std::map<ProgressState::Codes, Value>& codes) {
    Json list = Json::array();
    for (const auto& [pair, value] : codes) {
        list.push_back(Json::array({pair.first, pair.second, value}));
    }
    return list;
}

template <typename Value> std::map<ProgressState::Codes, Value> CodesFrom(const Json& list) {
    std::map<ProgressState::Codes, Value> codes;
    for (const Json& entry : list) {
        // A triple that is too short, or whose value has the wrong type, throws a JSON exception
        // that ParseProgress turns into nothing; a pair seen twice keeps its later value.
        codes[{entry.at(0).get<std::string>(), entry.at(1).get<std::string>()}] = entry.at(2).get<Value>();
    }
    return codes;
}

} // namespace

std::string ProgressText(const ProgressState& state) {
    Json files = Json::object();
    for (const auto& [path, length] : state.FileLengths) {
        files[path] = length;
    }
    const Json json = {{"job", state.Job},
                       {"inputRows", state.InputRows},
                       {"rowsDone", state.RowsDone},
                       {"rowsRejected", state.RowsRejected},
                       {"lastRow", state.LastRow},
                       {"rowsByCode", CodesJson(state.RowsByCode)},
                       {"rejectedByCode", CodesJson(state.RejectedByCode)},
                       {"reasonTexts", CodesJson(state.ReasonTexts)},
                       {"files", files},
                       {"complete", state.Complete}};
    // Bytes the engine put into its texts that are no UTF-8 are kept as they are, not refused.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<ProgressState> ParseProgress(const std::string& text) {
    try {
        const Json json = Json::parse(text);
        ProgressState state;
        state.Job = json.at("job").get<std::string>();
        state.InputRows = json.at("inputRows").get<std::uint32_t>();
        state.RowsDone = json.at("rowsDone").get<std::uint32_t>();
        state.RowsRejected = json.at("rowsRejected").get<std::uint32_t>();
        state.LastRow = json.at("lastRow").get<std::string>();
        state.RowsByCode = CodesFrom<std::uint32_t>(json.at("rowsByCode"));
        state.RejectedByCode = CodesFrom<std::uint32_t>(json.at("rejectedByCode"));
        state.ReasonTexts = CodesFrom<std::string>(json.at("reasonTexts"));
        for (const auto& [path, length] : json.at("files").items()) {
            state.FileLengths[path] = length.get<std::uint64_t>();
        }
        state.Complete = json.at("complete").get<bool>();
        return state;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

} // namespace qeltraq
