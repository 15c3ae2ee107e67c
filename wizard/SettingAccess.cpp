/*
 * Looks up a configuration setting by name and type by walking every setting the configuration
 * reports, and returns it by reference.
 */
#include "wizard/SettingAccess.h"

#include <stdexcept>
#include <string>
#include <type_traits>

namespace qeltraq::wizard {

namespace {

template <class T> T& SettingNamed(Configuration& config, std::string_view name) {
    T* found = nullptr;
    config.ForEachSetting([&](const char* settingName, auto& item) {
        // Only settings of type T are compared by name, so a name that belongs to a setting of
        // another type counts as not found.
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, T>) {
            if (name == settingName) {
                // The walk does not stop at a match, so if two settings of this type share a name,
                // the last one wins.
                found = &item;
            }
        }
    });
    if (found == nullptr) {
        throw std::logic_error("no such setting: " + std::string(name));
    }
    return *found;
}

} // namespace

IntSetting& IntSettingNamed(Configuration& config, std::string_view name) {
    return SettingNamed<IntSetting>(config, name);
}

StringSetting& TextSettingNamed(Configuration& config, std::string_view name) {
    return SettingNamed<StringSetting>(config, name);
}

} // namespace qeltraq::wizard
