// Loading a corrupt job file that claims huge lengths or counts must not allocate in proportion to the claim.
// This unit replaces the global allocation functions of the test program to record the largest request made
// while a probe is active.

#include "config/Configuration.h"
#include "config/OutputConfiguration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> probing{false};
std::atomic<std::size_t> largestRequest{0};

void* Allocate(std::size_t size) {
    if (probing.load(std::memory_order_relaxed)) {
        std::size_t seen = largestRequest.load(std::memory_order_relaxed);
        while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace qeltraq {
namespace {

struct ClaimCase {
    const char* What;
    bool Output; // a .TQO rather than a .TQI
    std::vector<std::uint8_t> File;
};

TEST(AllocationLimit, HugeClaimsFailWithoutLargeAllocations) {
    const ClaimCase cases[] = {
        {"string of 4 GiB", false, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}},
        {"wide string of 2 G units", false, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
        {"count of 2 G entries", true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00}},
        {"count of 0xFFFE entries", true, {0xFE, 0xFF, 0x00, 0x00}},
        {"field name of 4 GiB", true, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0B, 0x00, 'O',
                                       'u',  't',  'p',  'u',  't',  'F',  'i',  'e',  'l',
                                       'd',  0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"class name of 64 KiB", true, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 'O'}},
    };
    for (const ClaimCase& c : cases) {
        Configuration input;
        OutputConfiguration output;
        largestRequest = 0;
        probing = true;
        const bool loaded = c.Output ? output.LoadBytes(c.File) : input.LoadBytes(c.File);
        probing = false;
        EXPECT_FALSE(loaded) << c.What;
        EXPECT_LT(largestRequest.load(), 4096u) << c.What;
    }

    // The probe does see allocations: a real 20000-byte string is allocated when it is read.
    std::vector<std::uint8_t> real{0xFF, 0x20, 0x4E};
    real.resize(real.size() + 20000, 'x');
    Configuration input;
    largestRequest = 0;
    probing = true;
    input.LoadBytes(real);
    probing = false;
    EXPECT_GE(largestRequest.load(), 20000u);
    EXPECT_EQ(input.InputTableName.Value.size(), 20000u);
}

} // namespace
} // namespace qeltraq
