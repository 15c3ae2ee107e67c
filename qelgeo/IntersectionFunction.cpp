/*
 * Answers function 2W. A node id in the request is looked up directly. Otherwise two streets are
 * resolved through the shared StreetResolver, StreetGraph supplies the nodes they share (and a
 * compass choice among several), and PutNode writes the chosen node's ids, coordinates, districts
 * and street codes into both work areas. When the streets meet more than once and no direction is
 * given, PutAuxNodes lists the candidates instead.
 */
#include "IntersectionFunction.h"

#include "AddressFunction.h"
#include "Geometry.h"
#include "NameNormaliser.h"
#include "StreetGraph.h"

namespace qelgeo {

namespace {

constexpr std::size_t AuxNodeCount = 258;
constexpr std::size_t AuxNodeIds = 260;
constexpr std::size_t AuxNodeCodes = 400;
// The auxiliary list holds a two-digit count at 258 and seven-digit node ids from 260. At 20 nodes
// the ids end exactly at 400, where the code blocks start. Each node's code block is 160
// characters: five streets of four eight-character codes, ending at 3600.
constexpr std::size_t MaxAuxNodes = 20;

// Nodes beyond 20, streets beyond five per node, and local group codes beyond four per street are
// dropped.
void PutAuxNodes(const Call& call, const std::vector<int>& nodes) {
    const FieldWriter& w = call.wa2;
    const std::size_t count = std::min(nodes.size(), MaxAuxNodes);
    w.PutNumber(AuxNodeCount, 2, count);
    for (std::size_t n = 0; n < count; ++n) {
        const Node& node = call.city.Nodes[static_cast<std::size_t>(nodes[n])];
        w.PutNumber(AuxNodeIds + 7 * n, 7, static_cast<unsigned long>(node.Id));
        for (std::size_t k = 0; k < node.Streets.size() && k < 5; ++k) {
            const Street& street = call.city.Streets[node.Streets[k]];
            for (std::size_t j = 0; j < street.Lgcs.size() && j < 4; ++j) {
                const int sp = call.city.FindSpellingByLgc(node.Streets[k], street.Lgcs[j]);
                w.Put(AuxNodeCodes + 160 * n + 32 * k + 8 * j, 8,
                      call.city.Spellings[static_cast<std::size_t>(sp)].B7sc);
            }
        }
    }
}

void PutNode(const Call& call, int nodeIndex, int lgc1, int lgc2, std::size_t nodeCount) {
    const City& city = call.city;
    const Node& node = city.Nodes[static_cast<std::size_t>(nodeIndex)];
    const FieldWriter& w = call.wa2;
    const Districts d = city.AreasAt(node.Borough, node.X, node.Y);
    // The node count has one digit, so a count above 9 keeps only its low digit.
    w.PutNumber(21, 1, nodeCount);
    w.PutNumber(22, 2, static_cast<unsigned long>(lgc1));
    w.PutNumber(24, 2, static_cast<unsigned long>(lgc2));
    const std::size_t streets = std::min<std::size_t>(node.Streets.size(), 5);
    w.PutNumber(26, 1, streets);
    for (std::size_t u = 0; u < streets; ++u) {
        w.Put(27 + 6 * u, 6,
              city.Spellings[static_cast<std::size_t>(city.Streets[node.Streets[u]].Spellings.front())].B5sc);
    }
    w.PutNumber(58, 3, static_cast<unsigned long>(node.Id % 1000));
    w.PutNumber(63, 7, static_cast<unsigned long>(node.Id));
    const Point p = NodePoint(city, nodeIndex);
    PutXY(w, 70, 77, p);
    w.Put(84, 7, "0000030");
    w.PutNumber(91, 1, static_cast<unsigned long>(node.Borough));
    // Both values derive from the id's digits. For id 12345, 23 + 1 = 24 is written at 92 and 45 +
    // 1 = 46 at 95.
    w.PutNumber(92, 3, static_cast<unsigned long>((node.Id / 100) % 100 + 1));
    w.PutNumber(95, 4, static_cast<unsigned long>(node.Id % 100 + 1));
    w.PutChar(108, static_cast<char>('0' + node.Borough));
    w.Put(109, 3, d.CommunityDistrict);
    w.Put(112, 5, d.Zip);
    w.Put(117, 4, d.HealthArea);
    w.Put(121, 1, d.PolicePatrolBoroughCommand);
    w.Put(122, 3, d.PolicePrecinct);
    w.Put(125, 2, d.FireDivision);
    w.Put(127, 2, d.FireBattalion);
    w.Put(129, 1, d.FireCompanyType);
    w.Put(130, 3, d.FireCompanyNumber);
    w.Put(133, 2, d.SchoolDistrict);
    w.Put(135, 6, d.Tract2010);
    w.Put(141, 6, d.Tract1990);
    w.Put(157, 2, d.PolicePatrolBoro);
    w.Put(159, 2, d.AssemblyDistrict);
    w.Put(161, 2, d.CongressionalDistrict);
    w.Put(163, 2, d.StateSenateDistrict);
    w.Put(165, 2, d.CivilCourtDistrict);
    w.Put(167, 2, d.CityCouncilDistrict);
    // Only hurricane zone "1" is flagged, as 'E'; any other zone leaves the byte blank.
    w.PutChar(169, d.HurricaneZone == "1" ? 'E' : ' ');
    w.Put(175, 6, d.Tract2000);
    w.Put(181, 2, d.HealthCenterDistrict);
    w.Put(183, 3, d.SanitationDistrict);
    w.Put(186, 2, d.SanitationSection);
    w.Put(188, 4, d.PoliceSector);
    // Only the first four characters of the 2020 tract fit here.
    w.Put(192, 4, d.Tract2020.substr(0, 4));
    PutLatLong(w, 3606, 3615, p);
    w.Put(3632, 4, d.Block2020);
    w.Put(3637, 6, d.Nta2020);
    w.Put(3643, 4, d.Cdta2020);

    const FieldWriter& a = call.wa1.Writer();
    a.PutNumber(wa1::NODE.Offset, wa1::NODE.Length, static_cast<unsigned long>(node.Id));
    // The list takes the preferred spelling of up to ten of the node's streets.
    if (call.request.CrossStreetNames()) {
        int names[10];
        int count = 0;
        for (int s : node.Streets) {
            if (count < 10) {
                names[count++] = city.Streets[s].Spellings.front();
            }
        }
        call.wa1.PutStreetList(names, count);
    }
}

void RunNode(Call& call, std::string_view text) {
    int id = 0;
    for (const char c : text) {
        // Any non-digit sets id to -1, and the id >= 0 test keeps it there, so "12A4" yields -1.
        // Empty text or "0" leaves 0; both are rejected below.
        id = (c >= '0' && c <= '9' && id >= 0) ? id * 10 + (c - '0') : -1;
    }
    if (id <= 0) {
        call.wa1.PutOutcome(outcomes::InvalidNode);
        return;
    }
    const int nodeIndex = call.city.FindNode(id);
    if (nodeIndex < 0) {
        call.wa1.PutOutcome(outcomes::NoSuchNode);
        return;
    }
    const Node& node = call.city.Nodes[static_cast<std::size_t>(nodeIndex)];
    // Up to two of the node's streets are echoed as street 1 and street 2.
    for (std::size_t u = 0; u < node.Streets.size() && u < 2; ++u) {
        call.wa1.PutStreet(static_cast<unsigned>(u + 1), node.Borough,
                           call.city.Streets[node.Streets[u]].Spellings.front());
    }
    PutNode(call, nodeIndex, 1, 1, 1);
    call.wa1.PutOutcome(outcomes::Success);
}

} // namespace

void IntersectionFunction::Run(Call& call) {
    // A node id takes precedence; the street fields are then ignored.
    const std::string_view nodeText = Trimmed(call.request.Field(wa1::IN_NodeId));
    if (!nodeText.empty()) {
        RunNode(call, nodeText);
        return;
    }
    int borough1 = 0;
    int borough2 = 0;
    StreetMatch first;
    StreetMatch second;
    Outcome failure = outcomes::Success;
    // The steps run in order and stop at the first failure, which leaves its outcome in failure.
    // borough1 is passed when resolving the second street's borough.
    if (!call.streets.Borough(1, 0, borough1, failure) ||
        !call.streets.Resolve(1, borough1, first, failure) ||
        !call.streets.Borough(2, borough1, borough2, failure) ||
        !call.streets.Resolve(2, borough2, second, failure)) {
        AddressFunction::Fail(call, failure);
        return;
    }
    call.wa1.PutStreet(1, borough1, first.Spelling);
    call.wa1.PutStreet(2, borough2, second.Spelling);
    const char compass = call.request.Byte(wa1::IN_CompassDirection);
    // A blank direction is allowed. An invalid one is rejected only after both streets have been
    // echoed.
    if (compass != ' ' && !StreetGraph::ValidCompass(compass)) {
        call.wa1.PutOutcome(outcomes::InvalidCompass);
        return;
    }
    // Streets in different boroughs, or the same street given twice, are not searched and answer
    // "62".
    const std::vector<int> nodes = borough1 == borough2 && first.Street != second.Street
                                       ? StreetGraph::SharedNodes(call.city, first.Street, second.Street)
                                       : std::vector<int>{};
    if (nodes.empty()) {
        call.wa1.PutOutcome(outcomes::DoNotIntersect);
        return;
    }
    // Without a direction, only the node count and the auxiliary list are written, with outcome
    // "03".
    if (nodes.size() > 1 && compass == ' ') {
        call.wa2.PutNumber(21, 1, nodes.size());
        PutAuxNodes(call, nodes);
        call.wa1.PutOutcome(outcomes::IntersectsTwice);
        return;
    }
    const int node = nodes.size() > 1 ? StreetGraph::ByCompass(call.city, nodes, compass) : nodes.front();
    PutNode(call, node, call.city.Spellings[static_cast<std::size_t>(first.Spelling)].Lgc,
            call.city.Spellings[static_cast<std::size_t>(second.Spelling)].Lgc, nodes.size());
    if (nodes.size() > 1) {
        // The direction is echoed only when it chose among several nodes.
        call.wa2.PutChar(57, compass);
    }
    // The first street's warning wins. Otherwise the second's is used, which may be plain success.
    call.wa1.PutOutcome(first.Warning.Grc != "00" ? first.Warning : second.Warning);
}

} // namespace qelgeo
