#include "qelgeo/Dispatcher.h"

#include "batch/FunctionFacts.h"
#include "qelgeo/AddressFunction.h"
#include "qelgeo/Call.h"
#include "qelgeo/CombinedFunction.h"
#include "qelgeo/IntersectionFunction.h"
#include "qelgeo/PropertyFunction.h"
#include "qelgeo/SegmentFunction.h"
#include "qelgeo/StreetCodeFunction.h"
#include "qelgeo/StretchFunction.h"

namespace qelgeo {

namespace {

// The Work Area 2 a function may write: its size in the function table, none where it takes none.
std::size_t WorkArea2Size(std::string_view code) {
    const qeltraq::FunctionFacts* facts = qeltraq::FindFunctionByCode(code);
    return facts != nullptr && facts->PassWorkArea2 ? facts->WorkArea2Size : 0;
}

} // namespace

void Dispatcher::Call(char* wa1, char* wa2) {
    if (wa1 == nullptr) {
        return;
    }
    const City& city = City::Instance();
    const Request request(wa1);
    const WorkArea1Reply reply(wa1, city, request);
    reply.Clear();
    const std::string_view code = request.FunctionCode();
    const FieldWriter area2(wa2, WorkArea2Size(code));
    area2.Blank(0, area2.Size());
    StreetResolver streets(city, request);
    qelgeo::Call call{city, request, reply, area2, streets};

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
        reply.PutOutcome(outcomes::InvalidFunction);
    }
}

} // namespace qelgeo
