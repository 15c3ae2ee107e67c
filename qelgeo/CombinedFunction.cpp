/*
 * Runs an address look-up and then a property look-up in one call. Work Area 2 is split into a
 * 1500-byte address part followed by a 2800-byte property part, and without a Work Area 2 neither
 * part has room. The first outcome reports the address result and the second the property result.
 * A failed address look-up ends the call after the failure is reported in both outcomes.
 */
#include "CombinedFunction.h"

#include "AddressFunction.h"
#include "PropertyFunction.h"

namespace qelgeo {

namespace {

constexpr std::size_t AddressPartSize = 1500;
constexpr std::size_t PropertyPartSize = 2800;

} // namespace

void CombinedFunction::Run(Call& call) {
    const FieldWriter& wa2 = call.wa2;
    const FieldWriter addressPart(wa2.Data(), wa2.Present() ? AddressPartSize : 0);
    const FieldWriter propertyPart(wa2.Present() ? wa2.Data() + AddressPartSize : nullptr,
                                   wa2.Present() ? PropertyPartSize : 0);
    AddressMatch match;
    Outcome failure = outcomes::Success;
    if (!AddressLocator::Locate(call, match, failure)) {
        AddressFunction::Fail(call, failure);
        call.wa1.PutOutcome2(failure);
        return;
    }
    AddressFunction::PutWorkArea1(call, match);
    AddressFunction::PutSegment(call, addressPart, match, true, true, match.Warning);
    call.wa1.PutOutcome(match.Warning);

    const int range = PropertyFunction::FindRange(call.city, match);
    // With no matching range, the address part and first outcome stay as written, and NotOnAnyLot
    // goes only to the property part and the second outcome.
    if (range < 0) {
        propertyPart.PutChar(246, outcomes::NotOnAnyLot.Reason);
        propertyPart.Put(250, 2, outcomes::NotOnAnyLot.Grc);
        call.wa1.PutOutcome2(outcomes::NotOnAnyLot);
        return;
    }
    const AddressRange& r = call.city.Ranges[static_cast<std::size_t>(range)];
    PropertyFunction::PutWorkArea1(call, r.Lot, r.Building, range);
    PropertyFunction::PutLot(call, propertyPart, r.Lot, r.Building, true, match.Street.Warning);
    // The second outcome carries the street-name warning, not the gap warning that the first
    // outcome may hold.
    call.wa1.PutOutcome2(match.Street.Warning);
}

} // namespace qelgeo
