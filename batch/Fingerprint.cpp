/*
 * Computes 64-bit FNV-1a hashes: each byte is XORed into the state, then the state is multiplied
 * by the FNV prime, starting from the offset basis set in the header. Both Add overloads share
 * this step, and AddValue puts a length before each value.
 */
#include "batch/Fingerprint.h"

#include <cstdio>

namespace qeltraq {

void Fingerprint::Add(std::string_view bytes) {
    for (const char c : bytes) {
        hash_ ^= static_cast<std::uint8_t>(c);
        hash_ *= 1099511628211ull;
    }
}

void Fingerprint::Add(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        hash_ ^= b;
        hash_ *= 1099511628211ull;
    }
}

void Fingerprint::AddValue(std::string_view value) {
    char length[24];
    // For "abc" the prefix is "3:", so the bytes hashed are "3:abc".
    const int size = std::snprintf(length, sizeof length, "%zu:", value.size());
    Add(std::string_view(length, static_cast<std::size_t>(size)));
    Add(value);
}

std::string Fingerprint::Text(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::uint64_t RowFingerprint(std::span<const std::string> values) {
    Fingerprint fingerprint;
    for (const std::string& value : values) {
        fingerprint.AddValue(value);
    }
    return fingerprint.Value();
}

} // namespace qeltraq
