#pragma once
// Functions 1A, BL, BN and AP: a tax lot found by address, by borough-block-lot or by building, with its
// buildings and address ranges.

#include "AddressLocator.h"
#include "Call.h"

namespace qelgeo {

class PropertyFunction {
  public:
    static void RunAddress(Call& call);
    static void RunBbl(Call& call);
    static void RunBin(Call& call);
    static void RunAddressPoint(Call& call);

    // The address range of a lot on the located face that holds the house number, or -1.
    static int FindRange(const City& city, const AddressMatch& match);
    // Writes the 1A layout of a lot into w (extended or normal, address or BIN list, MORV as the request
    // asks); building is the building of the input address or -1.
    static void PutLot(Call& call, const FieldWriter& w, int lot, int building, bool extended,
                       const Outcome& outcome);
    static void PutWorkArea1(Call& call, int lot, int building, int range);
};

} // namespace qelgeo
