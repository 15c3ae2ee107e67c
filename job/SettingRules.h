#pragma once
// The settings a job's function reads must hold values it knows: a known function identifier, and for every
// radio choice one of the codes of that choice.

#include "config/Configuration.h"

#include <string>
#include <vector>

namespace qeltraq {

// "The job's function identifier "F9" is unknown; it is one of F1, F1A, ..."
std::string UnknownFunctionText(const std::string& functionId);

// One problem per radio setting the function reads whose code the setting does not know (0, no choice, is
// allowed). Nothing for an unknown function.
std::vector<std::string> UnknownKindCodes(const Configuration& config);

} // namespace qeltraq
