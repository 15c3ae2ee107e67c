#pragma once
// The synthetic city that the reference engine answers from: five boroughs, each a grid of numbered streets
// and tree-named avenues with a few irregular streets, block faces with address ranges, tax lots,
// buildings, nodes and segments. It is built once, in memory, from fixed parameters, so every build of the
// library and the sample generator see the same city.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelgeo {

inline constexpr int BoroughCount = 5;

enum class NameKind { Primary, Alias, Abbreviation };

// One spelling of a street name; its local group code (LGC) groups spellings of one street, its spelling
// number (three digits) tells the spellings within the group apart.
struct Spelling {
    std::string Name;
    std::string Compact;    // the abbreviated form, returned when compact names are asked for
    std::string StreetCode; // ten digits: street code, LGC, spelling number
    std::string B5sc;       // borough and street code
    std::string B7sc;       // borough, street code and LGC
    int Street = 0;
    int Lgc = 1;
    int Spv = 10;
    NameKind Kind = NameKind::Primary;
};

struct Street {
    int Borough = 1;
    int Code = 0;               // five digits
    std::vector<int> Spellings; // the first is the primary name
    std::vector<int> Lgcs;      // the local group codes in use, primary first
    std::vector<int> Nodes;     // along the street, in the direction of rising house numbers
    std::vector<int> Segments;  // Segments[i] joins Nodes[i] and Nodes[i + 1]
    bool RealStreet = true;     // false for features that are not streets (shore line)
    bool Divided = false;       // has separate roadbeds
};

struct Node {
    int Id = 0; // seven digits
    int Borough = 1;
    long X = 0;
    long Y = 0;
    std::vector<int> Streets;
};

struct AddressRange {
    int Street = 0;
    int Lgc = 1;
    int Low = 0;
    int High = 0;
    char Side = 'L';
    int Building = -1; // -1 for a vacant lot
    int Lot = 0;
};

struct Building {
    int Bin = 0;
    int Lot = 0;
    std::vector<int> Ranges;
    char MorvStatus = 'A';
    int MorvNewBin = 0;
};

struct Lot {
    int Borough = 1;
    int Block = 0;
    int Number = 0;
    int Face = 0;
    std::vector<int> Buildings;
    std::vector<int> Ranges;
    long X = 0;
    long Y = 0;
    bool Vacant = false;
    bool Corner = false;
};

// Derived areas of a point: every district, tract and zone code the replies carry, as fixed texts.
struct Districts {
    std::string Zip, CommunityDistrict, ElectionDistrict, AssemblyDistrict, CongressionalDistrict,
        StateSenateDistrict, CivilCourtDistrict, CityCouncilDistrict, HealthCenterDistrict, HealthArea,
        SanitationDistrict, SanitationSection, SanitationRegular, SanitationRecycle, SanitationOrganic,
        SanitationBulk, PolicePatrolBoroughCommand, PolicePrecinct, PoliceSector, PoliceArea, FireDivision,
        FireBattalion, FireCompanyType, FireCompanyNumber, SchoolDistrict, DynamicBlock, PolicePatrolBoro,
        Tract1990, Tract2000, Block2000, Tract2010, Block2010, Tract2020, Block2020, Nta, NtaName, Nta2020,
        Cdta2020, Puma, Puma2020, HurricaneZone, CommercialWasteZone, UspsCity, SnowPriority, BusinessArea;
};

struct Segment {
    int Id = 0; // seven digits
    int Street = 0;
    int From = 0; // node index
    int To = 0;
    int Position = 0; // index along the street
    long Length = 0;
    std::array<int, 2> Faces{-1, -1}; // left, right; -1 where the segment has no addresses
    Districts Areas;
};

struct Face {
    int Segment = 0;
    char Side = 'L';
    int Parity = 1; // 1 odd, 0 even
    int Low = 0;    // lowest and highest address on the face
    int High = 0;
    int BlockLow = 0; // the hundred the face covers; numbers past High up to here lie in the gap
    int BlockHigh = 0;
    int TaxBlock = 0;
    std::vector<int> Lots;
};

std::string BoroughName(int borough);
std::string BoroughShortName(int borough); // nine characters at most, as Work Area 1 carries it

class City {
  public:
    static const City& Instance();

    std::vector<Street> Streets;
    std::vector<Spelling> Spellings;
    std::vector<Node> Nodes;
    std::vector<Segment> Segments;
    std::vector<Face> Faces;
    std::vector<Lot> Lots;
    std::vector<Building> Buildings;
    std::vector<AddressRange> Ranges;

    // Look-ups. Names must already be normalised (upper case, single blanks).
    int FindSpelling(int borough, std::string_view name) const;
    int FindStreet(int borough, int code) const;
    int FindSpellingByLgc(int street, int lgc) const;
    int FindSpellingBySpv(int street, int lgc, int spv) const;
    int FindLot(int borough, int block, int lot) const;
    int FindBuilding(int bin) const;
    int FindNode(int id) const;
    int BoroughOfZip(int zip) const;

    // The face of a street holding a house number, or -1; inGap tells a number beyond the face's last
    // address but inside the hundred the face covers.
    int FindFace(int street, int houseNumber, bool& inGap) const;
    const std::vector<int>& ZipCodes() const { return zips_; }

    Districts AreasAt(int borough, long x, long y) const;
    static double Latitude(long y);
    static double Longitude(long x);

  private:
    City();
    friend class CityBuilder;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::array<std::unordered_map<std::string, int, Hash, std::equal_to<>>, BoroughCount + 1> names_;
    std::unordered_map<int, int> streetsByCode_; // borough * 100000 + code
    std::unordered_map<long, int> lotsByBbl_;
    std::unordered_map<int, int> buildingsByBin_;
    std::unordered_map<int, int> nodesById_;
    std::unordered_map<int, int> boroughByZip_;
    std::vector<int> zips_;
};

} // namespace qelgeo
