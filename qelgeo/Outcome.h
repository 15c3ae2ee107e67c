/*
 * Defines the outcomes the functions answer, each a constant pairing a two-character return code
 * with a reason letter and a message. Routines pass one of these constants to PutOutcome as their
 * last step, and Passed separates success from failure.
 */
#pragma once
// The answers of the engine: a two-character return code, a one-character reason code and a message.
// "00" is success, "01" success with a warning; every other code is a failure.

#include <string_view>

namespace qelgeo {

// The members are views of string literals held by the constants below, so copies of an Outcome
// stay valid for the whole program.
struct Outcome {
    std::string_view Grc;
    char Reason;
    std::string_view Message;

    // Only "00" and "01" pass. IntersectsTwice ("03") therefore counts as a failure, even though
    // its routine has written the candidate nodes.
    bool Passed() const { return Grc == "00" || Grc == "01"; }
};

namespace outcomes {

inline constexpr Outcome Success{"00", ' ', ""};
// The "01" warnings travel in a street match's Warning and become the final outcome of an
// otherwise successful call.
inline constexpr Outcome AliasName{"01", 'A', "ALIAS STREET NAME USED; THE PREFERRED NAME IS RETURNED"};
inline constexpr Outcome AbbreviatedName{"01", 'B', "ABBREVIATED OR VARIANT STREET NAME USED"};
inline constexpr Outcome RangeGap{"01", 'G', "HOUSE NUMBER LIES IN A GAP OF THE BLOCK FACE'S ADDRESS RANGE"};
inline constexpr Outcome IntersectsTwice{"03", 'D',
                                         "STREETS INTERSECT MORE THAN ONCE; GIVE A COMPASS DIRECTION"};
// Several outcomes share one return code and differ only in the reason letter. For example, "10"
// has B and Z, and "21" has several reasons.
inline constexpr Outcome InvalidBorough{"10", 'B', "INVALID BOROUGH CODE; USE 1 TO 5"};
inline constexpr Outcome InvalidZip{"10", 'Z', "ZIP CODE NOT IN THE CITY"};
inline constexpr Outcome StreetNotFound{"11", 'S', "STREET NAME NOT RECOGNIZED IN THIS BOROUGH"};
inline constexpr Outcome StreetCodeNotFound{"12", 'C', "STREET CODE NOT FOUND IN THIS BOROUGH"};
inline constexpr Outcome HouseNumberMissing{"13", 'H', "HOUSE NUMBER MISSING"};
inline constexpr Outcome InvalidFunction{"20", 'F', "INVALID FUNCTION CODE"};
inline constexpr Outcome StreetMissing{"21", 'I', "STREET NAME OR STREET CODE MISSING"};
inline constexpr Outcome InvalidStreetCode{"21", 'C', "STREET CODE MUST BE 5, 7 OR 10 DIGITS"};
inline constexpr Outcome InvalidNameLength{"21", 'L', "STREET NAME LENGTH MUST BE 4 TO 32"};
inline constexpr Outcome InvalidCompass{"21", 'D', "COMPASS DIRECTION MUST BE N, S, E OR W"};
inline constexpr Outcome InvalidBbl{"21", 'T', "BOROUGH, TAX BLOCK OR TAX LOT INVALID"};
inline constexpr Outcome InvalidBin{"21", 'N', "BUILDING IDENTIFICATION NUMBER INVALID"};
inline constexpr Outcome InvalidNode{"21", 'O', "NODE ID INVALID"};
inline constexpr Outcome NoSuchLot{"23", 'L', "NO SUCH TAX LOT"};
inline constexpr Outcome NoSuchBuilding{"24", 'N', "NO BUILDING WITH THIS BIN"};
inline constexpr Outcome NoSuchNode{"25", 'O', "NO SUCH NODE"};
inline constexpr Outcome InvalidHouseNumber{"41", 'H', "INVALID HOUSE NUMBER"};
inline constexpr Outcome HouseNumberOutOfRange{"42", 'R', "HOUSE NUMBER OUT OF RANGE FOR THIS STREET"};
inline constexpr Outcome NotOnAnyLot{"75", 'P', "ADDRESS IS NOT ON ANY TAX LOT"};
inline constexpr Outcome NoAddressPoint{"76", 'P', "NO ADDRESS POINT AT THIS ADDRESS"};
inline constexpr Outcome DoNotIntersect{"62", 'X', "STREETS DO NOT INTERSECT"};
inline constexpr Outcome CrossStreetNotOnStreet{"63", 'X', "CROSS STREET DOES NOT INTERSECT THE ON STREET"};
inline constexpr Outcome SameCrossStreets{"64", 'S', "CROSS STREETS MEET THE ON STREET AT THE SAME NODE"};
inline constexpr Outcome NoSuchSide{"65", 'D', "NO BLOCK FACE ON THIS SIDE OF THE STREET"};

} // namespace outcomes

} // namespace qelgeo
