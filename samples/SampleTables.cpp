/*
 * Builds the sample tables of the demo database. Each row's request is run through the engine when
 * the table is built, and the return codes are stored beside the inputs, so every row carries the
 * answer a batch run should reproduce. Rows come from valid inputs, drawn by stepping through the
 * City's ranges, lots, buildings, nodes and spellings, and from fixed edge cases whose note says
 * what each one tests. Build gathers all the tables. WriteTable drops, recreates and fills one
 * table in a transaction. WriteAddressTable fills an address table of any size from the valid
 * addresses.
 */
#include "samples/SampleTables.h"

#include "batch/WorkArea1.h"
#include "qelgeo/City.h"
#include "qelgeo/Dispatcher.h"

#include <array>
#include <cstdio>
#include <random>

namespace qeltraq::samples {

namespace {

using qelgeo::City;
namespace wa1f = qeltraq::wa1;

// A value as the batch program reads it from a table: white space around it removed.
std::string Trimmed(const std::string& text) {
    constexpr const char* space = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(space);
    // A value of only white space, or an empty one, gives an empty string.
    if (first == std::string::npos) {
        return {};
    }
    // Keeps everything from the first to the last non-space character, so "  1   street  " gives
    // "1   street" with the inner blanks kept.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A request as the batch program fills it under the default settings: values as read (trimmed) copied into
// their fields, cut to the field, the borough as the first character of its value.
class Request {
  public:
    // Starts from an all-blank work area 1, so every field the row leaves unset reads as blank to
    // the engine.
    explicit Request(const char* code) {
        area_.fill(' ');
        Put(wa1f::IN_FunctionCode, code);
        area_[wa1f::IN_FixedIndicator.Offset] = 'P';
    }
    Request& Put(wa1f::Field f, const Value& v) {
        // Only string values are written. A null value, or any other kind, leaves the field blank.
        if (const auto* value = std::get_if<std::string>(&v)) {
            const std::string text = Trimmed(*value);
            // Trimmed text longer than f.Length is cut, so an over-long name keeps only as many
            // characters as the field holds.
            for (std::size_t i = 0; i < text.size() && i < f.Length; ++i) {
                area_[f.Offset + i] = text[i];
            }
        }
        return *this;
    }
    Request& Street(unsigned u, const Value& name, const Value& borough) {
        Put(wa1f::StreetIn(wa1f::IN_STREET1_StreetName, u), name);
        return Borough(u, borough);
    }
    Request& Code(unsigned u, const Value& code, const Value& borough) {
        Put(wa1f::StreetIn(wa1f::IN_STREET1_StreetCode, u), code);
        return Borough(u, borough);
    }
    Request& Borough(unsigned u, const Value& borough) {
        const auto* value = std::get_if<std::string>(&borough);
        const std::string text = value != nullptr ? Trimmed(*value) : std::string();
        // Only the first character of the trimmed value is used, so " 1" gives '1', "ORVANE" gives
        // 'O', and an empty or null value gives a blank.
        area_[wa1f::StreetIn(wa1f::IN_STREET1_BoroughCode, u).Offset] = text.empty() ? ' ' : text[0];
        return *this;
    }
    // The return code the engine answers.
    std::string Answer(std::size_t wa2Size) {
        // A size of 0 passes a null work area 2 to the engine, as the street-code tables do.
        std::vector<char> wa2(wa2Size == 0 ? 1 : wa2Size, ' ');
        qelgeo::Dispatcher::Call(area_.data(), wa2Size == 0 ? nullptr : wa2.data());
        // The engine writes into area_ itself, so the return code is read straight from its two
        // bytes after the call.
        return std::string(area_.data() + wa1f::GRC.Offset, 2);
    }
    // Reads the second return code left by the last Answer. It must therefore follow Answer;
    // before any call it gives the blanks the constructor wrote.
    std::string Answer2() const { return std::string(area_.data() + wa1f::GRC_2.Offset, 2); }

  private:
    std::array<char, wa1f::Size> area_{};
};

Value T(const std::string& s) {
    return s;
}
const Value Null = nullptr;

std::string Text(const Value& v) {
    const auto* text = std::get_if<std::string>(&v);
    return text != nullptr ? *text : std::string();
}

// Zero-fills to the given width, so Pad(3, 2) gives "03"; a value wider than the width keeps all
// its digits.
std::string Pad(long value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*ld", width, value);
    return buf;
}

struct Address {
    std::string House, Street, Borough, Zip;
};

// Valid addresses spread over the city: the low number of every fifth building range.
std::vector<Address> ValidAddresses(const City& city, std::size_t step) {
    std::vector<Address> list;
    // Takes every step-th range. Ranges without a building (a negative index) are skipped, so
    // fewer than size/step addresses may come out.
    for (std::size_t i = 0; i < city.Ranges.size(); i += step) {
        const qelgeo::AddressRange& r = city.Ranges[i];
        if (r.Building < 0) {
            continue;
        }
        const qelgeo::Street& street = city.Streets[static_cast<std::size_t>(r.Street)];
        const qelgeo::Lot& lot = city.Lots[static_cast<std::size_t>(r.Lot)];
        const qelgeo::Face& face = city.Faces[static_cast<std::size_t>(lot.Face)];
        // The street's first spelling gives the name. The zip is taken from the segment of the
        // face that the range's lot lies on.
        list.push_back({std::to_string(r.Low),
                        city.Spellings[static_cast<std::size_t>(street.Spellings.front())].Name,
                        std::to_string(street.Borough),
                        city.Segments[static_cast<std::size_t>(face.Segment)].Areas.Zip});
    }
    return list;
}

// Each row asks four functions with the same inputs. 1E, 1A and AP each store one return code,
// while 1B stores its main and second codes joined by "/".
Table Addresses(const City& city) {
    Table t{"Addresses",
            {{"Id", "INTEGER"},
             {"HouseNumber", "TEXT"},
             {"StreetName", "TEXT"},
             {"Borough", "TEXT"},
             {"ZipCode", "TEXT"},
             {"Unit", "TEXT"},
             {"Amount", "REAL"},
             {"Surveyed", "DATE"},
             {"Note", "TEXT"},
             {"Grc1E", "TEXT"},
             {"Grc1A", "TEXT"},
             {"GrcAP", "TEXT"},
             {"Grc1B", "TEXT"}},
            {}};
    auto add = [&](const Value& house, const Value& street, const Value& borough, const Value& zip,
                   const Value& unit, const Value& amount, const std::string& note) {
        // Each function gets a fresh request, so it sees only the row's inputs and never a reply
        // left by another call.
        auto ask = [&](const char* code) {
            Request r(code);
            r.Put(wa1f::IN_HouseNumberDisplay, house).Street(1, street, borough).Put(wa1f::IN_Unit, unit);
            return r;
        };
        Request r1e = ask("1E");
        Request r1b = ask("1B");
        // 1B is answered first so that Answer2 at the push reads this same call's second code.
        const std::string grc1b = r1b.Answer(4300);
        const long long id = static_cast<long long>(t.Rows.size()) + 1;
        // The date is derived from the id: id 13 gives month 02 and day 14, and days stay within
        // 1–28.
        const std::string date = "2024-" + Pad(1 + id % 12, 2) + "-" + Pad(1 + id % 28, 2);
        t.Rows.push_back({id, house, street, borough, zip, unit, amount, T(date), T(note),
                          T(r1e.Answer(1500)), T(ask("1A").Answer(17750)), T(ask("AP").Answer(17750)),
                          T(grc1b + "/" + r1b.Answer2())});
    };
    int n = 0;
    for (const Address& a : ValidAddresses(city, 37)) {
        // Every ninth row, starting at the fifth, gets a unit: row n = 4 gives "APT 5B" and n = 13
        // gives "APT 7B". The amount grows by 12.5 per row, so n = 4 gives 1050.
        const Value unit = n % 9 == 4 ? T("APT " + std::to_string(n % 7 + 1) + "B") : Null;
        add(T(a.House), T(a.Street), T(a.Borough), T(a.Zip), unit, 1000.0 + 12.5 * n, "valid address");
        ++n;
    }
    // The fixed cases follow the valid rows, so their Ids continue the count and their notes state
    // the expected result.
    add(T("125"), T("MARKET STREET"), T("1"), T("10010"), Null, 10.0, "alias name: warning");
    add(T("125"), T("1 ST"), T("1"), T("10010"), Null, 11.0, "abbreviated name: warning");
    add(T("165"), T("1 STREET"), T("1"), T("10010"), Null, 12.0,
        "house number in a range gap: 1E warns, 1A fails");
    add(T("13"), T("ODELL PLACE"), T("2"), T("10450"), Null, 13.0, "variant spelling: warning");
    add(T("13"), T("O'DELL PLACE"), T("3"), T("11210"), Null, 14.0, "apostrophe in the name");
    add(T("  125 "), T("  1   street  "), T("1 "), T("10010"), Null, 15.0, "blanks around values: passes");
    add(T("125"), T("1 STREET"), T(" 1"), T("10010"), Null, 15.5,
        "blank before the borough code, removed on reading");
    add(T("125"), T("1 street"), T("1"), T("10010"), T("apt 4c"), 16.0, "lower-case name and unit");
    add(T("125"), T("1 STREET                                    X"), T("1"), T("10010"), Null, 17.0,
        "over-long name, cut to 32 characters: passes");
    add(T("125"), T("CRESCENT ROAD AND A NAME FAR TOO LONG"), T("1"), T("10010"), Null, 18.0,
        "over-long name: not found");
    add(T("125"), T("NOWHERE STREET"), T("1"), T("10010"), Null, 19.0, "street not found");
    add(T("99"), T("1 STREET"), T("1"), T("10010"), Null, 20.0, "house number out of range");
    add(T("12X4"), T("1 STREET"), T("1"), T("10010"), Null, 21.0, "invalid house number");
    add(T("12345678901234567890"), T("1 STREET"), T("1"), T("10010"), Null, 22.0, "over-long house number");
    add(T("125"), T("1 STREET"), T("9"), T("10010"), Null, 23.0, "unknown borough code");
    add(T("125"), T("1 STREET"), T("orvane"), T("10010"), Null, 24.0, "lower-case borough name: fails");
    add(T("125"), T("1 STREET"), T("ORVANE"), T("10010"), Null, 25.0,
        "borough name: passes only with alternate borough code 1 = ORVANE");
    add(T("125"), T("1 STREET"), T("TESSEL"), T("10450"), Null, 26.0,
        "borough name: passes only with alternate borough code 2 = TESSEL");
    add(T("125"), T("1 STREET"), Null, T("10010"), Null, 27.0, "NULL borough: fails, passes by zip code");
    add(Null, T("1 STREET"), T("1"), T("10010"), Null, Null, "NULL house number");
    add(T("125"), Null, T("1"), T("10010"), Null, Null, "NULL street");
    add(T(""), T("125 1 STREET"), T("1"), T("10010"), Null, 28.0, "freeform address in the street column");
    add(T("801"), T("1 STREET"), T("1"), T("10010"), Null, 29.0, "past the last block");
    return t;
}

// Asks 1E by street code instead of by name and stores a single return code per row.
Table AddressesByCode(const City& city) {
    Table t{"AddressesByCode",
            {{"Id", "INTEGER"},
             {"HouseNumber", "TEXT"},
             {"StreetCode", "TEXT"},
             {"BoroughStreetCode", "TEXT"},
             {"Borough", "TEXT"},
             {"Note", "TEXT"},
             {"Grc1E", "TEXT"}},
            {}};
    auto add = [&](const std::string& house, const std::string& code, const std::string& borough,
                   const std::string& note) {
        Request r("1E");
        r.Put(wa1f::IN_HouseNumberDisplay, T(house)).Code(1, T(code), T(borough));
        t.Rows.push_back({static_cast<long long>(t.Rows.size()) + 1, T(house), T(code), T(borough + code),
                          T(borough), T(note), T(r.Answer(1500))});
    };
    int n = 0;
    for (const Address& a : ValidAddresses(city, 61)) {
        // Finds each valid address's street by its name to get the full street code, which is then
        // cut to a length in turn.
        const int street = city.FindSpelling(std::stoi(a.Borough), a.Street);
        const std::string& code = city.Spellings[static_cast<std::size_t>(street)].StreetCode;
        // n cycles through 5, 7 and 10 digits: n = 0 gives 5, n = 1 gives 7, n = 2 gives 10, and n
        // = 3 gives 5 again.
        const std::size_t digits = n % 3 == 0 ? 5 : (n % 3 == 1 ? 7 : 10);
        add(a.House, code.substr(0, digits), a.Borough, std::to_string(digits) + "-digit street code");
        ++n;
    }
    add("125", "1005002", "1", "7-digit code of an alias group");
    add("125", "99990", "1", "unknown street code");
    add("125", "1001099", "1", "unknown local group code");
    add("125", "1234", "1", "street code of a wrong length");
    return t;
}

Table Lots(const City& city) {
    Table t{"Lots",
            {{"Id", "INTEGER"},
             {"Borough", "TEXT"},
             {"TaxBlock", "TEXT"},
             {"TaxLot", "TEXT"},
             {"Note", "TEXT"},
             {"GrcBL", "TEXT"}},
            {}};
    // Asks BL with the borough, block and lot in separate fields.
    auto add = [&](const Value& borough, const Value& block, const Value& lot, const std::string& note) {
        Request r("BL");
        r.Put(wa1f::IN_BBL_TaxBlock, block).Put(wa1f::IN_BBL_TaxLot, lot);
        const std::string b = Text(borough);
        // Only the first character of the borough goes in, so "ORVANE" sends 'O' and an empty or
        // null value sends a blank.
        r.Put(wa1f::IN_BBL_BoroughCode, T(b.empty() ? std::string(" ") : b.substr(0, 1)));
        t.Rows.push_back(
            {static_cast<long long>(t.Rows.size()) + 1, borough, block, lot, T(note), T(r.Answer(17750))});
    };
    for (std::size_t i = 0; i < city.Lots.size(); i += 97) {
        const qelgeo::Lot& lot = city.Lots[i];
        // The block is padded to five digits and the lot to four, so block 7 becomes "00007".
        add(T(std::to_string(lot.Borough)), T(Pad(lot.Block, 5)), T(Pad(lot.Number, 4)), "valid lot");
    }
    add(T("1"), T("101"), T("1"), "block and lot without leading zeros");
    add(T("1"), T("99999"), T("9999"), "no such lot");
    add(T("x"), T("00101"), T("0001"), "invalid borough");
    add(T("ORVANE"), T("00101"), T("0001"),
        "borough name: passes only with alternate borough code 1 = ORVANE");
    add(T("1"), Null, T("0001"), "NULL tax block");
    add(T("1"), T("1O1"), T("0001"), "letter O in the tax block");
    return t;
}

Table LotsWhole(const City& city) {
    Table t{"LotsWhole", {{"Id", "INTEGER"}, {"BBL", "TEXT"}, {"Note", "TEXT"}, {"GrcBL", "TEXT"}}, {}};
    // Asks BL with the whole BBL in one field.
    auto add = [&](const Value& bbl, const std::string& note) {
        Request r("BL");
        r.Put(wa1f::IN_BBL, bbl);
        t.Rows.push_back({static_cast<long long>(t.Rows.size()) + 1, bbl, T(note), T(r.Answer(17750))});
    };
    for (std::size_t i = 13; i < city.Lots.size(); i += 101) {
        const qelgeo::Lot& lot = city.Lots[i];
        // The whole BBL is the borough digit, the five-digit block and the four-digit lot: borough
        // 1, block 101 and lot 1 give "1001010001".
        add(T(std::to_string(lot.Borough) + Pad(lot.Block, 5) + Pad(lot.Number, 4)), "valid BBL");
    }
    add(T("1999999999"), "no such lot");
    add(T("10010100"), "BBL too short");
    add(T("6001010001"), "borough 6");
    add(Null, "NULL BBL");
    return t;
}

// Asks BN by building number, taking every 89th building from the sixth on.
Table Buildings(const City& city) {
    Table t{"Buildings", {{"Id", "INTEGER"}, {"BIN", "TEXT"}, {"Note", "TEXT"}, {"GrcBN", "TEXT"}}, {}};
    auto add = [&](const Value& bin, const std::string& note) {
        Request r("BN");
        r.Put(wa1f::IN_BIN, bin);
        t.Rows.push_back({static_cast<long long>(t.Rows.size()) + 1, bin, T(note), T(r.Answer(17750))});
    };
    for (std::size_t i = 5; i < city.Buildings.size(); i += 89) {
        add(T(std::to_string(city.Buildings[i].Bin)), "valid BIN");
    }
    add(T("1000000"), "vacant-lot BIN: no building");
    add(T("1999999"), "no such building");
    add(T("12345"), "BIN too short");
    add(T(" 2000001 "), "blanks around the BIN, removed on reading");
    add(T("2000001 "), "blank after the BIN: passes");
    return t;
}

Table Intersections() {
    Table t{"Intersections",
            {{"Id", "INTEGER"},
             {"Street1", "TEXT"},
             {"Borough1", "TEXT"},
             {"Street2", "TEXT"},
             {"Borough2", "TEXT"},
             {"Compass", "TEXT"},
             {"Note", "TEXT"},
             {"Grc2", "TEXT"}},
            {}};
    auto add = [&](const std::string& s1, const std::string& b1, const std::string& s2, const std::string& b2,
                   const Value& compass, const std::string& note) {
        Request r("2W");
        // Both streets are given by name, each with its own borough code.
        r.Street(1, T(s1), T(b1)).Street(2, T(s2), T(b2));
        const std::string c = Text(compass);
        // An empty or null compass sends a blank; otherwise only its first letter is sent.
        r.Put(wa1f::IN_CompassDirection, T(c.empty() ? std::string(" ") : c.substr(0, 1)));
        t.Rows.push_back({static_cast<long long>(t.Rows.size()) + 1, T(s1), T(b1), T(s2), T(b2), compass,
                          T(note), T(r.Answer(4000))});
    };
    const char* trees[] = {"ALDER", "BIRCH", "CEDAR", "DOGWOOD", "ELM", "FIR", "HAZEL", "JUNIPER"};
    for (int i = 0; i < 16; ++i) {
        const std::string b = std::to_string(1 + i % 5);
        // i cycles streets, trees and boroughs independently. i = 0 pairs "1 STREET" with "ALDER
        // AVENUE" in borough 1, and i = 13 pairs "2 STREET" with "FIR AVENUE" in borough 4.
        add(std::to_string(1 + i % 12) + " STREET", b, std::string(trees[i % 8]) + " AVENUE", b, Null,
            "valid intersection");
    }
    add("MARKET STREET", "1", "ALDER AVENUE", "1", Null, "alias name: warning");
    add("CEDAR AVENUE", "1", "CRESCENT ROAD", "1", Null, "streets meet twice: 03 with two auxiliary nodes");
    add("CEDAR AVENUE", "2", "CRESCENT ROAD", "2", T("N"), "streets meet twice, north one chosen");
    add("1 STREET", "1", "2 STREET", "1", Null, "parallel streets do not intersect");
    add("1 STREET", "1", "ALDER AVENUE", "2", Null, "streets in different boroughs");
    add("1 STREET", "1", "NOWHERE AVENUE", "1", Null, "second street not found");
    add("o'dell place", "3", "alder avenue", "3", Null, "apostrophe and lower case");
    return t;
}

Table IntersectionCodes(const City& city) {
    Table t{"IntersectionCodes",
            {{"Id", "INTEGER"},
             {"StreetCode1", "TEXT"},
             {"BoroughStreetCode1", "TEXT"},
             {"Borough1", "TEXT"},
             {"StreetCode2", "TEXT"},
             {"BoroughStreetCode2", "TEXT"},
             {"Borough2", "TEXT"},
             {"Compass", "TEXT"},
             {"Note", "TEXT"},
             {"Grc2", "TEXT"}},
            {}};
    auto add = [&](const std::string& c1, const std::string& c2, const std::string& b, const Value& compass,
                   const std::string& note) {
        // Both blocks are given by code in the same borough.
        Request r("2W");
        r.Code(1, T(c1), T(b)).Code(2, T(c2), T(b));
        const std::string c = Text(compass);
        r.Put(wa1f::IN_CompassDirection, T(c.empty() ? std::string(" ") : c.substr(0, 1)));
        t.Rows.push_back({static_cast<long long>(t.Rows.size()) + 1, T(c1), T(b + c1), T(b), T(c2), T(b + c2),
                          T(b), compass, T(note), T(r.Answer(4000))});
    };
    (void)city;
    for (int i = 0; i < 10; ++i) {
        // Builds five-digit codes from the loop index: i = 9 gives "10100" and "20020" in borough
        // 5.
        add(std::to_string(10000 + (1 + i % 12) * 10), std::to_string(20000 + (1 + i % 8) * 10),
            std::to_string(1 + i % 5), Null, "valid intersection by five-digit codes");
    }
    add("2003001", "3001001", "4", Null, "seven-digit codes of streets meeting twice: 03");
    add("20030", "30010", "4", T("S"), "streets meeting twice, south one chosen");
    add("10010", "10020", "1", Null, "parallel streets");
    add("10010", "99990", "1", Null, "unknown street code");
    return t;
}

Table Nodes(const City& city) {
    Table t{"Nodes", {{"Id", "INTEGER"}, {"NodeId", "TEXT"}, {"Note", "TEXT"}, {"Grc2", "TEXT"}}, {}};
    auto add = [&](const std::string& node, const std::string& note) {
        Request r("2W");
        // Only the node id is filled; both street blocks are left blank.
        r.Put(wa1f::IN_NodeId, T(node));
        t.Rows.push_back({static_cast<long long>(t.Rows.size()) + 1, T(node), T(note), T(r.Answer(4000))});
    };
    for (std::size_t i = 0; i < city.Nodes.size(); i += 53) {
        // Node ids are sent zero-filled to seven digits.
        add(Pad(city.Nodes[i].Id, 7), "valid node");
    }
    add("0199999", "no such node");
    add("ABC", "invalid node id");
    return t;
}

Table Segments() {
    Table t{"Segments",
            {{"Id", "INTEGER"},
             {"OnStreet", "TEXT"},
             {"CrossStreet1", "TEXT"},
             {"CrossStreet2", "TEXT"},
             {"Borough", "TEXT"},
             {"Compass", "TEXT"},
             {"Note", "TEXT"},
             {"Grc3", "TEXT"},
             {"Grc3C", "TEXT"}},
            {}};
    auto add = [&](const std::string& on, const std::string& c1, const std::string& c2, const std::string& b,
                   const std::string& compass, const std::string& note) {
        // Runs function "3 " and then 3C on the same inputs, each with its own work area 2 size,
        // and stores both codes.
        auto ask = [&](const char* code, std::size_t size) {
            Request r(code);
            r.Street(1, T(on), T(b)).Street(2, T(c1), T(b)).Street(3, T(c2), T(b));
            // An empty compass is sent as a blank.
            r.Put(wa1f::IN_CompassDirection, T(compass.empty() ? std::string(" ") : compass));
            return r.Answer(size);
        };
        t.Rows.push_back({static_cast<long long>(t.Rows.size()) + 1, T(on), T(c1), T(c2), T(b), T(compass),
                          T(note), T(ask("3 ", 1500)), T(ask("3C", 1350))});
    };
    const char* trees[] = {"ALDER", "BIRCH", "CEDAR", "DOGWOOD", "ELM", "FIR", "HAZEL", "JUNIPER"};
    for (int i = 0; i < 12; ++i) {
        const std::string b = std::to_string(1 + i % 5);
        // i = 6 gives "7 STREET" between "HAZEL AVENUE" and "JUNIPER AVENUE" in borough 2, with
        // compass N. Odd rows use S.
        add(std::to_string(1 + i) + " STREET", std::string(trees[i % 7]) + " AVENUE",
            std::string(trees[i % 7 + 1]) + " AVENUE", b, i % 2 == 0 ? "N" : "S", "one block");
    }
    add("HAZEL AVENUE", "3 STREET", "4 STREET", "2", "E", "one block of an avenue");
    add("1 STREET", "ALDER AVENUE", "DOGWOOD AVENUE", "1", "N", "three blocks: three auxiliary segments");
    add("1 STREET", "2 STREET", "ALDER AVENUE", "1", "N", "cross street does not meet the on-street");
    add("1 STREET", "ALDER AVENUE", "O'DELL PLACE", "1", "N", "both cross streets meet at one node");
    add("1 STREET", "ALDER AVENUE", "BIRCH AVENUE", "1", "E", "compass along the street: 3C fails");
    return t;
}

Table Stretches() {
    Table t{"Stretches",
            {{"Id", "INTEGER"},
             {"OnStreet", "TEXT"},
             {"CrossStreet1", "TEXT"},
             {"CrossStreet2", "TEXT"},
             {"Borough", "TEXT"},
             {"Compass1", "TEXT"},
             {"Compass2", "TEXT"},
             {"Note", "TEXT"},
             {"Grc3S", "TEXT"}},
            {}};
    auto add = [&](const std::string& on, const Value& c1, const Value& c2, const std::string& b,
                   const std::string& k1, const std::string& k2, const std::string& note) {
        Request r("3S");
        // Only names go into blocks 2 and 3, so their blank borough codes fall back to the
        // on-street's borough. Null cross streets leave both blocks empty, which asks for the
        // whole street.
        r.Street(1, T(on), T(b)).Put(wa1f::IN_STREET2_StreetName, c1).Put(wa1f::IN_STREET3_StreetName, c2);
        t.Rows.push_back({static_cast<long long>(t.Rows.size()) + 1, T(on), c1, c2, T(b), T(k1), T(k2),
                          T(note), T(r.Answer(19274))});
    };
    add("CEDAR AVENUE", T("1 STREET"), T("12 STREET"), "1", "", "", "whole avenue: twelve intersections");
    add("1 STREET", T("ALDER AVENUE"), T("JUNIPER AVENUE"), "2", "", "", "eight intersections");
    add("5 STREET", T("BIRCH AVENUE"), T("ELM AVENUE"), "3", "", "", "four intersections");
    add("MARKET STREET", T("ALDER AVENUE"), T("CEDAR AVENUE"), "4", "", "", "alias on-street: warning");
    add("CRESCENT ROAD", T("CEDAR AVENUE"), T("CEDAR AVENUE"), "5", "", "",
        "cross street meets twice: first and last meeting");
    add("7 STREET", Null, Null, "1", "", "", "no cross streets: the whole street");
    add("1 STREET", T("2 STREET"), T("ELM AVENUE"), "1", "", "", "cross street does not meet the on-street");
    return t;
}

Table StreetCodes(const City& city, int digits) {
    // The function code comes from the length: 5 gives "D ", 7 gives "DG", and any other length
    // gives "DN".
    const char* function = digits == 5 ? "D " : (digits == 7 ? "DG" : "DN");
    Table t{"StreetCodes" + std::to_string(digits),
            {{"Id", "INTEGER"},
             {"StreetCode", "TEXT"},
             {"BoroughStreetCode", "TEXT"},
             {"Borough", "TEXT"},
             {"StreetCode2", "TEXT"},
             {"BoroughStreetCode2", "TEXT"},
             {"Borough2", "TEXT"},
             {"Note", "TEXT"},
             {"GrcD", "TEXT"}},
            {}};
    auto add = [&](const std::string& code, const std::string& b, const Value& code2,
                   const std::string& note) {
        Request r(function);
        r.Code(1, T(code), T(b));
        // Block 2 is filled only when a second code is given; otherwise it and its stored columns
        // stay empty or null.
        if (!Text(code2).empty()) {
            r.Code(2, code2, T(b));
        }
        const Value borough2 = Text(code2).empty() ? Null : T(b);
        const Value withBorough2 = Text(code2).empty() ? Null : T(b + Text(code2));
        t.Rows.push_back({static_cast<long long>(t.Rows.size()) + 1, T(code), T(b + code), T(b), code2,
                          withBorough2, borough2, T(note), T(r.Answer(0))});
    };
    // Takes every seventh spelling, with its street's borough.
    for (std::size_t i = 0; i < city.Spellings.size(); i += 7) {
        const qelgeo::Spelling& sp = city.Spellings[i];
        const std::string b = std::to_string(city.Streets[static_cast<std::size_t>(sp.Street)].Borough);
        // Even rows add a second code, from the spelling three further on, wrapping at the end.
        // With 20 spellings, i = 14 uses spelling 17 and i = 18 uses spelling 1.
        const Value second = i % 2 == 0 ? T(city.Spellings[(i + 3) % city.Spellings.size()].StreetCode.substr(
                                              0, static_cast<std::size_t>(digits)))
                                        : Null;
        // The second code is kept only when its street lies in the same borough, because both
        // blocks are sent with borough b.
        const bool sameBorough =
            city.Streets[static_cast<std::size_t>(city.Spellings[(i + 3) % city.Spellings.size()].Street)]
                .Borough == std::stoi(b);
        add(sp.StreetCode.substr(0, static_cast<std::size_t>(digits)), b, sameBorough ? second : Null,
            "valid street code");
    }
    // The unknown code is cut to the table's length, so the 5, 7 and 10 digit tables each get a
    // code of their own length.
    add(std::string("99990000000").substr(0, static_cast<std::size_t>(digits)), "1", Null,
        "unknown street code");
    add("123", "1", Null, "street code of a wrong length");
    return t;
}

} // namespace

// Builds thirteen tables, with the street-code table once per code length. Every build runs all
// the requests through the engine again.
std::vector<Table> SampleTables::Build() {
    const City& city = City::Instance();
    return {
        Addresses(city),      AddressesByCode(city),   Lots(city),           LotsWhole(city), Buildings(city),
        Intersections(),      IntersectionCodes(city), Nodes(city),          Segments(),      Stretches(),
        StreetCodes(city, 5), StreetCodes(city, 7),    StreetCodes(city, 10)};
}

namespace {

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

std::string CreateAndInsert(SqliteDatabase& db, const std::string& name, const std::vector<Column>& columns) {
    // Dropping the table first lets a rebuilt database replace the earlier version of it.
    db.Execute("DROP TABLE IF EXISTS " + Quoted(name));
    std::string create = "CREATE TABLE " + Quoted(name) + " (";
    std::string insert = "INSERT INTO " + Quoted(name) + " VALUES (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        create += (i > 0 ? ", " : "") + Quoted(columns[i].Name) + " " + columns[i].Type;
        // One placeholder per column, so three columns give "VALUES (?, ?, ?)".
        insert += i > 0 ? ", ?" : "?";
    }
    db.Execute(create + ")");
    return insert + ")";
}

} // namespace

void WriteTable(SqliteDatabase& db, const Table& table) {
    // BEGIN comes before CreateAndInsert, so the drop, the create and all the inserts commit
    // together.
    db.Execute("BEGIN");
    SqliteStatement insert = db.Prepare(CreateAndInsert(db, table.Name, table.Columns));
    for (const std::vector<Value>& row : table.Rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            // SQL parameters are 1-based, so value i binds to parameter i+1. Each row must hold
            // one value per column.
            insert.Bind(static_cast<int>(i) + 1, row[i]);
        }
        insert.Run();
    }
    db.Execute("COMMIT");
}

