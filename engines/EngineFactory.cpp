/*
 * Turns a configuration into its engine in two steps. The function identifier is looked up in the
 * function facts, and the engine kind recorded there picks the class to construct. Each engine is
 * given the configuration it serves. Both an unknown identifier and a kind without a case give a
 * null pointer, so callers must test the result.
 */
#include "engines/EngineFactory.h"

#include "batch/FunctionFacts.h"
#include "engines/Function1A.h"
#include "engines/Function1B.h"
#include "engines/Function1E.h"
#include "engines/Function2.h"
#include "engines/Function3.h"
#include "engines/Function3C.h"
#include "engines/Function3S.h"
#include "engines/FunctionAP.h"
#include "engines/FunctionD.h"

namespace qeltraq {

namespace {

std::unique_ptr<Function> MakeEngine(EngineKind kind, const Configuration& config) {
    switch (kind) {
    case EngineKind::Function1E:
        return std::make_unique<Function1E>(config);
    case EngineKind::Function1A:
        return std::make_unique<Function1A>(config);
    case EngineKind::Function1B:
        return std::make_unique<Function1B>(config);
    case EngineKind::FunctionAP:
        return std::make_unique<FunctionAP>(config);
    case EngineKind::Function2:
        return std::make_unique<Function2>(config);
    case EngineKind::Function3:
        return std::make_unique<Function3>(config);
    case EngineKind::Function3C:
        return std::make_unique<Function3C>(config);
    case EngineKind::Function3S:
        return std::make_unique<Function3S>(config);
    case EngineKind::FunctionD:
        return std::make_unique<FunctionD>(config);
    // An engine kind with no case here yields null, just as an unknown identifier does.
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<Function> MakeFunction(const Configuration& config) {
    // A failed lookup returns early, so MakeEngine only sees kinds taken from the facts table.
    const auto info = FindFunction(config.FunctionId.Value);
    if (!info) {
        return nullptr;
    }
    return MakeEngine(info->Engine, config);
}

} // namespace qeltraq
