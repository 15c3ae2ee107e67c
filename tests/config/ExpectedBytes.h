#pragma once
// Hand-written expected bytes for the job file tests: little helpers that spell out integers, words and
// short strings byte by byte, independent of the archive writer under test.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace qeltraq::test {

using Bytes = std::vector<std::uint8_t>;

// Literal bytes.
inline Bytes& Raw(Bytes& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// A 32-bit little-endian integer.
inline Bytes& Int(Bytes& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    return Raw(out, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
}

// A 16-bit little-endian word.
inline Bytes& Word(Bytes& out, std::uint16_t value) {
    return Raw(out, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
}

// Raw text bytes, no prefix.
inline Bytes& Text(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// A string below 255 bytes: its one-byte length, then its bytes.
inline Bytes& ShortString(Bytes& out, const std::string& text) {
    if (text.size() >= 255) {
        throw std::logic_error("ShortString takes strings below 255 bytes");
    }
    out.push_back(static_cast<std::uint8_t>(text.size()));
    return Text(out, text);
}

// A scratch folder of its own for one test, also when several builds run their tests at once.
inline std::filesystem::path ScratchDir(const std::string& name) {
    return std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
}

} // namespace qeltraq::test
