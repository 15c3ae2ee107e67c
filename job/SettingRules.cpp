/*
 * Builds the messages for a job whose function identifier is unknown, or whose radio settings hold
 * codes the function does not know. The known identifiers come from FunctionTable, and each
 * setting's codes from KindCodes.
 */
#include "job/SettingRules.h"

#include "batch/FunctionFacts.h"
#include "batch/KindCodes.h"
#include "batch/SettingFacts.h"

#include <algorithm>
#include <type_traits>

namespace qeltraq {

std::string UnknownFunctionText(const std::string& functionId) {
    std::string known;
    // Identifiers are joined in FunctionTable's order, with ", " between them and none before the
    // first.
    for (const FunctionFacts& facts : FunctionTable) {
        known += (known.empty() ? "" : ", ") + std::string(facts.FunctionId);
    }
    return "The job's function identifier \"" + functionId + "\" is unknown; it is one of " + known + ".";
}

std::vector<std::string> UnknownKindCodes(const Configuration& config) {
    std::vector<std::string> problems;
    const FunctionFacts* facts = FindFunction(config.FunctionId.Value);
    // An unknown function yields no notes, since there is no list of settings it reads.
    if (facts == nullptr) {
        return problems;
    }
    config.ForEachSetting([&](const char* name, const auto& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, IntSetting>) {
            const SettingFacts* setting = FindSetting(name);
            const bool read = std::find(facts->Reads.begin(), facts->Reads.end(), name) != facts->Reads.end();
            // Only integer settings are checked, and only those that are radio choices, read by
            // the function and nonzero.
            if (setting == nullptr || setting->Kind != SettingKind::Radio || !read || item.Value == 0) {
                return;
            }
            std::string allowed;
            // A code of this setting equal to the value ends the check. Otherwise every code of
            // the setting is listed as Name = Code.
            for (const KindCode& code : KindCodes) {
                if (code.BelongsTo(name)) {
                    if (code.Code == item.Value) {
                        return;
                    }
                    allowed += (allowed.empty() ? "" : ", ") + std::string(code.Name) + " = " +
                               std::to_string(code.Code);
                }
            }
            problems.push_back("The setting " + std::string(name) + " holds " + std::to_string(item.Value) +
                               ", which function " + config.FunctionId.Value + " does not know; it takes " +
                               allowed + ". The run takes it as any code not named there.");
        }
    });
    return problems;
}

} // namespace qeltraq
