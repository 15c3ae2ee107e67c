/*
 * Builds, once, a blank-padded Work Area 2 image for every block face of the City singleton,
 * indexed by face number, so ForFace hands out a prepared string. Each image holds the face's
 * house range, its segment's cross streets, codes and districts, and the street's primary name.
 * CrossStreets and PutAreas are also used by other functions, to write the same fields into their
 * own areas.
 */
#include "SegmentImage.h"

#include "Geometry.h"
#include "HouseNumber.h"

namespace qelgeo {

const SegmentImage& SegmentImage::Instance() {
    // A function-local static, so the whole table is built on the first call, and later calls
    // return the same object.
    static const SegmentImage image(City::Instance());
    return image;
}

// Walks the streets listed at the node, skipping the on-street, and takes each one's first
// spelling. The spellings buffer must hold five entries; streets beyond the fifth are dropped.
int SegmentImage::CrossStreets(const City& city, int node, int onStreet, int* spellings) {
    int count = 0;
    for (int s : city.Nodes[node].Streets) {
        if (s != onStreet && count < 5) {
            spellings[count++] = city.Streets[s].Spellings.front();
        }
    }
    return count;
}

// Fixed offsets from 149 to 265. The caller's area must be at least 266 bytes.
void SegmentImage::PutAreas(const FieldWriter& w, const Districts& d) {
    w.Put(149, 3, d.CommunityDistrict);
    w.Put(152, 5, d.Zip);
    w.Put(157, 3, d.ElectionDistrict);
    w.Put(160, 2, d.AssemblyDistrict);
    w.Put(163, 2, d.CongressionalDistrict);
    w.Put(165, 2, d.StateSenateDistrict);
    w.Put(167, 2, d.CivilCourtDistrict);
    w.Put(169, 2, d.CityCouncilDistrict);
    w.Put(171, 2, d.HealthCenterDistrict);
    w.Put(173, 4, d.HealthArea);
    w.Put(177, 3, d.SanitationDistrict);
    w.Put(180, 2, d.SanitationSection);
    w.Put(182, 5, d.SanitationRegular);
    w.Put(187, 3, d.SanitationRecycle);
    w.Put(190, 1, d.PolicePatrolBoroughCommand);
    w.Put(191, 3, d.PolicePrecinct);
    w.Put(194, 2, d.FireDivision);
    w.Put(196, 2, d.FireBattalion);
    w.Put(198, 1, d.FireCompanyType);
    w.Put(199, 3, d.FireCompanyNumber);
    w.Put(203, 2, d.SchoolDistrict);
    w.Put(205, 3, d.DynamicBlock);
    w.Put(208, 2, d.PolicePatrolBoro);
    w.Put(217, 6, d.Tract1990);
    w.Put(223, 6, d.Tract2010);
    w.Put(229, 4, d.Block2010);
    w.Put(234, 6, d.Tract2000);
    w.Put(240, 4, d.Block2000);
    w.Put(245, 4, d.Nta);
    w.Put(249, 1, d.SnowPriority);
    w.Put(250, 5, d.SanitationOrganic);
    w.Put(255, 5, d.SanitationBulk);
    w.Put(260, 2, d.HurricaneZone);
    w.Put(262, 4, d.CommercialWasteZone);
}

// The images vector is filled in face order, so position f is face f.
SegmentImage::SegmentImage(const City& city) {
    images_.reserve(city.Faces.size());
    for (std::size_t f = 0; f < city.Faces.size(); ++f) {
        // Starting from spaces leaves every field that is not written blank.
        std::string image(Size, ' ');
        const FieldWriter w(image.data(), image.size());
        const Face& face = city.Faces[f];
        const int segIndex = face.Segment;
        const Segment& seg = city.Segments[static_cast<std::size_t>(segIndex)];
        const Street& street = city.Streets[seg.Street];
        const Districts& d = seg.Areas;
        const int primary = street.Spellings.front();
        const Spelling& name = city.Spellings[primary];

        // The range is stored in HouseNumber's sort form, not its display form.
        w.Put(22, 11, HouseNumber::SortOf(face.Low));
        w.Put(33, 11, HouseNumber::SortOf(face.High));
        w.Put(44, 2, "01");
        int low[5];
        int high[5];
        const int lowCount = CrossStreets(city, seg.From, seg.Street, low);
        const int highCount = CrossStreets(city, seg.To, seg.Street, high);
        w.PutNumber(46, 1, static_cast<unsigned long>(lowCount));
        w.PutNumber(77, 1, static_cast<unsigned long>(highCount));
        // The cross-street counts appear twice. The second copy goes with 8-byte codes at 1007 +
        // 8k and 1048 + 8k, beside the 6-byte codes at 47 + 6k and 78 + 6k.
        w.PutNumber(1006, 1, static_cast<unsigned long>(lowCount));
        w.PutNumber(1047, 1, static_cast<unsigned long>(highCount));
        for (int k = 0; k < lowCount; ++k) {
            const auto u = static_cast<std::size_t>(k);
            w.Put(47 + 6 * u, 6, city.Spellings[low[k]].B5sc);
            w.Put(1007 + 8 * u, 8, city.Spellings[low[k]].B7sc);
            w.Put(507 + 2 * u, 2, "01");
        }
        for (int k = 0; k < highCount; ++k) {
            const auto u = static_cast<std::size_t>(k);
            w.Put(78 + 6 * u, 6, city.Spellings[high[k]].B5sc);
            w.Put(1048 + 8 * u, 8, city.Spellings[high[k]].B7sc);
            w.Put(517 + 2 * u, 2, "01");
        }
        w.PutNumber(108, 1, static_cast<unsigned long>(street.Borough));
        w.PutNumber(109, 4, static_cast<unsigned long>(street.Code / 10));
        // Same position encoding as function 3: position 0 becomes 10.
        w.PutNumber(113, 5, static_cast<unsigned long>(seg.Position * 10 + 10));
        w.PutChar(119, face.Side);
        w.PutNumber(120, 5, static_cast<unsigned long>(seg.Length));
        w.Put(139, 7, "0000030");
        w.PutChar(146, d.HurricaneZone == "1" ? 'E' : ' ');
        w.PutChar(148, static_cast<char>('0' + street.Borough));
        PutAreas(w, d);
        w.PutChar(211, street.Divided ? 'G' : 'U');
        w.PutChar(213, '1');
        w.PutNumber(292, 7, static_cast<unsigned long>(seg.Id));

        // The extended part.
        for (std::size_t k = 0; k < street.Lgcs.size() && k < 4; ++k) {
            w.PutNumber(300 + 2 * k, 2, static_cast<unsigned long>(street.Lgcs[k]));
        }
        w.PutChar(308, '1');
        w.PutNumber(309, 3, static_cast<unsigned long>(Azimuth(city, segIndex)));
        w.PutChar(312, Orientation(city, segIndex));
        PutXY(w, 313, 320, NodePoint(city, seg.From));
        PutXY(w, 334, 341, NodePoint(city, seg.To));
        w.PutNumber(394, 7, static_cast<unsigned long>(city.Nodes[seg.From].Id));
        w.PutNumber(401, 7, static_cast<unsigned long>(city.Nodes[seg.To].Id));
        w.PutChar(430, 'T');
        w.Put(444, 2, "1");
        w.PutNumber(446, 7, static_cast<unsigned long>(seg.Id));
        w.PutNumber(453, 7, static_cast<unsigned long>(seg.Id));
        const bool avenue = street.Code / 10000 == 2;
        w.Put(474, 2, avenue ? "2" : "");
        w.Put(476, 2, avenue ? "TW" : "");
        w.PutChar(481, '2');
        w.Put(482, 3, avenue ? "060" : "034");
        w.PutChar(485, 'N');
        w.Put(487, 2, avenue ? "14" : "19");
        w.PutNumber(500, 7, static_cast<unsigned long>(seg.Id));
        w.PutNumber(548, 5, static_cast<unsigned long>(seg.Length));
        w.Put(553, 75, d.NtaName);
        w.Put(628, 25, d.UspsCity);
        w.PutNumber(673, 7, static_cast<unsigned long>(city.Nodes[seg.From].Id));
        w.PutNumber(680, 7, static_cast<unsigned long>(city.Nodes[seg.To].Id));
        PutXY(w, 687, 694, NodePoint(city, seg.From));
        PutXY(w, 708, 715, NodePoint(city, seg.To));
        // The identifier is the borough times 10^8 plus the face index plus 1. Borough 3 and face
        // 41 give 300000042.
        w.PutNumber(729, 10, static_cast<unsigned long>(street.Borough) * 100000000UL + f + 1);
        w.Put(739, 2, avenue ? "03" : "01");
        w.Put(741, 2, "02");
        w.Put(743, 2, avenue ? "05" : "03");
        w.Put(745, 3, avenue ? "060" : "034");
        w.Put(748, 2, "25");
        w.Put(750, 5, d.Puma);
        w.Put(755, 4, d.PoliceSector);
        w.Put(759, 1, d.PoliceArea);
        w.Put(761, 6, d.Tract2020);
        w.Put(767, 4, d.Block2020);
        w.Put(772, 6, d.Nta2020);
        w.Put(778, 4, d.Cdta2020);
        w.Put(782, 5, d.Puma2020);
        // The street's primary spelling, its first, closes the image at 1408 and 1416.
        w.Put(1408, 8, name.B7sc);
        w.Put(1416, 32, name.Name);
        images_.push_back(std::move(image));
    }
}

} // namespace qelgeo
