/*
 * Turns the request's street and house number into a block face. It reads the borough, then takes
 * the house number from the display or sort field, or else from the first word of a freeform
 * street field, and resolves the street. It then asks the city for the face that holds that
 * number. The warning is a range gap when the number falls in a gap, else the street's own
 * warning.
 */
#include "AddressLocator.h"

#include "NameNormaliser.h"

namespace qelgeo {

bool AddressLocator::Locate(Call& call, AddressMatch& match, Outcome& failure) {
    int borough = 0;
    if (!call.streets.Borough(1, 0, borough, failure)) {
        return false;
    }
    const std::string_view display = Trimmed(call.request.Field(wa1::IN_HouseNumberDisplay));
    const std::string_view sort = Trimmed(call.request.Field(wa1::IN_HouseNumberSort));
    const std::string_view code = Trimmed(call.request.StreetCode(1));
    if (!display.empty() || !sort.empty()) {
        // The display form wins when both are given; the street is resolved before the parse is
        // judged, so a bad street is reported ahead of a bad number.
        const bool parsed = !display.empty() ? HouseNumber::ParseDisplay(display, match.House)
                                             : HouseNumber::ParseSort(sort, match.House);
        if (!call.streets.Resolve(1, borough, match.Street, failure)) {
            return false;
        }
        if (!parsed) {
            failure = outcomes::InvalidHouseNumber;
            return false;
        }
    } else {
        // A freeform address: the house number is the first word of the street field.
        const std::string_view whole = Trimmed(call.request.StreetName(1));
        const std::size_t blank = whole.find(' ');
        if (!code.empty() || whole.empty()) {
            failure = code.empty() ? outcomes::StreetMissing : outcomes::HouseNumberMissing;
            return false;
        }
        // A street name that stands whole, or has no leading number, lacks its house number.
        StreetMatch wholeStreet;
        Outcome ignored = outcomes::Success;
        // When the whole text also resolves as a street, its first word counts as part of the
        // name, not as a house number.
        if (blank == std::string_view::npos ||
            !HouseNumber::ParseDisplay(whole.substr(0, blank), match.House) ||
            call.streets.ResolveName(whole, borough, wholeStreet, ignored)) {
            failure = outcomes::HouseNumberMissing;
            return false;
        }
        if (!call.streets.ResolveName(whole.substr(blank + 1), borough, match.Street, failure)) {
            return false;
        }
    }
    match.Face = call.city.FindFace(match.Street.Street, match.House.Number, match.InGap);
    if (match.Face < 0) {
        failure = outcomes::HouseNumberOutOfRange;
        return false;
    }
    match.Warning = match.InGap ? outcomes::RangeGap : match.Street.Warning;
    return true;
}

} // namespace qelgeo
