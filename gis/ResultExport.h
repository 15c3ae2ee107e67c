#pragma once
// A finished job's results as a GIS dataset: `qeltraq-batch export`.
//
// The accepted rows (the output table or file) become a point layer: one feature per row, attribute
// "RecordId" and one attribute per selected output field, named as the output table's columns (trailing
// blanks of the fixed-width work-area fields removed; input-column values as they are), typed as
// gis/AttributeTypes.h says: numbers as numbers where every value is one. The point
// comes from the function's coordinate fields (gis/CoordinateFields.h): latitude/longitude as EPSG:4326, or
// where only X/Y are selected the city's X/Y (gis/CityCrs.h). A row whose coordinates are blank, not
// numbers, out of range or 0,0 keeps its attributes and gets no geometry.
//
// The rejected rows (the error table or file) become a non-spatial layer: GRC, ReasonCode (GRC2 and
// ReasonCode2 for 1B), BadRecordId and the input row's columns.
//
// Formats, by the destination's extension:
//   .gpkg      one GeoPackage: point layer (named after the output table) and layer "rejects"
//   .geojson   RFC 7946 (EPSG:4326; city X/Y are transformed): FILE and FILE_rejects.geojson
//   .fgb       FlatGeobuf: FILE and FILE_rejects.csv (FlatGeobuf, as GDAL 3.6 writes it, drops features
//              without geometry: those rows go to FILE_unlocated.csv, made only when there are some)
//   PG:...     PostGIS: tables LAYER and LAYER_rejects in the database of the GDAL connection string
//
// Files are written beside the destination under a temporary name, every write and close checked
// (gis/CheckedFiles.h), and renamed over it only when all are complete: a failed export leaves the old
// files as they were. A destination that is the job's own database file is refused, and so is a PostGIS
// layer named like one of the job's tables in the job's own database; PostGIS waits at most LockWaitSeconds
// for a table another session holds.

#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "gis/CoordinateFields.h"
#include "odbc/Connection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qeltraq::gis {

inline constexpr int LockWaitSeconds = 10;

struct ExportRequest {
    const odbc::Connection* Connection =
        nullptr; // the job's database (its tables, or its input table's columns)
    const Configuration* Config = nullptr;
    const OutputConfiguration* Output = nullptr; // SelectedFields settled as for a run
    std::string Destination;
    std::string Layer; // the point layer's name; empty: the output table's name (text mode: the file's stem)
    bool Replace = false;
    // The job's own tables (input, output, error, lists): a PostGIS layer in the job's own database must
    // not take one of their names.
    std::vector<std::string> JobTables;
};

struct ExportResult {
    int Status = 2; // 0 written; 2 nothing written (Message says why)
    std::string Message;
    CoordinateKind Kind = CoordinateKind::None;
    std::string CoordinateFields;      // "WA2_Latitude/WA2_Longitude"
    std::uint64_t Points = 0;          // accepted rows written with a point
    std::uint64_t WithoutGeometry = 0; // accepted rows written without one
    std::uint64_t Rejects = 0;
    std::vector<std::string> Written; // "FILE (layer NAME)" per layer written
};

ExportResult ExportResults(const ExportRequest& request);

// The destination's GDAL driver ("GPKG", "GeoJSON", "FlatGeobuf", "PostgreSQL"); empty when unknown.
std::string ExportFormatOf(const std::string& destination);

// FILE_SUFFIX.EXT beside FILE.EXT ("out.geojson", "_rejects", ".geojson" -> "out_rejects.geojson").
std::string CompanionPath(const std::string& path, const std::string& suffix, const std::string& extension);

} // namespace qeltraq::gis
