/*
 * Lays out each borough in turn, then indexes the whole city. For each borough it places a 12-by-8
 * grid of nodes plus shore and bend nodes, then adds streets with their spellings. Link turns each
 * street's node list into segments and, where asked, into pairs of address faces. Only after every
 * street exists does it walk the borough's faces to create lots, buildings and address ranges,
 * because the grid faces get their tax blocks after linking. borough_ and nextBin_ are per-borough
 * state reset by BuildBorough, while lotCounters_ counts on per borough and tax block. Index must
 * run last, since it reads every vector to fill City's look-up maps.
 */
#include "CityBuilder.h"

#include "City.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace qelgeo {

namespace {

// The grid of every borough: numbered streets run east, tree-named avenues run north.
constexpr int StreetRows = 12;
// AreasAt assumes the same 8 columns, 12 rows and spacings of 800 and 260, so these values must
// change together with it.
constexpr int AvenueColumns = 8;
constexpr long AvenueSpacing = 800;
constexpr long StreetSpacing = 260;
// Link sizes a face's High from the same count, so AddFaceLots must get the value Link got.
constexpr int NumberedLotsPerFace = 5;
constexpr int AvenueLotsPerFace = 2;

constexpr std::array<long, BoroughCount + 1> OriginX{0, 980000, 1005000, 990000, 1025000, 950000};
constexpr std::array<long, BoroughCount + 1> OriginY{0, 195000, 245000, 175000, 205000, 150000};

const char* const Trees[AvenueColumns] = {"ALDER", "BIRCH", "CEDAR", "DOGWOOD",
                                          "ELM",   "FIR",   "HAZEL", "JUNIPER"};

// Street codes: numbered streets 100n0, avenues 200n0, irregular streets 300n0, features 980n0.
constexpr int NumberedCodeBase = 10000;
constexpr int AvenueCodeBase = 20000;
constexpr int CrescentCode = 30010;
constexpr int OdellCode = 30020;
constexpr int ShoreCode = 98010;

// Replaces the first listed suffix that ends the name, when something precedes it. "CRESCENT ROAD"
// becomes "CRESCENT RD", while "ELM AVE" matches no suffix and comes back unchanged.
std::string Abbreviate(const std::string& name) {
    static const std::pair<const char*, const char*> suffixes[] = {
        {" STREET", " ST"}, {" AVENUE", " AVE"}, {" ROAD", " RD"}, {" PLACE", " PL"}};
    for (const auto& [full, shortForm] : suffixes) {
        const std::string f = full;
        if (name.size() > f.size() && name.compare(name.size() - f.size(), f.size(), f) == 0) {
            return name.substr(0, name.size() - f.size()) + shortForm;
        }
    }
    return name;
}

// Euclidean distance rounded to the nearest unit; grid neighbours give 800 along a street and 260
// along an avenue.
long Distance(const Node& a, const Node& b) {
    const double dx = static_cast<double>(b.X - a.X);
    const double dy = static_cast<double>(b.Y - a.Y);
    return std::lround(std::sqrt(dx * dx + dy * dy));
}

} // namespace

void CityBuilder::Build() {
    for (int b = 1; b <= BoroughCount; ++b) {
        BuildBorough(b);
    }
    Index();
}

// Returns the new street's index into Streets; later calls add its spellings, nodes and segments.
int CityBuilder::AddStreet(int borough, int code, bool real) {
    Street s;
    s.Borough = borough;
    s.Code = code;
    s.RealStreet = real;
    city_.Streets.push_back(std::move(s));
    return static_cast<int>(city_.Streets.size()) - 1;
}

// kindIndex follows NameKind's order: 0 primary, 1 alias, 2 abbreviation.
int CityBuilder::AddSpelling(int street, const char* name, int lgc, int spv, int kindIndex) {
    Spelling sp;
    sp.Name = name;
    sp.Compact = Abbreviate(sp.Name);
    sp.Street = street;
    sp.Lgc = lgc;
    sp.Spv = spv;
    sp.Kind = static_cast<NameKind>(kindIndex);
    const Street& owner = city_.Streets[street];
    char code[16];
    // Street code, LGC and spelling number side by side: code 10050, LGC 2 and spelling 10 give
    // "1005002010". B5sc and B7sc then put the borough digit before its first five and seven
    // digits, "110050" and "11005002" in borough 1.
    std::snprintf(code, sizeof code, "%05d%02d%03d", owner.Code, lgc, spv);
    sp.StreetCode = code;
    sp.B5sc = std::to_string(owner.Borough) + sp.StreetCode.substr(0, 5);
    sp.B7sc = std::to_string(owner.Borough) + sp.StreetCode.substr(0, 7);
    city_.Spellings.push_back(std::move(sp));
    const int index = static_cast<int>(city_.Spellings.size()) - 1;
    Street& s = city_.Streets[street];
    s.Spellings.push_back(index);
    // Lgcs keeps each group once, in the order first seen, so the primary group added first stays
    // first.
    bool known = false;
    for (int l : s.Lgcs) {
        known = known || l == lgc;
    }
    if (!known) {
        s.Lgcs.push_back(lgc);
    }
    return index;
}

