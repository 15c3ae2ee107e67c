/*
 * Decodes the request's option flags once, at construction, into booleans, each true only for its
 * one marker character. It reads the street name length option as a decimal number, and reads
 * street blocks 1 to 3 through offsets derived from the first block's fields.
 */
#include "Request.h"

#include "NameNormaliser.h"

namespace qelgeo {

Request::Request(const char* data)
    : wa1_(data), compact_(Byte(wa1::IN_CompactNameFlag) == 'C'),
      crossNames_(Byte(wa1::IN_CrossStreetNamesFlag) == 'E'), roadBed_(Byte(wa1::IN_RoadBedFlag) == 'R'),
      auxSegments_(Byte(wa1::IN_AuxSegmentsFlag) == 'Y'), realOnly_(Byte(wa1::IN_RealStreetsOnlyFlag) == 'R'),
      morv_(Byte(wa1::IN_MorvRequestFlag) == 'Y'), modeSwitch_(Byte(wa1::IN_ModeSwitch) == 'X'),
      binList_(Byte(wa1::IN_BinListFlag) == 'L'), browse_(Byte(wa1::IN_BrowseFlag)), nameLength_(32) {
    // A blank option keeps the default of 32. Otherwise any non-digit sets the value to -1000, and
    // later digits cannot make it positive again.
    const std::string_view length = Trimmed(Field(wa1::IN_StreetNameLength));
    if (!length.empty()) {
        int value = 0;
        for (const char c : length) {
            value = (c >= '0' && c <= '9') ? value * 10 + (c - '0') : -1000;
        }
        // For example, "12" gives 12, while "3", "40" and "1X" all give 0.
        nameLength_ = value >= 4 && value <= 32 ? value : 0;
    }
}

char Request::BoroughCode(unsigned u) const {
    return Byte(wa1::StreetIn(wa1::IN_STREET1_BoroughCode, u));
}

std::string_view Request::StreetCode(unsigned u) const {
    return Field(wa1::StreetIn(wa1::IN_STREET1_StreetCode, u));
}

std::string_view Request::StreetName(unsigned u) const {
    return Field(wa1::StreetIn(wa1::IN_STREET1_StreetName, u));
}

} // namespace qelgeo
