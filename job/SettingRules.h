#pragma once
// The settings a job's function reads must hold values it knows: a known function identifier, and for every
// radio choice one of the codes of that choice.

#include "config/Configuration.h"

#include <string>
#include <vector>

namespace qeltraq {

// "The job's function identifier "F9" is unknown; it is one of F1, F1A, ..."
std::string UnknownFunctionText(const std::string& functionId);

// One note per radio setting the function reads whose code the setting does not name (0, no choice, is
// not one). Such a job still runs: the engines take every code they do not name as "any other" (a borough
// kind other than the zip code's is a borough code), so the note only says what the run will do. Nothing for
// an unknown function.
std::vector<std::string> UnknownKindCodes(const Configuration& config);

} // namespace qeltraq
