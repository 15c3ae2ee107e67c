#pragma once
// Function 2 (requested as "2W"): the intersection of two streets, or a node by its id. Streets that
// meet more than once answer "03" with every meeting node listed as an auxiliary node, unless a compass
// direction picks one.

#include "Call.h"

namespace qelgeo {

class IntersectionFunction {
  public:
    static void Run(Call& call);
};

} // namespace qelgeo
