#pragma once
// Makes the engine for the configuration's function identifier.

#include "batch/Function.h"

#include <memory>

namespace qeltraq {

// The engine of FunctionId; nothing for an unknown identifier. Each job owns the engine it is given; whoever
// keeps a single current engine (the wizard) destroys the old one before it makes the next.
std::unique_ptr<Function> MakeFunction(const Configuration& config);

} // namespace qeltraq
