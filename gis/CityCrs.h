#pragma once
// The coordinate reference systems of an export.
//
// The reference city (qelgeo/README.md) gives X/Y in feet from its origin and defines latitude and
// longitude from them by two linear rules:
//   latitude  = 40.5   + (Y - 120000) / 364000
//   longitude = -74.26 + (X - 910000) / 276000
// That is exactly a spherical equidistant cylindrical projection (EPSG method 1029): on a sphere of radius
// R, y = R (phi - phi0) and x = R cos(phi_ts) (lambda - lambda0). With Y in international feet, 364000 ft
// per degree of latitude gives R = 364000 * 0.3048 * 180 / pi m, and 276000 ft per degree of longitude
// gives cos(phi_ts) = 276000 / 364000. The false easting and northing are 910000 ft and 120000 ft at
// (40.5 N, 74.26 W); PROJ takes them in metres (x_0 = 277368, y_0 = 36576). Transformed to EPSG:4326 (a
// null datum shift, the sphere's latitude and longitude taken as WGS 84's), it reproduces both rules to
// better than 1e-12 degrees.

#include <ogr_spatialref.h>

#include <memory>

namespace qeltraq::gis {

// The PROJ definition of the city's X/Y.
inline constexpr const char* CityXYProj =
    "+proj=eqc +lat_ts=40.69056059753572 +lat_0=40.5 +lon_0=-74.26 +x_0=277368 +y_0=36576 "
    "+R=6356806.308793848 +units=ft +no_defs +type=crs";
inline constexpr const char* CityXYName = "Qelgeo reference city X/Y (feet)";

// True when the city's X/Y (feet) fall on the globe by the two rules above: latitude within +-90 degrees,
// longitude within +-180. Beyond that no transformation can place them.
constexpr bool InCityPlane(double x, double y) {
    const double latitude = 40.5 + (y - 120000) / 364000;
    const double longitude = -74.26 + (x - 910000) / 276000;
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

// The city's X/Y as a spatial reference, axes in X, Y order.
std::unique_ptr<OGRSpatialReference> CityXYReference();
// EPSG:4326 with axes in longitude, latitude order (as GIS files store points).
std::unique_ptr<OGRSpatialReference> Wgs84Reference();

} // namespace qeltraq::gis
