#pragma once
// A setting of the input configuration by its name, so that its readers can hold their settings as data
// (names from the function facts table) rather than as code per function: the setup pages, and the engines
// for their lists.

#include "config/Configuration.h"

#include <string_view>

namespace qeltraq {

// The integer setting NAME; throws std::logic_error for a name that is not an integer setting, which is a
// fault of the caller's table, found by the first test that reads it.
IntSetting& IntSettingNamed(Configuration& config, std::string_view name);
const IntSetting& IntSettingNamed(const Configuration& config, std::string_view name);
// The text setting NAME, likewise.
StringSetting& TextSettingNamed(Configuration& config, std::string_view name);
const StringSetting& TextSettingNamed(const Configuration& config, std::string_view name);

} // namespace qeltraq
