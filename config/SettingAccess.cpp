/*
 * Finds a setting of a Configuration by its name and its exact type. Each of the four public
 * accessors forwards to one template, which visits every setting through ForEachSetting and keeps
 * the address of a match. A name that is missing, or that belongs to a setting of another type,
 * throws std::logic_error.
 */
#include "config/SettingAccess.h"

#include <stdexcept>
#include <string>
#include <type_traits>

namespace qeltraq {

namespace {

// Self is Configuration or const Configuration; T the setting type, const with it.
template <class T, class Self> T& SettingNamed(Self& config, std::string_view name) {
    T* found = nullptr;
    config.ForEachSetting([&](const char* settingName, auto& item) {
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(item)>, T>) {
            if (name == settingName) {
                // The walk does not stop at the first match, so if two settings share a name and
                // type, the later one visited is returned.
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

const IntSetting& IntSettingNamed(const Configuration& config, std::string_view name) {
    return SettingNamed<const IntSetting>(config, name);
}

StringSetting& TextSettingNamed(Configuration& config, std::string_view name) {
    return SettingNamed<StringSetting>(config, name);
}

const StringSetting& TextSettingNamed(const Configuration& config, std::string_view name) {
    return SettingNamed<const StringSetting>(config, name);
}

} // namespace qeltraq