int CityBuilder::AddNode(int borough, int id, long x, long y) {
    Node n;
    n.Id = id;
    n.Borough = borough;
    n.X = x;
    n.Y = y;
    city_.Nodes.push_back(std::move(n));
    return static_cast<int>(city_.Nodes.size()) - 1;
}

// Joins the nodes of a street into segments; a firstBase below zero leaves the segments without addresses.
void CityBuilder::Link(int street, const int* nodes, int count, int firstBase, int lotsPerFace,
                       int blockForIrregular, int localIndex) {
    Street& s = city_.Streets[street];
    // Each node lists the street once, even when Link runs again on the same street for a stub.
    for (int i = 0; i < count; ++i) {
        s.Nodes.push_back(nodes[i]);
        std::vector<int>& at = city_.Nodes[nodes[i]].Streets;
        bool known = false;
        for (int t : at) {
            known = known || t == street;
        }
        if (!known) {
            at.push_back(street);
        }
    }
    for (int i = 0; i + 1 < count; ++i) {
        Segment seg;
        // Borough, the street's position within the borough, then the position along the street
        // from 1; the first segment of borough 2's first street is 2001001.
        seg.Id = borough_ * 1000000 + (localIndex + 1) * 1000 + i + 1;
        seg.Street = street;
        seg.From = nodes[i];
        seg.To = nodes[i + 1];
        seg.Position = i;
        const Node& a = city_.Nodes[seg.From];
        const Node& b = city_.Nodes[seg.To];
        seg.Length = Distance(a, b);
        // Districts come from the segment's midpoint.
        seg.Areas = city_.AreasAt(borough_, (a.X + b.X) / 2, (a.Y + b.Y) / 2);
        city_.Segments.push_back(std::move(seg));
        const int segIndex = static_cast<int>(city_.Segments.size()) - 1;
        city_.Streets[street].Segments.push_back(segIndex);
        // Address-free segments keep both face slots at -1.
        if (firstBase < 0) {
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            Face f;
            f.Segment = segIndex;
            f.Side = side == 0 ? 'L' : 'R';
            f.Parity = side == 0 ? 1 : 0;
            // Each segment covers the next hundred. With firstBase 100 and five lots, the second
            // segment (i 1) has base 200, giving left 201..259 and right 202..260, with a block of
            // 200..299 on both sides.
            const int base = firstBase + 100 * i;
            f.Low = base + (side == 0 ? 1 : 2);
            f.High = f.Low + 12 * (lotsPerFace - 1) + 10;
            // With base 0 the hundred would start at number 0, so it starts at the face's first
            // address instead: 1 on the left, 2 on the right.
            f.BlockLow = base == 0 ? f.Low : base;
            f.BlockHigh = base + 99;
            // Irregular streets number their blocks from blockForIrregular, two per segment, left
            // then right. Grid streets get 0 here, and their caller sets the block afterwards.
            f.TaxBlock = blockForIrregular > 0 ? blockForIrregular + 2 * i + side : 0;
            city_.Faces.push_back(std::move(f));
            city_.Segments[segIndex].Faces[side] = static_cast<int>(city_.Faces.size()) - 1;
        }
    }
}

