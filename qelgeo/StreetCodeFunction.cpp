/*
 * Resolves the street codes of up to three street blocks and writes back, for each one, its
 * borough, its code cut to the width the kind asks for, and a name chosen by kind. It then lists
 * every non-abbreviation name of the first street. Street 1 is required, while a blank block 2 or
 * 3 is skipped. The first street's borough is passed to the later lookups.
 */
#include "StreetCodeFunction.h"

#include "AddressFunction.h"
#include "NameNormaliser.h"

namespace qelgeo {

void StreetCodeFunction::Run(Call& call, StreetCodeKind kind) {
    const City& city = call.city;
    int firstBorough = 0;
    int firstStreet = -1;
    for (unsigned u = 1; u <= 3; ++u) {
        const bool given = !Trimmed(call.request.StreetCode(u)).empty();
        // Only block 1 may fail for being blank. With no code it fails with StreetMissing, before
        // any borough lookup.
        if (!given && u > 1) {
            continue;
        }
        int borough = 0;
        StreetMatch match;
        Outcome failure = given ? outcomes::Success : outcomes::StreetMissing;
        if (!given || !call.streets.Borough(u, firstBorough, borough, failure) ||
            !call.streets.Resolve(u, borough, match, failure)) {
            call.wa1.PutOutcome(failure);
            return;
        }
        // Fixed by street 1. firstStreet is therefore always set once the loop ends, because a
        // failing street 1 returns.
        if (u == 1) {
            firstBorough = borough;
            firstStreet = match.Street;
            call.wa1.Writer().Put(wa1::BoroNameOfFirstStreet.Offset, wa1::BoroNameOfFirstStreet.Length,
                                  BoroughShortName(borough));
        }
        const Spelling& matched = city.Spellings[static_cast<std::size_t>(match.Spelling)];
        int named = match.Spelling;
        // Street kind reports the street's primary (first) spelling and LocalGroup reports the
        // spelling sharing the matched LGC. Any other kind reports the matched spelling itself.
        if (kind == StreetCodeKind::Street) {
            named = city.Streets[match.Street].Spellings.front();
        } else if (kind == StreetCodeKind::LocalGroup) {
            named = city.FindSpellingByLgc(match.Street, matched.Lgc);
        }
        const FieldWriter& w = call.wa1.Writer();
        w.PutChar(wa1::StreetIn(wa1::STREET1_BoroughCode, u).Offset, static_cast<char>('0' + borough));
        const std::string_view code = matched.StreetCode;
        // Street kind writes the first 5 characters of the code, LocalGroup 7, and any other kind
        // 10.
        const std::size_t digits =
            kind == StreetCodeKind::Street ? 5 : (kind == StreetCodeKind::LocalGroup ? 7 : 10);
        w.Put(wa1::StreetIn(wa1::STREET1_StreetCode, u).Offset, wa1::STREET1_StreetCode.Length,
              code.substr(0, digits));
        w.Put(wa1::StreetIn(wa1::STREET1_StreetName, u).Offset, wa1::STREET1_StreetName.Length,
              call.wa1.NameOf(named));
    }
    // Every name the first street goes by, abbreviations aside.
    int names[10];
    int count = 0;
    // At most ten names are kept, in the street's own spelling order.
    for (int sp : city.Streets[firstStreet].Spellings) {
        if (city.Spellings[static_cast<std::size_t>(sp)].Kind != NameKind::Abbreviation && count < 10) {
            names[count++] = sp;
        }
    }
    call.wa1.PutStreetList(names, count);
    call.wa1.PutOutcome(outcomes::Success);
}

} // namespace qelgeo
