#pragma once
// Functions 3 and 3C: the stretch of an on-street between two cross streets. A stretch of several
// segments is answered as one, with its segments listed as auxiliary segments. Function 3 answers both
// sides of the street; 3C the side its compass direction names.

#include "Call.h"

namespace qelgeo {

class SegmentFunction {
  public:
    static void Run(Call& call, bool withCompass);
};

} // namespace qelgeo
