#pragma once
// Finds the block face of an address: house number (display or sort form, or the leading word of a
// freeform street field), street and borough.

#include "Call.h"
#include "HouseNumber.h"
#include "Outcome.h"

namespace qelgeo {

struct AddressMatch {
    StreetMatch Street;
    HouseNumber House;
    int Face = -1;
    bool InGap = false;
    Outcome Warning = outcomes::Success; // the gap warning outranks a street name warning
};

class AddressLocator {
  public:
    static bool Locate(Call& call, AddressMatch& match, Outcome& failure);
};

} // namespace qelgeo
