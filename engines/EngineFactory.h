#pragma once
// Makes the engine for the configuration's function identifier and makes it the current engine.

#include "batch/Function.h"

namespace qeltraq {

// Destroys the current engine first, so that there is never more than one; then makes the engine of
// FunctionId current. Nothing (and no current engine) for an unknown identifier.
Function* SelectFunction(const Configuration& config);

} // namespace qeltraq
