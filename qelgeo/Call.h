#pragma once
// Everything one call of a function works with: the city, the request, and the two reply areas.

#include "City.h"
#include "FieldWriter.h"
#include "Request.h"
#include "StreetResolver.h"
#include "WorkArea1Reply.h"

namespace qelgeo {

struct Call {
    const City& city;
    const Request& request;
    const WorkArea1Reply& wa1;
    FieldWriter wa2; // no room when the caller passed no Work Area 2
    StreetResolver& streets;
};

} // namespace qelgeo
