#pragma once
// Function 3S: the intersections along an on-street between two cross streets, or along the whole street
// when no cross street is given.

#include "Call.h"

namespace qelgeo {

class StretchFunction {
  public:
    static void Run(Call& call);
};

} // namespace qelgeo
