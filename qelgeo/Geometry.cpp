/*
 * Turns the city's nodes, segments and faces into positions and compass bearings, and writes
 * positions as fixed-width fields. AddressPoint interpolates a house number along its face's
 * segment and sets the point off to one side. Orientation buckets the bearing from Azimuth.
 */
#include "Geometry.h"

#include <cmath>
#include <cstdio>

namespace qelgeo {

Point NodePoint(const City& city, int node) {
    return {city.Nodes[node].X, city.Nodes[node].Y};
}

Point AddressPoint(const City& city, int faceIndex, int houseNumber) {
    const Face& face = city.Faces[faceIndex];
    const Segment& seg = city.Segments[face.Segment];
    const Node& a = city.Nodes[seg.From];
    const Node& b = city.Nodes[seg.To];
    const int span = face.BlockHigh - face.BlockLow;
    // t is the house number's fraction of the face range. With BlockLow 100, BlockHigh 200 and
    // house 150, t is 0.5. A face with no span uses the midpoint.
    double t = span > 0 ? static_cast<double>(houseNumber - face.BlockLow) / span : 0.5;
    // Numbers outside the range are clamped to the segment's ends.
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double dx = static_cast<double>(b.X - a.X);
    const double dy = static_cast<double>(b.Y - a.Y);
    // A zero length is replaced by 1 so the offset never divides by zero.
    const double len = seg.Length > 0 ? static_cast<double>(seg.Length) : 1.0;
    const double sign = face.Side == 'L' ? 1.0 : -1.0;
    // The offset is (-dy, dx) scaled by 30 / Length. It lies left of the From-to-To direction for
    // side 'L' and right of it otherwise.
    return {std::lround(static_cast<double>(a.X) + dx * t - sign * dy / len * 30.0),
            std::lround(static_cast<double>(a.Y) + dy * t + sign * dx / len * 30.0)};
}

void PutXY(const FieldWriter& w, std::size_t xOffset, std::size_t yOffset, Point p) {
    w.PutNumber(xOffset, 7, static_cast<unsigned long>(p.X));
    w.PutNumber(yOffset, 7, static_cast<unsigned long>(p.Y));
}

void PutLatLong(const FieldWriter& w, std::size_t latOffset, std::size_t lonOffset, Point p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%9.6f", City::Latitude(p.Y));
    w.Put(latOffset, 9, buf);
    std::snprintf(buf, sizeof buf, "%11.7f", City::Longitude(p.X));
    w.Put(lonOffset, 11, buf);
}

int Azimuth(const City& city, int segment) {
    const Segment& seg = city.Segments[segment];
    const double dx = static_cast<double>(city.Nodes[seg.To].X - city.Nodes[seg.From].X);
    const double dy = static_cast<double>(city.Nodes[seg.To].Y - city.Nodes[seg.From].Y);
    // atan2(dx, dy) takes its arguments swapped so that 0 is north and angles grow clockwise. For
    // example, dx 1 and dy 0 gives 90.
    long degrees = std::lround(std::atan2(dx, dy) * 180.0 / 3.14159265358979323846);
    // Adding 360 maps negative bearings into 0..359, so -90 becomes 270.
    return static_cast<int>((degrees + 360) % 360);
}

char Orientation(const City& city, int segment) {
    const int a = Azimuth(city, segment);
    // Each direction covers 90 degrees centred on its compass point. For example, 45 is E and 315
    // is N.
    if (a >= 315 || a < 45) {
        return 'N';
    }
    if (a < 135) {
        return 'E';
    }
    return a < 225 ? 'S' : 'W';
}

} // namespace qelgeo
