/*
 * Finds the list's two settings by the names in the facts table, and reports the list name only
 * when the option asks for it.
 */
#include "engines/ListSettings.h"

#include "config/SettingAccess.h"

namespace qeltraq {

ListSettings::ListSettings(const Configuration& config, const ListFacts& list)
    : option_(IntSettingNamed(config, list.OptionSetting)),
      name_(TextSettingNamed(config, list.NameSetting)) {}

std::vector<std::string> ListSettings::Names() const {
    if (!On()) {
        return {};
    }
    return {Name()};
}

} // namespace qeltraq