void WriteAddressTable(SqliteDatabase& db, const std::string& name, long long count) {
    const City& city = City::Instance();
    // Step 1 takes every range that has a building.
    const std::vector<Address> addresses = ValidAddresses(city, 1);
    const std::vector<Column> columns{{"Id", "INTEGER"},   {"HouseNumber", "TEXT"}, {"StreetName", "TEXT"},
                                      {"Borough", "TEXT"}, {"ZipCode", "TEXT"},     {"Unit", "TEXT"},
                                      {"Amount", "REAL"},  {"Surveyed", "DATE"}};
    db.Execute("BEGIN");
    SqliteStatement insert = db.Prepare(CreateAndInsert(db, name, columns));
    std::mt19937_64 random(20240315); // fixed seed: the same table every time
    for (long long id = 1; id <= count; ++id) {
        // Each row draws a valid address at random, so addresses repeat once count exceeds their
        // number.
        const Address& a = addresses[random() % addresses.size()];
        insert.Bind(1, id);
        insert.Bind(2, a.House);
        insert.Bind(3, a.Street);
        insert.Bind(4, a.Borough);
        insert.Bind(5, a.Zip);
        // The unit is always null in this table.
        insert.Bind(6, nullptr);
        // The amount is id modulo 100000 divided by 4, so id 100001 gives 0.25.
        insert.Bind(7, static_cast<double>(id % 100000) / 4.0);
        insert.Bind(8, "2024-" + Pad(1 + id % 12, 2) + "-" + Pad(1 + id % 28, 2));
        insert.Run();
    }
    db.Execute("COMMIT");
}

} // namespace qeltraq::samples
