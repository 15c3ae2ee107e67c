#pragma once
// The function codes this library answers and the Work Area 2 each one writes. The caller owns Work Area 2
// and passes one of exactly this size; a function listed with 0 writes none, whatever pointer it is given
// (1N: its caller keeps a Work Area 2 but does not pass it).

#include <cstddef>
#include <string_view>

namespace qelgeo {

struct FunctionCode {
    std::string_view Code; // WA1_IN_FunctionCode, two characters
    std::size_t WorkArea2Size;
};

inline constexpr FunctionCode FunctionCodes[] = {
    {"1 ", 1500},  {"1A", 17750}, {"1B", 4300}, {"1E", 1500},  {"1N", 0},
    {"2W", 4000},  {"3 ", 1500},  {"3C", 1350}, {"3S", 19274}, {"BL", 17750},
    {"BN", 17750}, {"D ", 0},     {"DG", 0},    {"DN", 0},     {"AP", 17750},
};

// The Work Area 2 a function code writes; 0 for a code without one and for a code this library does not know.
constexpr std::size_t WorkArea2SizeOf(std::string_view code) {
    for (const FunctionCode& function : FunctionCodes) {
        if (function.Code == code) {
            return function.WorkArea2Size;
        }
    }
    return 0;
}

} // namespace qelgeo
