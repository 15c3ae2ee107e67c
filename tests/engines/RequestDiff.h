#pragma once
// Compares a Work Area 1 request with the one written out by hand, naming the differing bytes by offset.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qeltraq::test {

// Compares two requests and names every run of differing bytes by its offset.
inline ::testing::AssertionResult SameRequest(const std::string& expected, std::string_view actual) {
    if (expected == actual) {
        return ::testing::AssertionSuccess();
    }
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << "request of " << actual.size() << " bytes";
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (std::size_t i = 0; i < expected.size();) {
        if (expected[i] == actual[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < expected.size() && expected[end] != actual[end]) {
            ++end;
        }
        failure << "\n  at " << i << ": expected \"" << expected.substr(i, end - i) << "\", got \""
                << actual.substr(i, end - i) << "\"";
        i = end;
    }
    return failure;
}

} // namespace qeltraq::test
