#pragma once
// Where streets meet: the nodes two streets share, and a choice among several by compass direction.

#include "City.h"

#include <vector>

namespace qelgeo {

class StreetGraph {
  public:
    // Nodes the two streets share, in the order of the first street.
    static std::vector<int> SharedNodes(const City& city, int first, int second);
    // Positions along the street's node list where the other street meets it.
    static std::vector<int> MeetingPositions(const City& city, int street, int other);
    // The node farthest in the compass direction N, S, E or W.
    static int ByCompass(const City& city, const std::vector<int>& nodes, char compass);
    static bool ValidCompass(char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }
};

} // namespace qelgeo
