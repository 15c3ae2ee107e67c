/*
 * Entry point for one request. It builds the per-call context (city, parsed request, Work Area 1
 * reply, sized Work Area 2 writer, street resolver) and hands it to the routine for the
 * two-character function code. Each routine writes its own fields and outcome into the areas that
 * were blanked here.
 */
#include "Dispatcher.h"

#include "AddressFunction.h"
#include "Call.h"
#include "CombinedFunction.h"
#include "FunctionCodes.h"
#include "IntersectionFunction.h"
#include "PropertyFunction.h"
#include "SegmentFunction.h"
#include "StreetCodeFunction.h"
#include "StretchFunction.h"

namespace qelgeo {

void Dispatcher::Call(char* wa1, char* wa2) {
    // With no Work Area 1 there is nowhere to write even an outcome, so the call does nothing.
    if (wa1 == nullptr) {
        return;
    }
    const City& city = City::Instance();
    const Request request(wa1);
    const WorkArea1Reply reply(wa1, city, request);
    reply.Clear();
    const std::string_view code = request.FunctionCode();
    // The Work Area 2 size comes from the code table, not from the caller. For an unknown code or
    // a code listed with 0, and likewise for a null pointer, the writer has size 0, so every later
    // write to it is skipped.
    const FieldWriter area2(wa2, WorkArea2SizeOf(code));
    area2.Blank(0, area2.Size());
    StreetResolver streets(city, request);
    qelgeo::Call call{city, request, reply, area2, streets};

    // "1 " and "1E" share one routine; the flag selects the extended layout.
    if (code == "1 " || code == "1E") {
        AddressFunction::RunAddress(call, code == "1E");
    } else if (code == "1N") {
        AddressFunction::RunName(call);
    } else if (code == "1A") {
        PropertyFunction::RunAddress(call);
    } else if (code == "BL") {
        PropertyFunction::RunBbl(call);
    } else if (code == "BN") {
        PropertyFunction::RunBin(call);
    } else if (code == "AP") {
        PropertyFunction::RunAddressPoint(call);
    } else if (code == "1B") {
        CombinedFunction::Run(call);
    } else if (code == "2W") {
        IntersectionFunction::Run(call);
    } else if (code == "3 " || code == "3C") {
        SegmentFunction::Run(call, code == "3C");
    } else if (code == "3S") {
        StretchFunction::Run(call);
    } else if (code == "D ") {
        StreetCodeFunction::Run(call, StreetCodeKind::Street);
    } else if (code == "DG") {
        StreetCodeFunction::Run(call, StreetCodeKind::LocalGroup);
    } else if (code == "DN") {
        StreetCodeFunction::Run(call, StreetCodeKind::Spelling);
    } else {
        // An unrecognised code answers "20" with Work Area 2 left untouched, since its writer has
        // size 0.
        reply.PutOutcome(outcomes::InvalidFunction);
    }
}

} // namespace qelgeo
