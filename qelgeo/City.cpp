/*
 * Answers look-ups against the one city built on first use. Index maps that CityBuilder::Index
 * fills turn names and numeric keys into indexes of the public vectors, and short scans walk one
 * street's spellings or segments. AreasAt derives every district code from the grid cell a point
 * falls in. Look-ups return -1 when nothing matches, or borough 0 for a zip, so callers must test
 * the result before indexing. AreasAt and the coordinate conversions read only constants, which
 * lets the builder call AreasAt while the maps are still empty.
 */
#include "City.h"

#include "CityBuilder.h"

#include <algorithm>
#include <cstdio>

namespace qelgeo {

namespace {

// The coordinates of each borough's first grid node (avenue column 0, street row 0). Index 0 is
// unused, so a borough number indexes directly. These must match the builder's origins, since
// AreasAt divides the offset from them by the grid spacings.
constexpr std::array<long, BoroughCount + 1> OriginX{0, 980000, 1005000, 990000, 1025000, 950000};
constexpr std::array<long, BoroughCount + 1> OriginY{0, 195000, 245000, 175000, 205000, 150000};
// Each borough has six zip codes, ZipBase plus zone * 2 + half (0..5); for borough 2 that is 10450
// to 10455.
constexpr std::array<int, BoroughCount + 1> ZipBase{0, 10010, 10450, 11210, 11360, 10301};
const char* const BoroughNames[BoroughCount + 1] = {"",        "ORVANE",  "TESSEL",
                                                    "DUNMERE", "HALVERY", "CORRIDEN ISLAND"};
const char* const NtaLetters[BoroughCount + 1] = {"", "OR", "TE", "DU", "HA", "CI"};
const char* const Quarters[3] = {"HARBOR", "MIDTOWN", "HEIGHTS"};

// Zero-pads to at least width digits, so Digits(7, 3) is "007"; a wider value keeps all its digits
// and is not cut.
std::string Digits(long value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*ld", width, value);
    return buf;
}

} // namespace

std::string BoroughName(int borough) {
    // Out-of-range boroughs, including 0, give an empty name.
    return borough >= 1 && borough <= BoroughCount ? BoroughNames[borough] : "";
}

std::string BoroughShortName(int borough) {
    // Only borough 5's name is longer than nine characters, so only it is shortened.
    return borough == 5 ? "CORRIDEN" : BoroughName(borough);
}

City::City() = default;

const City& City::Instance() {
    // Built once, on the first call; a function-local static is initialised exactly once even when
    // threads race to that call. The private constructor is reachable because the lambda sits
    // inside a member.
    static const City city = [] {
        City c;
        CityBuilder(c).Build();
        return c;
    }();
    return city;
}

int City::FindSpelling(int borough, std::string_view name) const {
    // Checked before indexing names_, whose slot 0 is empty and which has no slot past
    // BoroughCount.
    if (borough < 1 || borough > BoroughCount) {
        return -1;
    }
    // The transparent Hash and std::equal_to<> let a string_view be looked up without building a
    // std::string.
    const auto it = names_[borough].find(name);
    return it == names_[borough].end() ? -1 : it->second;
}

int City::FindStreet(int borough, int code) const {
    // Street codes have five digits, so borough * 100000 + code keeps boroughs apart: borough 2
    // with code 10030 gives key 210030.
    const auto it = streetsByCode_.find(borough * 100000 + code);
    return it == streetsByCode_.end() ? -1 : it->second;
}

int City::FindSpellingByLgc(int street, int lgc) const {
    for (int sp : Streets[street].Spellings) {
        if (Spellings[sp].Lgc == lgc) {
            return sp; // the first spelling of a group is its preferred one
        }
    }
    return -1;
}

int City::FindSpellingBySpv(int street, int lgc, int spv) const {
    // Returns the first spelling, in insertion order, whose LGC and spelling number both match.
    for (int sp : Streets[street].Spellings) {
        if (Spellings[sp].Lgc == lgc && Spellings[sp].Spv == spv) {
            return sp;
        }
    }
    return -1;
}

int City::FindLot(int borough, int block, int lot) const {
    // Built in long because the key exceeds a 32-bit int: borough 3, block 201, lot 4 gives 300201
    // * 10000 + 4 = 3002010004.
    const auto it = lotsByBbl_.find((static_cast<long>(borough) * 100000 + block) * 10000 + lot);
    return it == lotsByBbl_.end() ? -1 : it->second;
}

int City::FindBuilding(int bin) const {
    const auto it = buildingsByBin_.find(bin);
    return it == buildingsByBin_.end() ? -1 : it->second;
}

int City::FindNode(int id) const {
    const auto it = nodesById_.find(id);
    return it == nodesById_.end() ? -1 : it->second;
}

int City::BoroughOfZip(int zip) const {
    const auto it = boroughByZip_.find(zip);
    return it == boroughByZip_.end() ? 0 : it->second;
}

int City::FindFace(int street, int houseNumber, bool& inGap) const {
    inGap = false;
    // Left faces hold odd numbers (Parity 1) and right faces even, so parity picks the side: 171 %
    // 2 is 1.
    const int parity = houseNumber % 2;
    for (int segIndex : Streets[street].Segments) {
        const Segment& seg = Segments[segIndex];
        for (int f : seg.Faces) {
            // Segments without addresses, such as the shore stubs, keep -1 in both slots.
            if (f < 0) {
                continue;
            }
            const Face& face = Faces[f];
            // Matching uses the whole hundred, not Low..High. On a numbered street's first segment
            // the left face has Low 101, High 159, BlockLow 100 and BlockHigh 199.
            if (face.Parity != parity || houseNumber < face.BlockLow || houseNumber > face.BlockHigh) {
                continue;
            }
            // With that face, 171 returns it with inGap true and 151 returns it with inGap false;
            // the first matching face in segment order wins.
            inGap = houseNumber < face.Low || houseNumber > face.High;
            return f;
        }
    }
    return -1;
}

double City::Latitude(long y) {
    // A linear mapping: y 120000 gives latitude 40.50 and each 364000 units adds one degree, so y
    // 484000 gives 41.50.
    return 40.50 + static_cast<double>(y - 120000) / 364000.0;
}

double City::Longitude(long x) {
    // Likewise, x 910000 gives longitude -74.26 and each 276000 units adds one degree.
    return -74.26 + static_cast<double>(x - 910000) / 276000.0;
}

Districts City::AreasAt(int borough, long x, long y) const {
    // Cell column and row in the 8-by-12 grid; points outside the grid fold into the edge cells.
    // For borough 1, x 981700 and y 195600 give cx = 1700 / 800 = 2 and cy = 600 / 260 = 2.
    const int cx = static_cast<int>(std::clamp((x - OriginX[borough]) / 800, 0L, 7L));
    const int cy = static_cast<int>(std::clamp((y - OriginY[borough]) / 260, 0L, 11L));
    const int zone = cy / 4;      // three bands from south to north
    const int half = cx / 4;      // west and east
    const int cell = cy * 8 + cx; // 0..95
    Districts d;
    // In that example zone is 0, half 0 and cell 18, so the zip is 10010 and the election district
    // 019.
    d.Zip = Digits(ZipBase[borough] + zone * 2 + half, 5);
    d.CommunityDistrict = Digits(borough * 100 + 1 + zone, 3);
    d.ElectionDistrict = Digits(1 + cell, 3);
    d.AssemblyDistrict = Digits(60 + borough * 4 + cy / 3, 2);
    d.CongressionalDistrict = Digits(8 + borough * 2 + half, 2);
    d.StateSenateDistrict = Digits(10 + borough * 3 + zone, 2);
    d.CivilCourtDistrict = Digits(borough * 2 + half - 1, 2);
    d.CityCouncilDistrict = Digits(borough * 5 + cy / 3, 2);
    d.HealthCenterDistrict = Digits(10 + borough * 3 + zone, 2);
    d.HealthArea = Digits(borough * 1000 + zone * 100 + half * 10, 4);
    d.SanitationDistrict = Digits(borough * 100 + 1 + zone, 3);
    // A digit then a letter: half 1 in zone 2 gives "2C".
    d.SanitationSection = std::string(1, static_cast<char>('1' + half)) + static_cast<char>('A' + zone);
    d.SanitationRegular = zone == 1 ? "TTHS" : "MWF";
    d.SanitationRecycle = half == 0 ? "EW" : "EF";
    d.SanitationOrganic = half == 0 ? "W" : "F";
    d.SanitationBulk = zone == 1 ? "TTHS" : "MWF";
    d.PolicePatrolBoroughCommand = std::string(1, static_cast<char>('0' + borough));
    d.PolicePrecinct = Digits(borough * 20 + zone * 2 + half, 3);
    // The precinct digits followed by the row-within-band letter, so row cy 5 adds 'B'.
    d.PoliceSector = Digits(borough * 20 + zone * 2 + half, 3) + static_cast<char>('A' + cy % 4);
    d.PoliceArea = std::string(1, static_cast<char>('A' + cy % 4));
    d.FireDivision = Digits(borough + zone, 2);
    d.FireBattalion = Digits(borough * 6 + zone * 2 + half, 2);
    d.FireCompanyType = cx % 2 == 0 ? "E" : "L";
    d.FireCompanyNumber = Digits(borough * 50 + cell / 4, 3);
    d.SchoolDistrict = Digits(borough * 6 + zone, 2);
    d.DynamicBlock = Digits(cell + 1, 3);
    d.PolicePatrolBoro = std::string(1, static_cast<char>('0' + borough)) + static_cast<char>('A' + half);
    // Tracts and census blocks depend only on the cell. The 1990 and 2000 tracts repeat the 2010
    // value, while the 2020 tract adds one.
    d.Tract2010 = Digits((zone * 8 + cx + 1) * 100, 6);
    d.Tract1990 = d.Tract2010;
    d.Tract2000 = d.Tract2010;
    d.Tract2020 = Digits((zone * 8 + cx + 1) * 100 + 1, 6);
    d.Block2010 = Digits(1000 + cy * 10 + cx, 4);
    d.Block2000 = d.Block2010;
    d.Block2020 = Digits(2000 + cy * 10 + cx, 4);
    d.Nta = std::string(NtaLetters[borough]) + Digits(zone * 2 + half + 1, 2);
    d.NtaName = BoroughName(borough) + " " + Quarters[zone] + (half == 0 ? " WEST" : " EAST");
    d.Nta2020 = std::string(NtaLetters[borough]) + Digits(borough, 2) + Digits(zone * 2 + half + 1, 2);
    d.Cdta2020 = std::string(NtaLetters[borough]) + Digits(1 + zone, 2);
    d.Puma = Digits(3700 + borough * 100 + zone * 2 + half, 5);
    d.Puma2020 = Digits(4100 + borough * 100 + zone * 2 + half, 5);
    // Columns 6 and 7 give "1", columns 4 and 5 give "3", and the western half gives "X".
    d.HurricaneZone = cx >= 6 ? "1" : (cx >= 4 ? "3" : "X");
    d.CommercialWasteZone = std::string(NtaLetters[borough]) + Digits(zone + 1, 2);
    d.UspsCity = BoroughName(borough);
    d.SnowPriority = cy % 3 == 0 ? "C" : "S";
    // Only the east half of the middle band has a business area; everywhere else the field is
    // empty.
    d.BusinessArea = half == 1 && zone == 1 ? Digits(borough * 10000 + 101, 5) : "";
    return d;
}

} // namespace qelgeo
