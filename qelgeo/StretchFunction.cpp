/*
 * Runs function 3S. It resolves the on-street from block 1 and up to two cross streets from blocks
 * 2 and 3. It then turns each cross street into a position along the on-street's node list and
 * walks the nodes between the two positions, writing one work area 2 entry per intersection. An
 * empty cross-street block leaves its end at the street's first or last node. The first bad block
 * stops the call with an outcome in work area 1. On success the on-street's warning, if it has
 * one, is the final outcome.
 */
#include "StretchFunction.h"

#include "AddressFunction.h"
#include "NameNormaliser.h"
#include "StreetGraph.h"

#include <algorithm>

namespace qelgeo {

namespace {

// In the work area 2 layout, the entry count goes at offset 21 and entry k starts at 24 + 55k. The
// third entry (k = 2) therefore starts at 134. At most 350 entries are written.
constexpr std::size_t CountAt = 21;
constexpr std::size_t FirstEntry = 24;
constexpr std::size_t EntrySize = 55;
constexpr std::size_t MaxEntries = 350;

// A block counts as given when either its name or its code is non-blank.
bool Given(const Request& request, unsigned u) {
    return !Trimmed(request.StreetName(u)).empty() || !Trimmed(request.StreetCode(u)).empty();
}

// The position where a cross street meets the on-street: the compass picks among several meetings,
// otherwise the first (lower end) or the last (upper end).
int Position(const City& city, int on, int cross, char compass, bool lowerEnd) {
    const std::vector<int> positions = StreetGraph::MeetingPositions(city, on, cross);
    if (positions.empty()) {
        return -1;
    }
    // With a single meeting, or without a valid compass letter, the end decides. For example,
    // meetings at positions 2 and 7 give 2 for the first cross street and 7 for the second.
    if (positions.size() > 1 && StreetGraph::ValidCompass(compass)) {
        std::vector<int> nodes;
        for (int p : positions) {
            nodes.push_back(city.Streets[on].Nodes[static_cast<std::size_t>(p)]);
        }
        const int node = StreetGraph::ByCompass(city, nodes, compass);
        // Maps the chosen node back to its position along the street.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i] == node) {
                return positions[i];
            }
        }
    }
    return lowerEnd ? positions.front() : positions.back();
}

} // namespace

void StretchFunction::Run(Call& call) {
    const City& city = call.city;
    int borough = 0;
    StreetMatch on;
    Outcome failure = outcomes::Success;
    // Block 1 gets no fallback borough, so its borough comes only from its code or the zip code.
    if (!call.streets.Borough(1, 0, borough, failure) || !call.streets.Resolve(1, borough, on, failure)) {
        AddressFunction::Fail(call, failure);
        return;
    }
    call.wa1.PutStreet(1, borough, on.Spelling);
    const Street& street = city.Streets[on.Street];
    // The defaults are the street's first and last node; they stay in place when a cross-street
    // block is empty.
    int ends[2] = {0, static_cast<int>(street.Nodes.size()) - 1};
    const char compasses[2] = {call.request.Byte(wa1::IN_CompassDirection),
                               call.request.Byte(wa1::IN_CompassDirection2)};
    for (unsigned u = 2; u <= 3; ++u) {
        const char compass = compasses[u - 2];
        // The compass is checked before the block is looked at, so a bad letter fails the call
        // even when the block is empty.
        if (compass != ' ' && !StreetGraph::ValidCompass(compass)) {
            call.wa1.PutOutcome(outcomes::InvalidCompass);
            return;
        }
        if (!Given(call.request, u)) {
            continue;
        }
        int crossBorough = 0;
        StreetMatch cross;
        // A cross street with a blank borough code takes the on-street's borough as its fallback.
        if (!call.streets.Borough(u, borough, crossBorough, failure) ||
            !call.streets.Resolve(u, crossBorough, cross, failure)) {
            AddressFunction::Fail(call, failure);
            return;
        }
        call.wa1.PutStreet(u, crossBorough, cross.Spelling);
        // A cross street in another borough is treated as not meeting the on-street.
        const int position =
            crossBorough == borough ? Position(city, on.Street, cross.Street, compass, u == 2) : -1;
        if (position < 0) {
            call.wa1.PutOutcome(outcomes::CrossStreetNotOnStreet);
            return;
        }
        ends[u - 2] = position;
    }
    // Both ends at one position leave nothing to walk. This also happens for a street with a
    // single node when no cross street is given.
    if (ends[0] == ends[1]) {
        call.wa1.PutOutcome(outcomes::SameCrossStreets);
        return;
    }

    const FieldWriter& w = call.wa2;
    const Spelling& key = city.Spellings[static_cast<std::size_t>(on.Spelling)];
    w.PutChar(2, key.Kind == NameKind::Alias ? 'A' : 'P');
    w.Put(3, 6, key.B5sc);
    w.PutNumber(9, 2, static_cast<unsigned long>(key.Lgc));
    // The walk runs backwards along the node list when the second end comes before the first.
    const int step = ends[0] < ends[1] ? 1 : -1;
    std::size_t count = 0;
    long distance = 0;
    int names[10];
    int nameCount = 0;
    const Node* previous = nullptr;
    for (int i = ends[0];; i += step) {
        const Node& node = city.Nodes[static_cast<std::size_t>(street.Nodes[static_cast<std::size_t>(i)])];
        if (previous != nullptr) {
            // Going forwards, the segment before node i is read at index i-1; going backwards, it
            // is read at i. The distance accumulates from the starting end, so the first entry
            // reports 0.
            const int seg = street.Segments[static_cast<std::size_t>(step > 0 ? i - 1 : i)];
            distance += city.Segments[static_cast<std::size_t>(seg)].Length;
        }
        previous = &node;
        int others[5];
        std::size_t n = 0;
        for (int s : node.Streets) {
            // At most five other streets are kept per node. Under the real-streets option, other
            // kinds are dropped, and a node left with none writes no entry.
            const bool wanted =
                s != on.Street && (!call.request.RealStreetsOnly() || city.Streets[s].RealStreet);
            if (wanted && n < 5) {
                others[n++] = s;
            }
        }
        if ((n > 0 || !call.request.RealStreetsOnly()) && count < MaxEntries) {
            const std::size_t at = FirstEntry + EntrySize * count;
            w.PutNumber(at + 1, 5, static_cast<unsigned long>(distance));
            w.PutNumber(at + 7, 7, static_cast<unsigned long>(node.Id));
            w.PutNumber(at + 14, 1, n);
            for (std::size_t k = 0; k < n; ++k) {
                const int primary = city.Streets[others[k]].Spellings.front();
                // Collects up to ten distinct primary spellings, in the order they are first met,
                // for the optional street name list.
                if (nameCount < 10 && std::find(names, names + nameCount, primary) == names + nameCount) {
                    names[nameCount++] = primary;
                }
                // Each cross street takes an 8-character slot after the count digit, at at+15,
                // at+23 and so on.
                w.Put(at + 15 + 8 * k, 8, city.Spellings[static_cast<std::size_t>(primary)].B7sc);
            }
            ++count;
        }
        // The end test comes after the entry is written, so both end nodes are included.
        if (i == ends[1]) {
            break;
        }
    }
    // The count is written only after the walk, once it is known, and it never exceeds MaxEntries.
    w.PutNumber(CountAt, 3, count);
    if (call.request.CrossStreetNames()) {
        call.wa1.PutStreetList(names, nameCount); // the cross streets met first, at most ten
    }
    call.wa1.PutOutcome(on.Warning);
}

} // namespace qelgeo
