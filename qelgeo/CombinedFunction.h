#pragma once
// Function 1B: an address answered twice, once as function 1E does (extended layout, bytes 0 to 1499) and
// once as function 1A does (extended layout, bytes 1500 to 4299), each half with its own return code.

#include "Call.h"

namespace qelgeo {

class CombinedFunction {
  public:
    static void Run(Call& call);
};

} // namespace qelgeo
