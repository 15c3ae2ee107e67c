/*
 * Answers the property functions 1A, BL, BN and AP. Each locates a tax lot, by address, by
 * borough-block-lot or by building number, then writes identifiers into Work Area 1 and detail
 * into Work Area 2. FindRange maps an address match to a range on one of its face's lots.
 * PutWorkArea1 writes the BBL, BIN, low house number and unit. PutLot lays out the Work Area 2
 * record in normal or extended form, ending with either a building list or a range list. Each Run
 * routine writes its outcome last.
 */
#include "PropertyFunction.h"

#include "AddressFunction.h"
#include "Geometry.h"
#include "NameNormaliser.h"

#include <string>

namespace qelgeo {

namespace {

// In the normal layout the list count sits at 246 and 53-character entries start at 250. In the
// extended layout the count is at 360 and 116-character entries start at 364.
constexpr std::size_t NormalListCount = 246;
constexpr std::size_t NormalListStart = 250;
constexpr std::size_t NormalEntrySize = 53;
constexpr std::size_t ExtendedListCount = 360;
constexpr std::size_t ExtendedListStart = 364;
constexpr std::size_t ExtendedEntrySize = 116;

std::string BblText(const Lot& lot) {
    char buf[16];
    // The result is ten digits: borough, five-digit block, four-digit lot. Borough 1, block 123,
    // lot 45 gives "1001230045".
    std::snprintf(buf, sizeof buf, "%d%05d%04d", lot.Borough, lot.Block, lot.Number);
    return buf;
}

int BinOf(const City& city, const Lot& lot, int building) {
    // Without a building, the borough's million stands in, so borough 3 gives 3000000.
    return building >= 0 ? city.Buildings[static_cast<std::size_t>(building)].Bin : lot.Borough * 1000000;
}

// Reads a number from a fixed-width part, blanks around it allowed; -1 when it holds anything else.
int PartNumber(std::string_view part) {
    // Surrounding blanks are allowed but inner ones are not: " 0123 " gives 123, while "12 3"
    // gives -1.
    part = Trimmed(part);
    if (part.empty()) {
        return -1;
    }
    int value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

void PutUnit(Call& call) {
    NameNormaliser normaliser;
    const std::string_view unit = normaliser.Normalise(call.request.Field(wa1::IN_Unit));
    if (unit.empty()) {
        return;
    }
    const FieldWriter& w = call.wa1.Writer();
    w.Put(wa1::UNIT_DISPLAY.Offset, wa1::UNIT_DISPLAY.Length, unit);
    // The sort form drops every blank, so "apt  4 b" is displayed as "APT 4 B" and sorted as
    // "APT4B".
    std::string sort;
    for (const char c : unit) {
        if (c != ' ') {
            sort += c;
        }
    }
    w.Put(wa1::UNIT_SORT.Offset, wa1::UNIT_SORT.Length, sort);
}

} // namespace

int PropertyFunction::FindRange(const City& city, const AddressMatch& match) {
    const int number = match.House.Number;
    for (int lot : city.Faces[static_cast<std::size_t>(match.Face)].Lots) {
        for (int r : city.Lots[static_cast<std::size_t>(lot)].Ranges) {
            const AddressRange& range = city.Ranges[static_cast<std::size_t>(r)];
            // The first range on the face's lots that holds the number with the same parity as its
            // low end wins. With Low 100 and High 120, 104 matches but 105 does not. The suffix is
            // not considered.
            if (number >= range.Low && number <= range.High && (number - range.Low) % 2 == 0) {
                return r;
            }
        }
    }
    return -1;
}

void PropertyFunction::PutWorkArea1(Call& call, int lotIndex, int building, int range) {
    const City& city = call.city;
    const Lot& lot = city.Lots[static_cast<std::size_t>(lotIndex)];
    const FieldWriter& w = call.wa1.Writer();
    w.Put(wa1::BBL.Offset, wa1::BBL.Length, BblText(lot));
    w.PutNumber(wa1::BIN.Offset, wa1::BIN.Length, static_cast<unsigned long>(BinOf(city, lot, building)));
    // The low house number written is the range's low end, not the requested number.
    if (range >= 0) {
        const HouseNumber low{city.Ranges[static_cast<std::size_t>(range)].Low, 0};
        w.Put(wa1::LowHouseNumberDisplay.Offset, wa1::LowHouseNumberDisplay.Length, low.Display());
        w.Put(wa1::LowHouseNumberSort.Offset, wa1::LowHouseNumberSort.Length, low.Sort());
    }
    PutUnit(call);
}

void PropertyFunction::PutLot(Call& call, const FieldWriter& w, int lotIndex, int building, bool extended,
                              const Outcome& outcome) {
    const City& city = call.city;
    const Request& request = call.request;
    const Lot& lot = city.Lots[static_cast<std::size_t>(lotIndex)];
    const Face& face = city.Faces[static_cast<std::size_t>(lot.Face)];
    const Street& street = city.Streets[city.Segments[static_cast<std::size_t>(face.Segment)].Street];
    // front() requires the lot to have at least one range. That first range's low end supplies
    // both the sort field at 22 and the key.
    const AddressRange& first = city.Ranges[static_cast<std::size_t>(lot.Ranges.front())];

    w.Put(22, 11, HouseNumber::SortOf(first.Low));
    w.Put(33, 10, BblText(lot));
    w.PutChar(44, '1');
    w.Put(46, 2, lot.Vacant ? "10" : "01");
    if (lot.Corner) {
        w.Put(48, 2, face.Side == 'L' ? "NW" : "SE");
    }
    w.PutNumber(50, 4, lot.Buildings.size());
    w.Put(54, 2, "01");
    w.PutChar(56, lot.Corner ? ' ' : 'I');
    w.PutChar(57, lot.Vacant ? 'V' : ' ');
    // The key is 18 characters: borough, five-digit street code, side and the low end's sort form.
    // For borough 1, code 12345, side 'L' and low 100, it is "112345L00010000000".
    std::string key = std::to_string(street.Borough);
    char code[8];
    std::snprintf(code, sizeof code, "%05d", street.Code);
    key += code;
    key += face.Side;
    key += HouseNumber::SortOf(first.Low);
    w.Put(61, 18, key);
    w.PutNumber(81, 7, static_cast<unsigned long>(BinOf(city, lot, building)));
    w.PutNumber(154, 1, static_cast<unsigned long>(lot.Borough));
    // Both values derive from the block. Block 1234 gives 13 at 155 and 35 at 158.
    w.PutNumber(155, 3, static_cast<unsigned long>(lot.Block / 100 + 1));
    w.PutNumber(158, 4, static_cast<unsigned long>(lot.Block % 100 + 1));
    w.Put(162, 5,
          face.Lots.empty() ? "" : city.Segments[static_cast<std::size_t>(face.Segment)].Areas.BusinessArea);
    // For borough 2 and block 1234, this gives 20000 + 120 + 1 = 20121.
    w.PutNumber(167, 5, static_cast<unsigned long>(lot.Borough * 10000 + lot.Block / 100 * 10 + 1));
    const Point p{lot.X, lot.Y};
    PutLatLong(w, 179, 188, p);
    PutXY(w, 199, 206, p);
    const bool morv = request.Morv();
    // These fields are written only when the request asks for them and a real building is known.
    if (morv && building >= 0) {
        const Building& b = city.Buildings[static_cast<std::size_t>(building)];
        w.PutChar(219, b.MorvStatus);
        if (b.MorvNewBin != 0) {
            w.PutNumber(220, 7, static_cast<unsigned long>(b.MorvNewBin));
            w.PutChar(227, 'A');
        }
        w.PutChar(228, 'N');
    }
    auto statusOf = [&](int bld) {
        return bld >= 0 ? city.Buildings[static_cast<std::size_t>(bld)].MorvStatus : ' ';
    };

    if (extended) {
        // Only the extended layout carries these and the outcome's reason and code. The outcome is
        // repeated here because Work Area 1 gets it only later.
        w.Put(229, 3, std::to_string(lot.Block % 30 + 1) + static_cast<char>('A' + lot.Block % 4));
        w.PutChar(246, outcome.Reason);
        w.Put(250, 2, outcome.Grc);
    }
    // In normal mode with a building list requested, buildings replace the range list and the
    // function returns early. Entries are 7 characters, or 8 with the status byte.
    if (!extended && request.BinList()) {
        const std::size_t entry = morv ? 8 : 7;
        // Capacity comes from the real area size. A 17750-byte area holds (17750 - 250) / 8 = 2187
        // entries with status, and 'E' at 60 flags that some were dropped.
        const std::size_t capacity = w.Size() > NormalListStart ? (w.Size() - NormalListStart) / entry : 0;
        const std::size_t count = std::min(lot.Buildings.size(), capacity);
        w.PutNumber(NormalListCount, 4, count);
        for (std::size_t i = 0; i < count; ++i) {
            const int bld = lot.Buildings[i];
            w.PutNumber(NormalListStart + entry * i, 7,
                        static_cast<unsigned long>(city.Buildings[static_cast<std::size_t>(bld)].Bin));
            if (morv) {
                w.PutChar(NormalListStart + entry * i + 7, statusOf(bld));
            }
        }
        w.PutChar(60, lot.Buildings.size() > capacity ? 'E' : ' ');
        return;
    }
    const std::size_t start = extended ? ExtendedListStart : NormalListStart;
    const std::size_t entry = extended ? ExtendedEntrySize : NormalEntrySize;
    // For a 17750-byte area this allows 330 normal entries or 149 extended ones. Position 60 flags
    // overflow in either layout.
    const std::size_t capacity = w.Size() > start ? (w.Size() - start) / entry : 0;
    const std::size_t count = std::min(lot.Ranges.size(), capacity);
    w.PutNumber(extended ? ExtendedListCount : NormalListCount, 4, count);
    w.PutChar(60, lot.Ranges.size() > capacity ? 'E' : ' ');
    for (std::size_t i = 0; i < count; ++i) {
        const AddressRange& r = city.Ranges[static_cast<std::size_t>(lot.Ranges[i])];
        const std::size_t at = start + entry * i;
        const int spelling = city.FindSpellingByLgc(r.Street, r.Lgc);
        // Each entry holds the low and high display numbers, a six-character code, the local group
        // code, the BIN and the side. The status byte goes at 49 when requested, and extended
        // entries add a 32-character name at 50.
        w.Put(at, 16, HouseNumber{r.Low, 0}.Display());
        w.Put(at + 16, 16, HouseNumber{r.High, 0}.Display());
        w.Put(at + 32, 6, city.Spellings[static_cast<std::size_t>(spelling)].B5sc);
        w.PutNumber(at + 38, 2, static_cast<unsigned long>(r.Lgc));
        w.PutNumber(at + 40, 7, static_cast<unsigned long>(BinOf(city, lot, r.Building)));
        w.PutChar(at + 47, r.Side);
        if (morv) {
            w.PutChar(at + 49, statusOf(r.Building));
        }
        if (extended) {
            w.Put(at + 50, 32, call.wa1.NameOf(spelling));
        }
    }
}

void PropertyFunction::RunAddress(Call& call) {
    AddressMatch match;
    Outcome failure = outcomes::Success;
    if (!AddressLocator::Locate(call, match, failure)) {
        AddressFunction::Fail(call, failure);
        return;
    }
    const int range = FindRange(call.city, match);
    // An address on no lot still echoes the street and house number before answering "75".
    if (range < 0) {
        call.wa1.PutStreet(1, match.Street.Borough, match.Street.Spelling);
        call.wa1.PutHouseNumber(match.House);
        call.wa1.PutOutcome(outcomes::NotOnAnyLot);
        return;
    }
    const AddressRange& r = call.city.Ranges[static_cast<std::size_t>(range)];
    call.wa1.PutStreet(1, match.Street.Borough, match.Street.Spelling);
    call.wa1.PutHouseNumber(match.House);
    PutWorkArea1(call, r.Lot, r.Building, range);
    // The mode switch selects the extended layout. The street match's warning is passed so that it
    // also lands in Work Area 2.
    PutLot(call, call.wa2, r.Lot, r.Building, call.request.ModeSwitch(), match.Street.Warning);
    call.wa1.PutOutcome(match.Street.Warning);
}

void PropertyFunction::RunBbl(Call& call) {
    const char boroughChar = call.request.Byte(wa1::IN_BBL_BoroughCode);
    const int block = PartNumber(call.request.Field(wa1::IN_BBL_TaxBlock));
    const int lotNumber = PartNumber(call.request.Field(wa1::IN_BBL_TaxLot));
    // The borough must be a digit from 1 to BoroughCount. Block and lot must be positive, and
    // PartNumber's -1 for bad text fails here too.
    if (boroughChar < '1' || boroughChar > '0' + BoroughCount) {
        call.wa1.PutOutcome(outcomes::InvalidBorough);
        return;
    }
    if (block <= 0 || lotNumber <= 0) {
        call.wa1.PutOutcome(outcomes::InvalidBbl);
        return;
    }
    const int lotIndex = call.city.FindLot(boroughChar - '0', block, lotNumber);
    if (lotIndex < 0) {
        call.wa1.PutOutcome(outcomes::NoSuchLot);
        return;
    }
    const Lot& lot = call.city.Lots[static_cast<std::size_t>(lotIndex)];
    // The lot's first range supplies the street echoed and the building used.
    const int range = lot.Ranges.front();
    const AddressRange& r = call.city.Ranges[static_cast<std::size_t>(range)];
    call.wa1.PutStreet(1, lot.Borough, call.city.Streets[r.Street].Spellings.front());
    PutWorkArea1(call, lotIndex, r.Building, range);
    PutLot(call, call.wa2, lotIndex, r.Building, call.request.ModeSwitch(), outcomes::Success);
    call.wa1.PutOutcome(outcomes::Success);
}

void PropertyFunction::RunBin(Call& call) {
    const int bin = PartNumber(call.request.Field(wa1::IN_BIN));
    // The text must be exactly seven digits from 1000000 to 5999999. "01000000" parses to 1000000
    // but is rejected for its length.
    if (bin < 1000000 || bin > 5999999 || Trimmed(call.request.Field(wa1::IN_BIN)).size() != 7) {
        call.wa1.PutOutcome(outcomes::InvalidBin);
        return;
    }
    const int building = call.city.FindBuilding(bin);
    if (building < 0) {
        call.wa1.PutOutcome(outcomes::NoSuchBuilding);
        return;
    }
    const Building& b = call.city.Buildings[static_cast<std::size_t>(building)];
    const int range = b.Ranges.front();
    const AddressRange& r = call.city.Ranges[static_cast<std::size_t>(range)];
    // The first digit of the BIN is taken as the borough.
    call.wa1.PutStreet(1, bin / 1000000, call.city.Streets[r.Street].Spellings.front());
    PutWorkArea1(call, b.Lot, building, range);
    PutLot(call, call.wa2, b.Lot, building, call.request.ModeSwitch(), outcomes::Success);
    call.wa1.PutOutcome(outcomes::Success);
}

// An address point exists for every address of a building's range; vacant lots have none.
void PropertyFunction::RunAddressPoint(Call& call) {
    AddressMatch match;
    Outcome failure = outcomes::Success;
    if (!AddressLocator::Locate(call, match, failure)) {
        AddressFunction::Fail(call, failure);
        return;
    }
    call.wa1.PutStreet(1, match.Street.Borough, match.Street.Spelling);
    call.wa1.PutHouseNumber(match.House);
    const int range = FindRange(call.city, match);
    // A suffixed number, an address on no lot, or a range with no building answers "76".
    if (range < 0 || match.House.Suffix != 0 ||
        call.city.Ranges[static_cast<std::size_t>(range)].Building < 0) {
        call.wa1.PutOutcome(outcomes::NoAddressPoint);
        return;
    }
    const AddressRange& r = call.city.Ranges[static_cast<std::size_t>(range)];
    PutWorkArea1(call, r.Lot, r.Building, range);
    const FieldWriter& w = call.wa2;
    const bool extended = call.request.ModeSwitch();
    PutLot(call, w, r.Lot, r.Building, extended, match.Street.Warning);
    // The extended fields at 229, 246 and 250 are blanked because 229 is reused just below for the
    // address point id.
    if (extended) {
        w.Blank(229, 3);
        w.Blank(246, 1);
        w.Blank(250, 2);
    }
    const int bin = call.city.Buildings[static_cast<std::size_t>(r.Building)].Bin;
    // The id is the BIN's borough digit times 10^8, plus its other six digits times 100, plus the
    // address's position within the range. BIN 1012345, house 104 and Low 100 give 100000000 +
    // 1234500 + 2 = 101234502.
    const auto apId = static_cast<unsigned long>(bin / 1000000) * 100000000UL +
                      static_cast<unsigned long>(bin % 1000000) * 100UL +
                      static_cast<unsigned long>((match.House.Number - r.Low) / 2);
    w.PutNumber(229, 9, apId);
    // The interpolated point overwrites the lot's coordinates that PutLot wrote.
    const Point p = AddressPoint(call.city, match.Face, match.House.Number);
    PutLatLong(w, 179, 188, p);
    PutXY(w, 199, 206, p);
    call.wa1.PutOutcome(match.Street.Warning);
}

} // namespace qelgeo
