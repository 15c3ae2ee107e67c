/*
 * Matches a loaded output field list against the fields available now, and builds the fixed
 * message texts shown around loading and saving. CheckSelectedFields first indexes the available
 * fields by a text key. It then needs one hash lookup per loaded entry instead of a scan of the
 * available list.
 */
#include "config/SelectedFieldsCheck.h"

#include <unordered_map>

namespace qeltraq {

namespace {

// The compared members as one text, so that the first available field of each key is found by hashing.
std::string MatchKey(const OutputField& field) {
    // Name "BIN", work area 1, offset 10 and length 7 give "BIN", a NUL, then "1,10,7,"; the NUL
    // and commas keep the parts from running together.
    std::string key = field.Name;
    key.push_back('\0');
    for (std::int32_t number : {field.WorkArea, field.Offset, field.Length}) {
        key += std::to_string(number);
        key.push_back(',');
    }
    return key;
}

} // namespace

SelectedFieldsCheckResult CheckSelectedFields(const OutputFieldList& loaded,
                                              const OutputFieldList& available) {
    std::unordered_map<std::string, OutputFieldPtr> firstByKey;
    firstByKey.reserve(available.size());
    for (const OutputFieldPtr& candidate : available) {
        if (candidate) {
            firstByKey.try_emplace(MatchKey(*candidate), candidate); // keeps the first of equal keys
        }
    }
    SelectedFieldsCheckResult result;
    result.Selected.reserve(loaded.size());
    // Each kept entry is replaced by the available field's own pointer, so the result shares
    // objects with the available list; a loaded duplicate stays duplicated.
    for (const OutputFieldPtr& entry : loaded) {
        OutputFieldPtr match;
        if (entry) {
            if (auto found = firstByKey.find(MatchKey(*entry)); found != firstByKey.end()) {
                match = found->second;
            }
        }
        if (match) {
            result.Selected.push_back(std::move(match));
        } else {
            result.AnyDropped = true;
        }
    }
    return result;
}

std::string SelectedFieldsWarning(const std::string& path) {
    return "The saved configuration in file " + path +
           " was created with a different function or input table in mind than that with which you are "
           "currently working. As a result, some or all of the output fields specified by this file can not "
           "be "
           "used and will not appear in the Selected Fields list.";
}

std::string LoadFailedMessage(const std::string& path) {
    return "Could not load configuration file " + path + ".";
}

std::string SaveFailedMessage(const std::string& path) {
    return "Could not save configuration file " + path + ".";
}

std::string SaveSucceededMessage(const std::string& path) {
    return "File " + path + " successfully saved.";
}

std::string LoadSucceededMessage(const std::string& path) {
    return "File " + path + " successfully loaded.";
}

} // namespace qeltraq
