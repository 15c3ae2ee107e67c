#pragma once
// Lets GoogleTest show an output field by name, work area, offset and length instead of its bytes.

#include "config/OutputField.h"

#include <ostream>

namespace qeltraq {

inline void PrintTo(const OutputField& field, std::ostream* out) {
    *out << field.Name << " (work area " << field.WorkArea << ", offset " << field.Offset << ", length "
         << field.Length << ")";
}

} // namespace qeltraq
