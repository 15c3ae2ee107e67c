/*
 * Answers functions 3 and 3C. It resolves the on-street and both cross streets, finds the shortest
 * stretch of the on-street between nodes where the cross streets meet it, and writes that stretch
 * into Work Area 2 as one segment. Its length is the sum of the segment lengths, its house ranges
 * are the first and last faces found on each side, and its areas come from the first segment.
 * FindStretch fixes From < To and records the flip in Reversed. SideRange, PutSide, Put2020 and
 * PutLgcs then only write fields, at offsets that shift by 150 bytes for 3C.
 */
#include "SegmentFunction.h"

#include "AddressFunction.h"
#include "Geometry.h"
#include "SegmentImage.h"
#include "StreetGraph.h"

#include <algorithm>
#include <cstdlib>

namespace qelgeo {

namespace {

// Street indexes city.Streets. From and To index street.Nodes, while segment i of the stretch
// spans nodes i and i+1, so the stretch covers segments From to To-1. Reversed is true when the
// second cross street lies before the first along the street.
struct Stretch {
    int Street = 0;
    int From = 0; // positions along the street's nodes, From < To
    int To = 0;
    bool Reversed = false;
};

// One side's areas and house numbers, at the offsets of function 3's left side (right = left + 150) and
// of function 3C's only side.
void PutSide(const FieldWriter& w, std::size_t base, const Districts& d, int low, int high, int borough) {
    // Offsets below are written relative to 150. A base of 150 gives o = 0, and 300 gives o = 150,
    // so side 1's fields land 150 bytes after side 0's.
    const std::size_t o = base - 150;
    w.Put(o + 150, 3, d.CommunityDistrict);
    // A side with no faces (low 0) leaves both house-number fields as they were.
    if (low > 0) {
        w.Put(o + 153, 11, HouseNumber{low, 0}.Display());
        w.Put(o + 169, 11, HouseNumber{high, 0}.Display());
    }
    w.PutChar(o + 217, d.HurricaneZone == "1" ? 'E' : ' ');
    w.Put(o + 218, 5, d.Zip);
    w.Put(o + 223, 4, d.HealthArea);
    w.Put(o + 227, 1, d.PolicePatrolBoroughCommand);
    w.Put(o + 228, 3, d.PolicePrecinct);
    w.Put(o + 231, 2, d.FireDivision);
    w.Put(o + 233, 2, d.FireBattalion);
    w.Put(o + 235, 1, d.FireCompanyType);
    w.Put(o + 236, 3, d.FireCompanyNumber);
    w.Put(o + 239, 2, d.SchoolDistrict);
    w.Put(o + 241, 3, d.DynamicBlock);
    w.Put(o + 244, 3, d.ElectionDistrict);
    w.Put(o + 247, 2, d.AssemblyDistrict);
    w.Put(o + 249, 2, d.PolicePatrolBoro);
    w.PutNumber(o + 252, 1, static_cast<unsigned long>(borough));
    w.Put(o + 253, 6, d.Tract1990);
    w.Put(o + 259, 6, d.Tract2010);
    w.Put(o + 265, 4, d.Block2010);
    w.Put(o + 270, 6, d.Tract2000);
    w.Put(o + 276, 4, d.Block2000);
    w.Put(o + 288, 4, d.Nta);
}

void Put2020(const FieldWriter& w, std::size_t o, const Districts& d) {
    // The byte at o + 10 is not written.
    w.Put(o, 6, d.Tract2020);
    w.Put(o + 6, 4, d.Block2020);
    w.Put(o + 11, 6, d.Nta2020);
    w.Put(o + 17, 4, d.Cdta2020);
}

void PutLgcs(const FieldWriter& w, std::size_t o, const Street& street) {
    // At most four LGCs are written, two digits each, so a street with more keeps only its first
    // four.
    for (std::size_t k = 0; k < street.Lgcs.size() && k < 4; ++k) {
        w.PutNumber(o + 2 * k, 2, static_cast<unsigned long>(street.Lgcs[k]));
    }
}

// The face range of one side over the stretch: low of the first segment, high of the last.
void SideRange(const City& city, const Stretch& s, int side, int& low, int& high) {
    // Segments with no face on this side (index below 0) are skipped. Low comes from the first
    // segment that has one and high from the last, so faces 1-19 and 21-39 give low 1 and high 39,
    // and a side without faces gives 0 and 0.
    low = 0;
    high = 0;
    const Street& street = city.Streets[s.Street];
    for (int i = s.From; i < s.To; ++i) {
        const int f =
            city.Segments[static_cast<std::size_t>(street.Segments[static_cast<std::size_t>(i)])].Faces[side];
        if (f < 0) {
            continue;
        }
        if (low == 0) {
            low = city.Faces[static_cast<std::size_t>(f)].Low;
        }
        high = city.Faces[static_cast<std::size_t>(f)].High;
    }
}

// The cross streets' meeting positions along the on-street are compared pair by pair. The closest
// distinct pair wins, and on a tie the first found is kept. With a = {2, 7} and b = {5}, the pair
// (7, 5) at distance 2 beats (2, 5) at 3, and is stored as From 5, To 7, Reversed.
bool FindStretch(const City& city, int on, int cross1, int cross2, Stretch& stretch, Outcome& failure) {
    const std::vector<int> a = StreetGraph::MeetingPositions(city, on, cross1);
    const std::vector<int> b = StreetGraph::MeetingPositions(city, on, cross2);
    if (a.empty() || b.empty()) {
        failure = outcomes::CrossStreetNotOnStreet;
        return false;
    }
    int best = -1;
    for (int i : a) {
        for (int j : b) {
            // Equal positions are skipped, since such a stretch would hold no segment. While best
            // is still -1 the comparison with the not-yet-set stretch is never reached.
            if (i != j && (best < 0 || std::abs(i - j) < std::abs(stretch.From - stretch.To))) {
                stretch = {on, i, j, false};
                best = 1;
            }
        }
    }
    // Either every pair shared a position or only such pairs existed, so both cross streets meet
    // the street only at the same nodes.
    if (best < 0) {
        failure = outcomes::SameCrossStreets;
        return false;
    }
    stretch.Reversed = stretch.From > stretch.To;
    if (stretch.Reversed) {
        std::swap(stretch.From, stretch.To);
    }
    return true;
}

} // namespace

void SegmentFunction::Run(Call& call, bool withCompass) {
    const City& city = call.city;
    int boroughs[3] = {0, 0, 0};
    StreetMatch streets[3];
    Outcome failure = outcomes::Success;
    for (unsigned u = 1; u <= 3; ++u) {
        // The first street's borough is passed as a reference. It is still 0 while street 1 itself
        // is resolved. Any failure stops the call before Work Area 2 is written.
        if (!call.streets.Borough(u, boroughs[0], boroughs[u - 1], failure) ||
            !call.streets.Resolve(u, boroughs[u - 1], streets[u - 1], failure)) {
            AddressFunction::Fail(call, failure);
            return;
        }
        // Each resolved street is echoed into Work Area 1 as soon as it resolves, so streets
        // resolved before a later failure are already written.
        call.wa1.PutStreet(u, boroughs[u - 1], streets[u - 1].Spelling);
    }
    // The compass is checked only for 3C, and only after all three streets have resolved.
    const char compass = call.request.Byte(wa1::IN_CompassDirection);
    if (withCompass && !StreetGraph::ValidCompass(compass)) {
        call.wa1.PutOutcome(outcomes::InvalidCompass);
        return;
    }
    Stretch s;
    // A stretch is looked for only when both cross streets share the on-street's borough. Any
    // other borough is reported as a cross street not on the street.
    if (boroughs[1] != boroughs[0] || boroughs[2] != boroughs[0]) {
        call.wa1.PutOutcome(outcomes::CrossStreetNotOnStreet);
        return;
    }
    if (!FindStretch(city, streets[0].Street, streets[1].Street, streets[2].Street, s, failure)) {
        call.wa1.PutOutcome(failure);
        return;
    }
    const Street& street = city.Streets[s.Street];
    const int firstSeg = street.Segments[static_cast<std::size_t>(s.From)];
    const Segment& seg = city.Segments[static_cast<std::size_t>(firstSeg)];
    const int fromNode = street.Nodes[static_cast<std::size_t>(s.From)];
    const int toNode = street.Nodes[static_cast<std::size_t>(s.To)];
    long length = 0;
    // Total stretch length is the sum of its segment lengths, while Azimuth, Orientation and the
    // areas below come from the first segment alone.
    for (int i = s.From; i < s.To; ++i) {
        length +=
            city.Segments[static_cast<std::size_t>(street.Segments[static_cast<std::size_t>(i)])].Length;
    }
    const Districts& d = seg.Areas;
    const int segmentCount = s.To - s.From;

    // 3C answers one side: the one the compass direction faces.
    int side = 0;
    // The compass vector is projected onto the left normal (-dy, dx) of the from-to direction. For
    // a street running east (dx > 0, dy = 0) with compass 'N', dot = dx > 0, so side 0 is chosen.
    // A compass along the street's own line gives dot 0 and is rejected.
    if (withCompass) {
        const double dx = static_cast<double>(city.Nodes[toNode].X - city.Nodes[fromNode].X);
        const double dy = static_cast<double>(city.Nodes[toNode].Y - city.Nodes[fromNode].Y);
        const double cx = compass == 'E' ? 1.0 : (compass == 'W' ? -1.0 : 0.0);
        const double cy = compass == 'N' ? 1.0 : (compass == 'S' ? -1.0 : 0.0);
        const double dot = -dy * cx + dx * cy; // against the left normal
        if (dot == 0.0) {
            call.wa1.PutOutcome(outcomes::NoSuchSide);
            return;
        }
        side = dot > 0 ? 0 : 1;
    }

    const FieldWriter& w = call.wa2;
    // The LGC of each matched spelling goes at 24, 26 and 28, in the order on-street, cross 1,
    // cross 2.
    for (std::size_t k = 0; k < 3; ++k) {
        w.PutNumber(
            24 + 2 * k, 2,
            static_cast<unsigned long>(city.Spellings[static_cast<std::size_t>(streets[k].Spelling)].Lgc));
    }
    // Five slots each suffice because CrossStreets stores at most five, and names[10] below holds
    // both lists together.
    int low[5];
    int high[5];
    const int lowCount = SegmentImage::CrossStreets(city, fromNode, s.Street, low);
    const int highCount = SegmentImage::CrossStreets(city, toNode, s.Street, high);
    w.PutNumber(30, 1, static_cast<unsigned long>(lowCount));
    w.PutNumber(61, 1, static_cast<unsigned long>(highCount));
    for (int k = 0; k < lowCount; ++k) {
        w.Put(31 + 6 * static_cast<std::size_t>(k), 6, city.Spellings[static_cast<std::size_t>(low[k])].B5sc);
    }
    for (int k = 0; k < highCount; ++k) {
        w.Put(62 + 6 * static_cast<std::size_t>(k), 6,
              city.Spellings[static_cast<std::size_t>(high[k])].B5sc);
    }
    if (call.request.CrossStreetNames()) {
        int names[10];
        std::copy(low, low + lowCount, names);
        std::copy(high, high + highCount, names + lowCount);
        call.wa1.PutStreetList(names, lowCount + highCount);
    }
    w.PutChar(92, s.Reversed ? 'R' : ' ');
    w.PutNumber(93, 1, static_cast<unsigned long>(street.Borough));
    w.PutNumber(94, 4, static_cast<unsigned long>(street.Code / 10));
    // The stretch's position is written as From * 10 + 10, so position 0 becomes 10 and position 3
    // becomes 40.
    w.PutNumber(98, 5, static_cast<unsigned long>(s.From * 10 + 10));
    // 'G' marks a stretch made of more than one segment.
    w.PutChar(103, segmentCount > 1 ? 'G' : ' ');
    w.PutNumber(104, 5, static_cast<unsigned long>(length));
    w.PutNumber(109, 3, static_cast<unsigned long>(Azimuth(city, firstSeg)));
    w.PutChar(112, Orientation(city, firstSeg));
    w.PutNumber(114, 7, static_cast<unsigned long>(city.Nodes[static_cast<std::size_t>(fromNode)].Id));
    w.PutNumber(121, 7, static_cast<unsigned long>(city.Nodes[static_cast<std::size_t>(toNode)].Id));
    w.Put(128, 1, d.SnowPriority);
    w.PutNumber(133, 7, static_cast<unsigned long>(seg.Id));
    w.PutChar(140, static_cast<char>('0' + street.Borough));
    w.PutChar(143, street.RealStreet ? ' ' : 'N');
    w.PutChar(144, street.Divided ? 'G' : 'U');
    w.PutChar(145, '1');

    const bool extended = call.request.ModeSwitch();
    // The avenue flag picks between the two sets of code values written below, and holds when the
    // street code divided by 10000 is 2.
    const bool avenue = street.Code / 10000 == 2;
    int lowNumber = 0;
    int highNumber = 0;
    if (!withCompass) {
        // Function 3 writes side 0 at 150 and side 1 at 300, each with the same districts of the
        // first segment.
        for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
            SideRange(city, s, sideIndex, lowNumber, highNumber);
            PutSide(w, sideIndex == 0 ? 150 : 300, d, lowNumber, highNumber, street.Borough);
        }
    } else {
        SideRange(city, s, side, lowNumber, highNumber);
        PutSide(w, 150, d, lowNumber, highNumber, street.Borough);
        // For a 3C stretch of several segments, the chosen side's range on the last segment alone
        // is also written, at 185 and 201.
        if (segmentCount > 1) {
            const Stretch last{s.Street, s.To - 1, s.To, false};
            SideRange(city, last, side, lowNumber, highNumber);
            w.Put(185, 11, HouseNumber{lowNumber, 0}.Display());
            w.Put(201, 11, HouseNumber{highNumber, 0}.Display());
        }
    }
    // 3C's extended fields sit 150 bytes before 3's up to the NTA name, then its single-side fields.
    const std::size_t shift = withCompass ? 150 : 0;
    // Blocks up to 529 are shared by 3 and 3C through the shift. The NTA name and everything after
    // it differ and are written in the two branches below.
    if (extended) {
        PutLgcs(w, 450 - shift, street);
        PutLgcs(w, 458 - shift, city.Streets[streets[1].Street]);
        PutLgcs(w, 466 - shift, city.Streets[streets[2].Street]);
        w.Put(474 - shift, 2, d.HealthCenterDistrict);
        w.Put(476 - shift, 2, d.HealthCenterDistrict);
        w.PutChar(479 - shift, 'T');
        w.Put(480 - shift, 2, "1");
        w.PutNumber(482 - shift, 7, static_cast<unsigned long>(seg.Id));
        w.PutNumber(489 - shift, 7, static_cast<unsigned long>(seg.Id));
        w.PutChar(510 - shift, '2');
        w.Put(511 - shift, 3, avenue ? "060" : "034");
        w.PutChar(514 - shift, 'N');
        w.Put(516 - shift, 2, avenue ? "14" : "19");
        w.PutNumber(529 - shift, 7, static_cast<unsigned long>(seg.Id));
        const Point from = NodePoint(city, fromNode);
        const Point to = NodePoint(city, toNode);
        if (!withCompass) {
            w.Put(536, 75, d.NtaName);
            w.Put(611, 75, d.NtaName);
            PutXY(w, 686, 693, from);
            PutXY(w, 700, 707, to);
            PutLatLong(w, 714, 723, from);
            PutLatLong(w, 734, 743, to);
            // Function 3 writes both side identifiers, seg.Id * 10 + 1 and + 2. 3C writes only the
            // one for its side.
            w.PutNumber(754, 10, static_cast<unsigned long>(seg.Id) * 10 + 1);
            w.PutNumber(764, 10, static_cast<unsigned long>(seg.Id) * 10 + 2);
            w.Put(774, 2, avenue ? "03" : "01");
            w.Put(776, 2, "02");
            w.Put(778, 2, avenue ? "05" : "03");
            w.Put(780, 2, avenue ? "2" : "");
            w.Put(782, 3, avenue ? "060" : "034");
            w.Put(785, 2, avenue ? "TW" : "");
            w.Put(787, 2, "25");
            w.Put(789, 5, d.Puma);
            w.Put(794, 5, d.Puma);
            w.Put(799, 4, d.PoliceSector);
            w.Put(803, 4, d.PoliceSector);
            Put2020(w, 808, d);
            Put2020(w, 829, d);
            w.Put(850, 5, d.Puma2020);
            w.Put(855, 5, d.Puma2020);
        } else {
            w.Put(386, 75, d.NtaName);
            PutXY(w, 461, 468, from);
            PutXY(w, 475, 482, to);
            PutLatLong(w, 489, 498, from);
            PutLatLong(w, 509, 518, to);
            w.PutNumber(529, 10,
                        static_cast<unsigned long>(seg.Id) * 10 + 1 + static_cast<unsigned long>(side));
            w.Put(539, 2, avenue ? "03" : "01");
            w.Put(541, 2, "02");
            w.Put(543, 2, avenue ? "05" : "03");
            w.Put(545, 2, avenue ? "2" : "");
            w.Put(547, 3, avenue ? "060" : "034");
            w.Put(550, 2, avenue ? "TW" : "");
            w.Put(552, 2, "25");
            w.Put(554, 5, d.Puma);
            w.Put(559, 4, d.PoliceSector);
            Put2020(w, 564, d);
            w.Put(585, 5, d.Puma2020);
        }
    }
    // Auxiliary segments are listed only for stretches of several segments. The count field's
    // place depends on the function and the mode, and the list starts 4 bytes after it.
    if (call.request.AuxSegments() && segmentCount > 1) {
        const std::size_t countAt = extended ? (withCompass ? 851 : 1006) : (withCompass ? 306 : 456);
        const std::size_t start = countAt + 4;
        // Each entry takes 7 bytes, so the count is cut to what fits and to 70. For a 1500-byte
        // area and function 3 extended, (1500 - 1010) / 7 = 70.
        const std::size_t capacity = w.Size() > start ? (w.Size() - start) / 7 : 0;
        const std::size_t count =
            std::min(static_cast<std::size_t>(segmentCount), std::min<std::size_t>(capacity, 70));
        w.PutNumber(countAt, 4, count);
        for (std::size_t m = 0; m < count; ++m) {
            const int segIndex = street.Segments[static_cast<std::size_t>(s.From) + m];
            w.PutNumber(start + 7 * m, 7,
                        static_cast<unsigned long>(city.Segments[static_cast<std::size_t>(segIndex)].Id));
        }
    }
    // The reply carries the first warning among on-street, cross 1 and cross 2 whose code is not
    // "00". When there is none, it carries success.
    const Outcome* warning = &outcomes::Success;
    for (const StreetMatch& m : streets) {
        if (warning->Grc == "00" && m.Warning.Grc != "00") {
            warning = &m.Warning;
        }
    }
    call.wa1.PutOutcome(*warning);
}

} // namespace qelgeo
