/*
 * Builds the two spatial references an export transforms between: the city's X/Y from its PROJ
 * definition, and WGS 84 from EPSG. Both use traditional GIS axis order, and each throws when PROJ
 * refuses it.
 */
#include "gis/CityCrs.h"

#include <stdexcept>

namespace qeltraq::gis {

std::unique_ptr<OGRSpatialReference> CityXYReference() {
    auto srs = std::make_unique<OGRSpatialReference>();
    if (srs->importFromProj4(CityXYProj) != OGRERR_NONE) {
        throw std::runtime_error("PROJ does not accept the city's X/Y definition");
    }
    srs->SetProjCS(CityXYName);
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

std::unique_ptr<OGRSpatialReference> Wgs84Reference() {
    auto srs = std::make_unique<OGRSpatialReference>();
    if (srs->importFromEPSG(4326) != OGRERR_NONE) {
        throw std::runtime_error("PROJ does not know EPSG:4326 (is proj-data installed?)");
    }
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

} // namespace qeltraq::gis
