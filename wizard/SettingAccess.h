#pragma once
// A setting of the input configuration by its name, so that the setup pages can hold their settings as data
// (names from the function facts table) rather than as code per page.

#include "config/Configuration.h"

#include <string_view>

namespace qeltraq::wizard {

// The integer setting NAME; throws std::logic_error for a name that is not an integer setting, which is a
// fault of a page's table, found by the first test that opens the page.
IntSetting& IntSettingNamed(Configuration& config, std::string_view name);
// The text setting NAME, likewise.
StringSetting& TextSettingNamed(Configuration& config, std::string_view name);

} // namespace qeltraq::wizard
