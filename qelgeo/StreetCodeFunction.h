#pragma once
// Functions D, DG and DN: street codes to names. D names the street (its primary name), DG the local group
// of a seven-digit code, DN the exact spelling of a ten-digit code. Any of the three accepts codes of 5, 7
// or 10 digits; up to three codes are answered in one call.

#include "Call.h"

namespace qelgeo {

enum class StreetCodeKind { Street, LocalGroup, Spelling };

class StreetCodeFunction {
  public:
    static void Run(Call& call, StreetCodeKind kind);
};

} // namespace qelgeo
