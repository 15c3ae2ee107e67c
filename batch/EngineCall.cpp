/*
 * Holds one function pointer to the engine for the whole process; it is null until assigned
 * through the returned reference.
 */
#include "batch/EngineCall.h"

namespace qeltraq {

EngineCall& Engine() {
    static EngineCall engine = nullptr;
    return engine;
}

} // namespace qeltraq