void CityBuilder::AddFaceLots(int faceIndex, int lotsPerFace) {
    Face& face = city_.Faces[faceIndex];
    const Segment& seg = city_.Segments[face.Segment];
    const Node& a = city_.Nodes[seg.From];
    const Node& b = city_.Nodes[seg.To];
    const double dx = static_cast<double>(b.X - a.X);
    const double dy = static_cast<double>(b.Y - a.Y);
    // A zero-length segment would divide by zero, so 1 is used instead.
    const double len = seg.Length > 0 ? static_cast<double>(seg.Length) : 1.0;
    // The left side lies to the left of the direction of rising numbers.
    const double nx = (face.Side == 'L' ? -dy : dy) / len;
    const double ny = (face.Side == 'L' ? dx : -dx) / len;
    for (int j = 0; j < lotsPerFace; ++j) {
        Lot lot;
        lot.Borough = borough_;
        lot.Block = face.TaxBlock;
        // Lot numbers run per borough and tax block, so faces of different streets that border one
        // block continue a single sequence.
        lot.Number = ++lotCounters_[static_cast<long>(borough_) * 100000 + face.TaxBlock];
        lot.Face = faceIndex;
        // Lots sit at the middles of equal parts of the segment (t is 0.1, 0.3 up to 0.9 for five
        // lots), 40 units off the centre line on the face's side.
        const double t = (j + 0.5) / lotsPerFace;
        lot.X = std::lround(static_cast<double>(a.X) + dx * t + nx * 40.0);
        lot.Y = std::lround(static_cast<double>(a.Y) + dy * t + ny * 40.0);
        lot.Corner = j == 0 || j == lotsPerFace - 1;
        // Vacant lots get no buildings, and their ranges keep Building -1.
        lot.Vacant = (lot.Block * 7 + lot.Number * 3) % 23 == 0;
        // The index the lot will have once pushed at the end; its ranges and buildings record it
        // before that push.
        const int lotIndex = static_cast<int>(city_.Lots.size());
        // Lot j covers eleven numbers starting 12 above the previous lot. With Low 101 the five
        // lots take 101..111, 113..123 and so on up to 149..159, which ends at the face's High.
        const int low = face.Low + 12 * j;
        std::vector<std::pair<int, int>> parts;
        // Only the third lot splits, and only when it is not vacant, into two ranges with one
        // building each; faces with fewer than three lots never split.
        if (j == 2 && !lot.Vacant) {
            parts = {{low, low + 4}, {low + 6, low + 10}}; // two buildings, two address ranges
        } else {
            parts = {{low, low + 10}};
        }
        for (const auto& [from, to] : parts) {
            AddressRange r;
            r.Street = seg.Street;
            r.Lgc = 1;
            r.Low = from;
            r.High = to;
            r.Side = face.Side;
            r.Lot = lotIndex;
            if (!lot.Vacant) {
                Building bld;
                // The borough digit times a million plus a per-borough counter, which BuildBorough
                // resets.
                bld.Bin = borough_ * 1000000 + ++nextBin_;
                bld.Lot = lotIndex;
                // Each BIN divisible by 29 is marked 'R' and points to a new BIN 800000 higher.
                if (bld.Bin % 29 == 0) {
                    bld.MorvStatus = 'R';
                    bld.MorvNewBin = bld.Bin + 800000;
                }
                city_.Buildings.push_back(std::move(bld));
                r.Building = static_cast<int>(city_.Buildings.size()) - 1;
                lot.Buildings.push_back(r.Building);
            }
            city_.Ranges.push_back(r);
            const int rangeIndex = static_cast<int>(city_.Ranges.size()) - 1;
            lot.Ranges.push_back(rangeIndex);
            if (r.Building >= 0) {
                city_.Buildings[r.Building].Ranges.push_back(rangeIndex);
            }
        }
        city_.Lots.push_back(std::move(lot));
        face.Lots.push_back(lotIndex);
    }
}

