#pragma once
// Positions and their fixed-width texts: state-plane style X/Y in feet, latitude and longitude.

#include "City.h"
#include "FieldWriter.h"

#include <cstddef>

namespace qelgeo {

struct Point {
    long X = 0;
    long Y = 0;
};

// The point of a house number on a face: along the segment, set back from the centre line.
Point AddressPoint(const City& city, int face, int houseNumber);
Point NodePoint(const City& city, int node);

void PutXY(const FieldWriter& w, std::size_t xOffset, std::size_t yOffset, Point p);
// Latitude in nine characters ("40.712345"), longitude in eleven ("-73.9876543").
void PutLatLong(const FieldWriter& w, std::size_t latOffset, std::size_t lonOffset, Point p);
// Azimuth of a segment in whole degrees (0 = north, clockwise) and its main compass direction.
int Azimuth(const City& city, int segment);
char Orientation(const City& city, int segment);

} // namespace qelgeo
