/*
 * Runs address lookups and writes their results into the call's work areas. RunAddress locates an
 * address through AddressLocator, then fills Work Area 1 with the street and house number, and the
 * given writer with the face's segment image, its address point and, on request, roadbed and
 * cross-street fields. RunName resolves a street name alone. Every failure goes through Fail,
 * which writes the outcome and the similar street names the lookup gathered. On success the
 * match's warning is written last, after all fields are filled.
 */
#include "AddressFunction.h"

#include "Geometry.h"
#include "SegmentImage.h"

namespace qelgeo {

void AddressFunction::Fail(Call& call, const Outcome& failure) {
    call.wa1.PutOutcome(failure);
    if (call.streets.SimilarCount() > 0) {
        call.wa1.PutStreetList(call.streets.Similar(), call.streets.SimilarCount());
    }
}

void AddressFunction::PutWorkArea1(Call& call, const AddressMatch& match) {
    const Face& face = call.city.Faces[static_cast<std::size_t>(match.Face)];
    call.wa1.PutStreet(1, match.Street.Borough, match.Street.Spelling);
    call.wa1.PutHouseNumber(match.House);
    const FieldWriter& w = call.wa1.Writer();
    const HouseNumber low{face.Low, 0};
    w.Put(wa1::LowHouseNumberDisplay.Offset, wa1::LowHouseNumberDisplay.Length, low.Display());
    w.Put(wa1::LowHouseNumberSort.Offset, wa1::LowHouseNumberSort.Length, low.Sort());
    if (call.request.CrossStreetNames()) {
        const Segment& seg = call.city.Segments[static_cast<std::size_t>(face.Segment)];
        // One array for both ends: the low end's cross streets first, then the high end's appended
        // after them at names + count.
        int names[10];
        int count = SegmentImage::CrossStreets(call.city, seg.From, seg.Street, names);
        count += SegmentImage::CrossStreets(call.city, seg.To, seg.Street, names + count);
        call.wa1.PutStreetList(names, count);
    }
}

void AddressFunction::PutSegment(Call& call, const FieldWriter& w, const AddressMatch& match, bool extended,
                                 bool withElection, const Outcome& outcome) {
    const std::string& image = SegmentImage::Instance().ForFace(match.Face);
    // Outside the extended layout only the first 300 characters of the image are copied.
    w.CopyImage(0, extended ? std::string_view(image) : std::string_view(image).substr(0, 300));
    // Function 1 blanks the 14 characters at offset 157 that the image carries; 1E keeps them.
    if (!withElection) {
        w.Blank(157, 14);
    }
    const Point p = AddressPoint(call.city, match.Face, match.House.Number);
    PutXY(w, 125, 132, p);
    const Face& face = call.city.Faces[static_cast<std::size_t>(match.Face)];
    const Segment& seg = call.city.Segments[static_cast<std::size_t>(face.Segment)];
    if (call.request.RoadBed() && call.city.Streets[seg.Street].Divided) {
        // Each half of a divided street is its own roadbed segment.
        const auto roadbed = static_cast<unsigned long>(seg.Id + (face.Side == 'L' ? 500 : 600));
        w.PutNumber(292, 7, roadbed);
        w.PutChar(211, 'R');
        if (extended) {
            w.PutNumber(446, 7, roadbed);
            w.Put(444, 2, "2");
        }
    }
    // The latitude and longitude, reason, GRC and cross-street names exist only in the extended
    // layout.
    if (!extended) {
        return;
    }
    PutLatLong(w, 653, 662, p);
    w.PutChar(1000, outcome.Reason);
    w.Put(1004, 2, outcome.Grc);
    if (call.request.CrossStreetNames()) {
        int low[5];
        int high[5];
        const int lowCount = SegmentImage::CrossStreets(call.city, seg.From, seg.Street, low);
        const int highCount = SegmentImage::CrossStreets(call.city, seg.To, seg.Street, high);
        // Each name takes 32 characters: the low end's names start at 1088 and the high end's at
        // 1248, so five names per end fit in the 160 characters between them.
        for (int k = 0; k < lowCount; ++k) {
            w.Put(1088 + 32 * static_cast<std::size_t>(k), 32, call.wa1.NameOf(low[k]));
        }
        for (int k = 0; k < highCount; ++k) {
            w.Put(1248 + 32 * static_cast<std::size_t>(k), 32, call.wa1.NameOf(high[k]));
        }
    }
}

void AddressFunction::RunAddress(Call& call, bool withElection) {
    if (call.request.NameLength() == 0) {
        Fail(call, outcomes::InvalidNameLength);
        return;
    }
    AddressMatch match;
    Outcome failure = outcomes::Success;
    if (!AddressLocator::Locate(call, match, failure)) {
        Fail(call, failure);
        return;
    }
    PutWorkArea1(call, match);
    PutSegment(call, call.wa2, match, call.request.ModeSwitch(), withElection, match.Warning);
    call.wa1.PutOutcome(match.Warning);
}

void AddressFunction::RunName(Call& call) {
    if (call.request.NameLength() == 0) {
        Fail(call, outcomes::InvalidNameLength);
        return;
    }
    int borough = 0;
    StreetMatch match;
    Outcome failure = outcomes::Success;
    if (!call.streets.Borough(1, 0, borough, failure) || !call.streets.Resolve(1, borough, match, failure)) {
        Fail(call, failure);
        return;
    }
    call.wa1.PutStreet(1, borough, match.Spelling);
    call.wa1.PutOutcome(match.Warning);
}

} // namespace qelgeo
