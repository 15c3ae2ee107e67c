/*
 * Answers how streets meet, using each street's ordered node list and each node's list of streets:
 * the nodes two streets share, the positions along one street where another meets it, and the node
 * farthest in a compass direction. All methods are static and only read the City passed in.
 */
#include "StreetGraph.h"

#include <algorithm>

namespace qelgeo {

namespace {

// A linear scan of the node's street list; true when the street appears there at least once.
bool Meets(const Node& node, int street) {
    return std::find(node.Streets.begin(), node.Streets.end(), street) != node.Streets.end();
}

} // namespace

std::vector<int> StreetGraph::SharedNodes(const City& city, int first, int second) {
    std::vector<int> nodes;
    for (int n : city.Streets[first].Nodes) {
        // The second test keeps a node once even if the first street's node list names it more
        // than once.
        if (Meets(city.Nodes[n], second) && std::find(nodes.begin(), nodes.end(), n) == nodes.end()) {
            nodes.push_back(n);
        }
    }
    return nodes;
}

std::vector<int> StreetGraph::MeetingPositions(const City& city, int street, int other) {
    std::vector<int> positions;
    const std::vector<int>& nodes = city.Streets[street].Nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A street never counts as meeting itself, so other equal to street gives an empty list.
        if (other != street && Meets(city.Nodes[nodes[i]], other)) {
            positions.push_back(static_cast<int>(i));
        }
    }
    return positions;
}

int StreetGraph::ByCompass(const City& city, const std::vector<int>& nodes, char compass) {
    int best = nodes.front();
    for (int n : nodes) {
        const Node& a = city.Nodes[n];
        const Node& b = city.Nodes[best];
        // The comparisons are strict, so on a tie the earlier node is kept. A letter other than N,
        // S, E or W never marks a node better, so the first node is returned.
        const bool better = (compass == 'N' && a.Y > b.Y) || (compass == 'S' && a.Y < b.Y) ||
                            (compass == 'E' && a.X > b.X) || (compass == 'W' && a.X < b.X);
        if (better) {
            best = n;
        }
    }
    return best;
}

} // namespace qelgeo