void CityBuilder::BuildBorough(int b) {
    borough_ = b;
    nextBin_ = 0;
    const long x0 = OriginX[b];
    const long y0 = OriginY[b];
    // Node ids lead with the borough: row r, column c becomes nodeBase + (r + 1) * 100 + c + 1, so
    // borough 1's first node is 100101. Shore nodes use 99 for the column, and the bend nodes use
    // 9001 and up.
    const int nodeBase = b * 100000;

    int grid[StreetRows][AvenueColumns];
    for (int r = 0; r < StreetRows; ++r) {
        for (int c = 0; c < AvenueColumns; ++c) {
            grid[r][c] =
                AddNode(b, nodeBase + (r + 1) * 100 + c + 1, x0 + c * AvenueSpacing, y0 + r * StreetSpacing);
        }
    }
    int shore[StreetRows];
    for (int r = 0; r < StreetRows; ++r) {
        // Shore nodes lie 400 east of the last avenue, on each street row.
        shore[r] = AddNode(b, nodeBase + (r + 1) * 100 + 99, x0 + (AvenueColumns - 1) * AvenueSpacing + 400,
                           y0 + r * StreetSpacing);
    }
    // Crescent Road's bend nodes alternate west and east of Cedar Avenue (column 2).
    const long cedarX = x0 + 2 * AvenueSpacing;
    const int q0 = AddNode(b, nodeBase + 9001, cedarX - 400, y0 + 2 * StreetSpacing - 100);
    const int q1 = AddNode(b, nodeBase + 9002, cedarX + 400, y0 + 4 * StreetSpacing + 130);
    const int q2 = AddNode(b, nodeBase + 9003, cedarX - 400, y0 + 6 * StreetSpacing + 100);
    // O'Dell Place's west end, 500 west of the borough's first node.
    const int p1 = AddNode(b, nodeBase + 9010, x0 - 500, y0);

    int localIndex = 0;
    // Numbered streets, each ending at the shore line.
    for (int r = 0; r < StreetRows; ++r) {
        // Numbered streets get codes 10010 to 10120; the fifth also has an alias group, LGC 2,
        // named MARKET.
        const int s = AddStreet(b, NumberedCodeBase + (r + 1) * 10, true);
        const std::string name = std::to_string(r + 1) + " STREET";
        const std::string abbreviation = std::to_string(r + 1) + " ST";
        AddSpelling(s, name.c_str(), 1, 10, 0);
        AddSpelling(s, abbreviation.c_str(), 1, 20, 2);
        if (r == 4) {
            AddSpelling(s, "MARKET STREET", 2, 10, 1);
            AddSpelling(s, "MARKET ST", 2, 20, 2);
        }
        int nodes[AvenueColumns + 1];
        for (int c = 0; c < AvenueColumns; ++c) {
            nodes[c] = grid[r][c];
        }
        nodes[AvenueColumns] = shore[r];
        const std::size_t firstSegment = city_.Segments.size();
        // Only the eight grid nodes are linked with addresses here, giving seven addressed
        // segments.
        Link(s, nodes, AvenueColumns, 100, NumberedLotsPerFace, 0, localIndex);
        // The stub to the shore has no addresses.
        const int stub[2] = {grid[r][AvenueColumns - 1], shore[r]};
        Street& st = city_.Streets[s];
        // Link already appended grid[r][7]; dropping it keeps the stub's Link from listing that
        // node twice in the street's node list.
        st.Nodes.pop_back();
        Link(s, stub, 2, -1, 0, 0, localIndex);
        // The stub was numbered as position 0 of its own Link call, so it is renumbered to follow
        // the seven addressed segments, with an id ending in 8.
        city_.Segments.back().Position = AvenueColumns - 1;
        city_.Segments.back().Id = b * 1000000 + (localIndex + 1) * 1000 + AvenueColumns;
        // k + 1 stops before the stub, which has no faces. The north (left) face of row r borders
        // block (r + 1) * 100 + c + 1 and the south face block r * 100 + c + 1, so 3 STREET's
        // fifth segment (r 2, c 4) has block 305 on its left.
        for (std::size_t k = firstSegment; k + 1 < city_.Segments.size(); ++k) {
            const Segment& seg = city_.Segments[k];
            for (int side = 0; side < 2; ++side) {
                const int c = seg.Position;
                city_.Faces[seg.Faces[side]].TaxBlock = side == 0 ? (r + 1) * 100 + c + 1 : r * 100 + c + 1;
            }
        }
        ++localIndex;
    }
    // Avenues, with their numbered aliases.
    for (int c = 0; c < AvenueColumns; ++c) {
        const int s = AddStreet(b, AvenueCodeBase + (c + 1) * 10, true);
        // Only ELM AVENUE (column 4) is divided.
        city_.Streets[s].Divided = c == 4;
        const std::string tree = Trees[c];
        // The tree names form LGC 1 and the numbered aliases LGC 2.
        AddSpelling(s, (tree + " AVENUE").c_str(), 1, 10, 0);
        AddSpelling(s, (tree + " AVE").c_str(), 1, 20, 2);
        AddSpelling(s, (tree + " AV").c_str(), 1, 30, 2);
        AddSpelling(s, (std::to_string(c + 1) + " AVENUE").c_str(), 2, 10, 1);
        AddSpelling(s, (std::to_string(c + 1) + " AVE").c_str(), 2, 20, 2);
        int nodes[StreetRows];
        for (int r = 0; r < StreetRows; ++r) {
            nodes[r] = grid[r][c];
        }
        const std::size_t firstSegment = city_.Segments.size();
        Link(s, nodes, StreetRows, 100, AvenueLotsPerFace, 0, localIndex);
        // On row r the west (left) face of avenue c borders block (r + 1) * 100 + c and the east
        // face (r + 1) * 100 + c + 1, matching the numbered streets' blocks. Block 305 lies east
        // of ELM AVENUE, west of FIR AVENUE and between 3 and 4 STREET.
        for (std::size_t k = firstSegment; k < city_.Segments.size(); ++k) {
            const Segment& seg = city_.Segments[k];
            const int r = seg.Position;
            city_.Faces[seg.Faces[0]].TaxBlock = (r + 1) * 100 + c;
            city_.Faces[seg.Faces[1]].TaxBlock = (r + 1) * 100 + c + 1;
        }
        ++localIndex;
    }
    // The shore line: a feature that is not a street, met by every numbered street at its east end.
    {
        // The shore line gets segments but no faces, lots or addresses.
        const int s = AddStreet(b, ShoreCode, false);
        AddSpelling(s, "SHORE LINE", 1, 10, 0);
        Link(s, shore, StreetRows, -1, 0, 0, localIndex++);
    }
    // Crescent Road bends away from Cedar Avenue and back, so the two meet twice.
    {
        const int s = AddStreet(b, CrescentCode, true);
        AddSpelling(s, "CRESCENT ROAD", 1, 10, 0);
        AddSpelling(s, "CRESCENT RD", 1, 20, 2);
        // The road shares Cedar Avenue's nodes at 3 STREET (row 2) and 7 STREET (row 6). Its four
        // segments take tax blocks 9001 to 9008.
        const int nodes[5] = {q0, grid[2][2], q1, grid[6][2], q2};
        Link(s, nodes, 5, 100, 3, 9001, localIndex++);
    }
    // A short place whose name holds an apostrophe.
    {
        const int s = AddStreet(b, OdellCode, true);
        AddSpelling(s, "O'DELL PLACE", 1, 10, 0);
        AddSpelling(s, "O'DELL PL", 1, 20, 2);
        AddSpelling(s, "ODELL PLACE", 1, 30, 2);
        const int nodes[2] = {p1, grid[0][0]};
        // firstBase 0 with two lots numbers the place 1..23 on the left and 2..24 on the right, on
        // blocks 9101 and 9102.
        Link(s, nodes, 2, 0, 2, 9101, localIndex++);
    }
    // Lots, buildings and address ranges, face by face.
    for (std::size_t f = 0; f < city_.Faces.size(); ++f) {
        const Face& face = city_.Faces[f];
        // Faces from earlier boroughs fail both tests, so each face gets its lots once.
        if (!face.Lots.empty() || city_.Streets[city_.Segments[face.Segment].Street].Borough != b) {
            continue;
        }
        const Street& st = city_.Streets[city_.Segments[face.Segment].Street];
        // The count must equal the lotsPerFace each street gave Link: 3 for Crescent Road, 2 for
        // O'Dell Place and the avenues (codes 2xxxx), 5 otherwise.
        int lots = NumberedLotsPerFace;
        if (st.Code == CrescentCode) {
            lots = 3;
        } else if (st.Code == OdellCode || st.Code / 10000 == AvenueCodeBase / 10000) {
            lots = AvenueLotsPerFace;
        }
        AddFaceLots(static_cast<int>(f), lots);
    }
}

