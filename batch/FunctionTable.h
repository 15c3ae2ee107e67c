#pragma once
// Which engine class serves a function identifier, the code it writes into Work Area 1 and the Work Area 2
// it owns.

#include <cstddef>
#include <optional>
#include <string_view>

namespace qeltraq {

enum class EngineKind {
    Function1E,
    Function1A,
    Function1B,
    FunctionAP,
    Function2,
    Function3,
    Function3C,
    Function3S,
    FunctionD
};

struct FunctionInfo {
    std::string_view FunctionId; // "F1", "F1A", ...
    EngineKind Engine;
    std::string_view FunctionCode; // two characters for WA1_IN_FunctionCode
    bool PassWorkArea2;
    std::size_t WorkArea2Size; // 0 when the engine has no Work Area 2
};

// The fifteen functions, in the order the function selection page lists their identifiers.
inline constexpr FunctionInfo FunctionTable[] = {
    {"F1", EngineKind::Function1E, "1 ", true, 1500},   {"F1A", EngineKind::Function1A, "1A", true, 17750},
    {"F1B", EngineKind::Function1B, "1B", true, 4300},  {"F1E", EngineKind::Function1E, "1E", true, 1500},
    {"F1N", EngineKind::Function1E, "1N", false, 1500}, {"F2", EngineKind::Function2, "2W", true, 4000},
    {"F3", EngineKind::Function3, "3 ", true, 1500},    {"F3C", EngineKind::Function3C, "3C", true, 1350},
    {"F3S", EngineKind::Function3S, "3S", true, 19274}, {"FBL", EngineKind::Function1A, "BL", true, 17750},
    {"FBN", EngineKind::Function1A, "BN", true, 17750}, {"FD", EngineKind::FunctionD, "D ", false, 0},
    {"FDG", EngineKind::FunctionD, "DG", false, 0},     {"FDN", EngineKind::FunctionD, "DN", false, 0},
    {"FAP", EngineKind::FunctionAP, "AP", true, 17750},
};

// The entry of an identifier, compared exactly; nothing for an unknown identifier.
constexpr std::optional<FunctionInfo> FindFunction(std::string_view functionId) {
    for (const FunctionInfo& info : FunctionTable) {
        if (info.FunctionId == functionId) {
            return info;
        }
    }
    return std::nullopt;
}

} // namespace qeltraq
