#pragma once
// Short fingerprints that tell whether something changed between a stopped run and its resumption: the
// job's settings, an input row. They detect accidents, not intent (64-bit FNV-1a, as sixteen hexadecimal
// digits), and are the same on every platform and build.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qeltraq {

class Fingerprint {
  public:
    void Add(std::string_view bytes);
    void Add(std::span<const std::uint8_t> bytes);
    // A value among several: its length first, so that "ab","c" and "a","bc" differ.
    void AddValue(std::string_view value);
    std::uint64_t Value() const { return hash_; }
    std::string Text() const { return Text(hash_); }
    static std::string Text(std::uint64_t value);

  private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

// The fingerprint of an input row's values, in column order.
std::uint64_t RowFingerprint(std::span<const std::string> values);

} // namespace qeltraq