void CityBuilder::Index() {
    for (std::size_t i = 0; i < city_.Spellings.size(); ++i) {
        const Spelling& sp = city_.Spellings[i];
        // emplace keeps the first spelling of a name repeated within one borough.
        city_.names_[city_.Streets[sp.Street].Borough].emplace(sp.Name, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < city_.Streets.size(); ++i) {
        // Assignment means a repeated borough and code would keep the later street.
        city_.streetsByCode_[city_.Streets[i].Borough * 100000 + city_.Streets[i].Code] = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < city_.Lots.size(); ++i) {
        const Lot& l = city_.Lots[i];
        city_.lotsByBbl_[(static_cast<long>(l.Borough) * 100000 + l.Block) * 10000 + l.Number] =
            static_cast<int>(i);
    }
    for (std::size_t i = 0; i < city_.Buildings.size(); ++i) {
        city_.buildingsByBin_[city_.Buildings[i].Bin] = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < city_.Nodes.size(); ++i) {
        city_.nodesById_[city_.Nodes[i].Id] = static_cast<int>(i);
    }
    // Zips are recorded in order of first appearance, and each maps to the borough of the first
    // segment carrying it.
    for (const Segment& seg : city_.Segments) {
        const int zip = std::stoi(seg.Areas.Zip);
        if (city_.boroughByZip_.emplace(zip, city_.Streets[seg.Street].Borough).second) {
            city_.zips_.push_back(zip);
        }
    }
}

} // namespace qelgeo
