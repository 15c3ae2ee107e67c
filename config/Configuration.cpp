/*
 * Reads and writes the input configuration as one flat binary sequence. Both Serialize overloads
 * walk the same ForEachSetting order, so reading and writing stay in step. The byte and file
 * helpers only wrap them. Each IntSetting and StringSetting is stored as its value followed by its
 * IsSet flag as a 32-bit integer; the bare AlternateBoroughCodes flag and the five bare codes are
 * stored as their value alone.
 */
#include "config/Configuration.h"

#include <type_traits>

namespace qeltraq {

void Configuration::Serialize(ArchiveWriter& archive) const {
    ForEachSetting([&](const char*, const auto& item) {
        using Item = std::decay_t<decltype(item)>;
        // The branch is picked at compile time from the item's type; the final static_assert stops
        // compilation if a member of another type is added to the visit list without a branch
        // here.
        if constexpr (std::is_same_v<Item, IntSetting>) {
            archive.WriteInt32(item.Value);
            archive.WriteInt32(item.IsSet);
        } else if constexpr (std::is_same_v<Item, StringSetting>) {
            archive.WriteString(item.Value);
            archive.WriteInt32(item.IsSet);
        } else if constexpr (std::is_same_v<Item, std::int32_t>) {
            archive.WriteInt32(item);
        } else {
            static_assert(std::is_same_v<Item, std::string>);
            archive.WriteString(item);
        }
    });
}

bool Configuration::Serialize(ArchiveReader& archive) {
    // Each read assigns its target only when it succeeds, and after the first failure every read fails, so
    // the items before the failure keep the values just read and the rest keep their previous values.
    ForEachSetting([&](const char*, auto& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, IntSetting>) {
            archive.ReadInt32(item.Value);
            archive.ReadInt32(item.IsSet);
        } else if constexpr (std::is_same_v<Item, StringSetting>) {
            archive.ReadString(item.Value);
            archive.ReadInt32(item.IsSet);
        } else if constexpr (std::is_same_v<Item, std::int32_t>) {
            archive.ReadInt32(item);
        } else {
            static_assert(std::is_same_v<Item, std::string>);
            archive.ReadString(item);
        }
    });
    // Success is judged once, at the end, from the reader's failure state rather than after each
    // read.
    return !archive.Failed();
}

bool Configuration::LoadBytes(std::span<const std::uint8_t> bytes, std::string* error) {
    ArchiveReader archive(bytes);
    if (!Serialize(archive)) {
        if (error != nullptr) {
            *error = archive.Error();
        }
        return false;
    }
    return true;
}

ByteBuffer Configuration::SaveBytes() const {
    ArchiveWriter archive;
    Serialize(archive);
    return archive.TakeBytes();
}

bool Configuration::LoadFile(const std::string& path) {
    ByteBuffer bytes;
    // The && skips parsing when the file cannot be read; the reason of a parse failure is not kept
    // here.
    return ReadFileBytes(path, bytes) && LoadBytes(bytes);
}

bool Configuration::SaveFile(const std::string& path) const {
    ArchiveWriter archive;
    Serialize(archive);
    // The record is built fully in memory, and the file is written only when the writer reports no
    // failure.
    return !archive.Failed() && WriteFileBytes(path, archive.Bytes());
}

} // namespace qeltraq
