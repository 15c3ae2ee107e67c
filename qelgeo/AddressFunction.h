#pragma once
// Functions 1, 1E and 1N: an address (or, for 1N, a street name alone) to its block face and the areas
// around it.

#include "AddressLocator.h"
#include "Call.h"

namespace qelgeo {

class AddressFunction {
  public:
    // Function 1 (withElection false) and 1E (true).
    static void RunAddress(Call& call, bool withElection);
    static void RunName(Call& call);

    // Shared with function 1B: the Work Area 1 address fields and the 1E layout of a located address.
    static void PutWorkArea1(Call& call, const AddressMatch& match);
    static void PutSegment(Call& call, const FieldWriter& w, const AddressMatch& match, bool extended,
                           bool withElection, const Outcome& outcome);
    static void Fail(Call& call, const Outcome& failure);
};

} // namespace qelgeo
