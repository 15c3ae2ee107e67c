#include "gis/ResultExport.h"

#include "gis/CityCrs.h"
#include "gis/ResultRows.h"
#include "odbc/Catalog.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace qeltraq::gis {

namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) {
        return false;
    }
    return std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL's messages are read back with CPLGetLastErrorMsg rather than printed while an export runs.
class QuietErrors {
  public:
    QuietErrors() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
};

std::string GdalMessage() {
    const char* text = CPLGetLastErrorMsg();
    return text != nullptr && *text != '\0' ? std::string(": ") + text : std::string();
}

std::string TrimRight(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

struct Target {
    std::string Format;
    bool Postgres = false;
    // Files: the points, the rejects, and where rows without geometry go when the format cannot hold them.
    std::string PointsPath;
    std::string RejectsPath;
    std::string RejectsFormat;
    std::string UnlocatedPath;
};

class DatasetCloser {
  public:
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

Dataset CreateFile(const std::string& format, const std::string& path, std::string& error) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(format.c_str());
    if (driver == nullptr) {
        error = "GDAL has no " + format + " driver";
        return nullptr;
    }
    Dataset dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) {
        error = "cannot create " + path + GdalMessage();
    }
    return dataset;
}

std::vector<const char*> Options(const std::vector<std::string>& texts) {
    std::vector<const char*> options;
    for (const std::string& text : texts) {
        options.push_back(text.c_str());
    }
    options.push_back(nullptr);
    return options;
}

OGRLayer* CreateLayer(GDALDataset& dataset, const std::string& format, const std::string& name,
                      const OGRSpatialReference* srs, OGRwkbGeometryType type, bool replace,
                      const std::vector<std::string>& columns, std::size_t integerColumn,
                      std::string& error) {
    std::vector<std::string> texts;
    if (format == "GeoJSON") {
        texts = {"RFC7946=YES", "COORDINATE_PRECISION=9"};
    } else if (format == "PostgreSQL") {
        texts = {"LAUNDER=NO", "PRECISION=NO"};
        if (replace) {
            texts.emplace_back("OVERWRITE=YES");
        }
    }
    std::vector<const char*> options = Options(texts);
    OGRLayer* layer = dataset.CreateLayer(name.c_str(), const_cast<OGRSpatialReference*>(srs), type,
                                          const_cast<char**>(options.data()));
    if (layer == nullptr) {
        error = "cannot create the layer " + name + GdalMessage();
        return nullptr;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        OGRFieldDefn field(columns[i].c_str(), i == integerColumn ? OFTInteger64 : OFTString);
        if (layer->CreateField(&field) != OGRERR_NONE) {
            error = "cannot create the attribute " + columns[i] + " of the layer " + name + GdalMessage();
            return nullptr;
        }
    }
    return layer;
}

// Sets the attributes of a feature from a row; the integer column is parsed by OGR.
void SetAttributes(OGRFeature& feature, const std::vector<Value>& row, const std::vector<bool>& trim) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (!row[i]) {
            feature.SetFieldNull(static_cast<int>(i));
        } else if (trim[i]) {
            feature.SetField(static_cast<int>(i), TrimRight(*row[i]).c_str());
        } else {
            feature.SetField(static_cast<int>(i), row[i]->c_str());
        }
    }
}

class Transaction {
  public:
    explicit Transaction(GDALDataset& dataset) : dataset_(dataset) {
        active_ = dataset_.StartTransaction(FALSE) == OGRERR_NONE;
    }
    ~Transaction() {
        if (active_) {
            dataset_.RollbackTransaction();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool Commit() {
        if (!active_) {
            return true;
        }
        active_ = false;
        return dataset_.CommitTransaction() == OGRERR_NONE;
    }

  private:
    GDALDataset& dataset_;
    bool active_ = false;
};

} // namespace

std::string ExportFormatOf(const std::string& destination) {
    if (destination.rfind("PG:", 0) == 0) {
        return "PostgreSQL";
    }
    if (EndsWith(destination, ".gpkg")) {
        return "GPKG";
    }
    if (EndsWith(destination, ".geojson")) {
        return "GeoJSON";
    }
    if (EndsWith(destination, ".fgb")) {
        return "FlatGeobuf";
    }
    return {};
}

std::string CompanionPath(const std::string& path, const std::string& suffix, const std::string& extension) {
    fs::path p(path);
    return (p.parent_path() / (p.stem().string() + suffix + extension)).string();
}

ExportResult ExportResults(const ExportRequest& request) {
    ExportResult result;
    const Configuration& config = *request.Config;
    const OutputConfiguration& output = *request.Output;
    const odbc::Connection& connection = *request.Connection;
    const std::string& functionId = config.FunctionId.Value;

    Target target;
    target.Format = ExportFormatOf(request.Destination);
    if (target.Format.empty()) {
        result.Message = "the format of " + request.Destination +
                         " is not known: give a file ending in .gpkg, .geojson or .fgb, or a PG: connection";
        return result;
    }
    target.Postgres = target.Format == "PostgreSQL";
    if (!target.Postgres) {
        target.PointsPath = request.Destination;
        if (target.Format == "GeoJSON") {
            target.RejectsPath = CompanionPath(request.Destination, "_rejects", ".geojson");
            target.RejectsFormat = "GeoJSON";
        } else if (target.Format == "FlatGeobuf") {
            target.RejectsPath = CompanionPath(request.Destination, "_rejects", ".csv");
            target.RejectsFormat = "CSV";
            target.UnlocatedPath = CompanionPath(request.Destination, "_unlocated", ".csv");
        }
    }

    // The fields and their coordinates.
    std::vector<std::string> names;
    std::vector<bool> trim = {false};
    for (const OutputFieldPtr& field : output.SelectedFields) {
        if (field) {
            names.push_back(field->Name);
            trim.push_back(field->WorkArea != 0);
        }
    }
    const CoordinateChoice choice = output.OutputType == output_type::ErrorsOnly
                                        ? CoordinateChoice{}
                                        : ChooseCoordinates(functionId, names);
    if (choice.Kind == CoordinateKind::None) {
        result.Message = NoCoordinatesMessage(functionId, names);
        return result;
    }
    result.Kind = choice.Kind;
    result.CoordinateFields = choice.FirstName + "/" + choice.SecondName;

    // The job's results, opened before anything is written.
    const bool text = output.WriteToTextFiles != 0;
    const bool twoCodes = functionId == "F1B";
    const int badRecordColumn = twoCodes ? 5 : 3;
    std::string error;
    std::unique_ptr<RowSource> accepted = text ? OpenFileRows(output.OutputTableName, error)
                                               : OpenTableRows(connection, output.OutputTableName, error);
    if (!accepted) {
        result.Message = "the job's output cannot be read (has the job been run?): " + error;
        return result;
    }
    std::unique_ptr<RowSource> rejected = text ? OpenFileRows(output.ErrorTableName, error)
                                               : OpenTableRows(connection, output.ErrorTableName, error);
    if (!rejected) {
        result.Message = "the job's errors cannot be read (has the job been run?): " + error;
        return result;
    }
    std::vector<std::string> pointColumns = {"RecordId"};
    pointColumns.insert(pointColumns.end(), names.begin(), names.end());
    if (!text && accepted->Columns().size() != pointColumns.size()) {
        result.Message = "the output table " + output.OutputTableName + " has " +
                         std::to_string(accepted->Columns().size()) +
                         " columns where the job's output fields make " +
                         std::to_string(pointColumns.size()) + "; run the job again";
        return result;
    }
    std::vector<std::string> rejectColumns;
    if (text) {
        rejectColumns = {"GRC", "ReasonCode"};
        if (twoCodes) {
            rejectColumns.insert(rejectColumns.end(), {"GRC2", "ReasonCode2"});
        }
        rejectColumns.emplace_back("BadRecordId");
        std::vector<odbc::ColumnInfo> inputColumns;
        try {
            inputColumns = odbc::ListColumns(connection, config.InputTableName.Value);
        } catch (const odbc::DatabaseError& error) {
            result.Message = "the columns of the input table " + config.InputTableName.Value +
                             " cannot be read: " + error.First().Message;
            return result;
        }
        for (const odbc::ColumnInfo& column : inputColumns) {
            rejectColumns.push_back(column.Name);
        }
    } else {
        rejectColumns = rejected->Columns();
    }

    // Where they go.
    std::string layerName = request.Layer;
    if (layerName.empty()) {
        layerName = text ? fs::path(output.OutputTableName).stem().string() : output.OutputTableName;
    }
    const std::string rejectsLayerName = target.Postgres ? layerName + "_rejects" : "rejects";
    RegisterDrivers();
    QuietErrors quiet;
    std::vector<std::string> files;
    for (const std::string& path : {target.PointsPath, target.RejectsPath, target.UnlocatedPath}) {
        if (path.empty()) {
            continue;
        }
        std::error_code ignored;
        if (fs::exists(path, ignored)) {
            if (!request.Replace) {
                result.Message = "the file " + path + " already exists; use --replace to replace it";
                return result;
            }
            fs::remove(path, ignored);
        }
        files.push_back(path);
    }
    const auto removeFiles = [&] {
        std::error_code ignored;
        for (const std::string& path : files) {
            fs::remove(path, ignored);
        }
    };

    Dataset points;
    if (target.Postgres) {
        const char* drivers[] = {"PostgreSQL", nullptr};
        points.reset(GDALDataset::Open(request.Destination.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers,
                                       nullptr, nullptr));
        if (!points) {
            result.Message = "cannot open the PostgreSQL database " + request.Destination + GdalMessage();
            return result;
        }
        if (!request.Replace) {
            for (const std::string& name : {layerName, rejectsLayerName}) {
                if (points->GetLayerByName(name.c_str()) != nullptr) {
                    result.Message = "the table " + name + " already exists; use --replace to replace it";
                    return result;
                }
            }
        }
    } else {
        points = CreateFile(target.Format, target.PointsPath, error);
        if (!points) {
            result.Message = error;
            removeFiles();
            return result;
        }
    }
    const auto fail = [&](const std::string& message) {
        result.Message = message;
        result.Points = result.WithoutGeometry = result.Rejects = 0;
        result.Written.clear();
        return result;
    };

    const std::unique_ptr<OGRSpatialReference> srs =
        choice.Kind == CoordinateKind::LatLong ? Wgs84Reference() : CityXYReference();
    const std::string where = target.Postgres ? std::string("table ") : target.PointsPath + " (layer ";
    const std::string whereEnd = target.Postgres ? "" : ")";
    bool ok = true;
    {
        OGRLayer* layer = CreateLayer(*points, target.Format, layerName, srs.get(), wkbPoint, request.Replace,
                                      pointColumns, 0, error);
        if (layer == nullptr) {
            ok = false;
        }
        Dataset unlocated;
        OGRLayer* unlocatedLayer = nullptr;
        Transaction transaction(*points);
        std::vector<Value> row;
        while (ok && accepted->Next(row)) {
            if (row.size() != pointColumns.size()) {
                error = output.OutputTableName + ": a line has " + std::to_string(row.size()) +
                        " fields where the job's output fields make " + std::to_string(pointColumns.size());
                ok = false;
                break;
            }
            double x = 0;
            double y = 0;
            const bool located = PointOf(row, choice, x, y);
            OGRLayer* into = layer;
            if (!located && !target.UnlocatedPath.empty()) {
                if (!unlocated) {
                    unlocated = CreateFile("CSV", target.UnlocatedPath, error);
                    if (!unlocated) {
                        ok = false;
                        break;
                    }
                    unlocatedLayer = CreateLayer(*unlocated, "CSV", "unlocated", nullptr, wkbNone, false,
                                                 pointColumns, 0, error);
                    if (unlocatedLayer == nullptr) {
                        ok = false;
                        break;
                    }
                }
                into = unlocatedLayer;
            }
            OGRFeature feature(into->GetLayerDefn());
            SetAttributes(feature, row, trim);
            if (located) {
                OGRPoint point(x, y);
                feature.SetGeometry(&point);
            }
            if (into->CreateFeature(&feature) != OGRERR_NONE) {
                error = "cannot write record " + row[0].value_or("") + GdalMessage();
                ok = false;
                break;
            }
            ++(located ? result.Points : result.WithoutGeometry);
        }
        if (ok && !accepted->Error().empty()) {
            error = accepted->Error();
            ok = false;
        }
        if (ok && !transaction.Commit()) {
            error = "cannot commit the layer " + layerName + GdalMessage();
            ok = false;
        }
        if (ok) {
            result.Written.push_back(
                where + layerName + whereEnd + ": " + std::to_string(result.Points) + " points" +
                (result.WithoutGeometry > 0 && target.UnlocatedPath.empty()
                     ? ", " + std::to_string(result.WithoutGeometry) + " without coordinates"
                     : std::string()));
            if (unlocated) {
                result.Written.push_back(target.UnlocatedPath + ": " +
                                         std::to_string(result.WithoutGeometry) +
                                         " rows without coordinates");
            }
        }
    }
    if (!ok) {
        points.reset();
        removeFiles();
        return fail(error);
    }

    Dataset rejectsFile;
    GDALDataset* rejectsDataset = points.get();
    if (!target.RejectsPath.empty()) {
        rejectsFile = CreateFile(target.RejectsFormat, target.RejectsPath, error);
        if (!rejectsFile) {
            points.reset();
            removeFiles();
            return fail(error);
        }
        rejectsDataset = rejectsFile.get();
    }
    {
        const std::string format = target.RejectsPath.empty() ? target.Format : target.RejectsFormat;
        const std::size_t badRecordIndex = static_cast<std::size_t>(badRecordColumn - 1);
        OGRLayer* layer = CreateLayer(*rejectsDataset, format, rejectsLayerName, nullptr, wkbNone,
                                      request.Replace, rejectColumns, badRecordIndex, error);
        ok = layer != nullptr;
        const std::vector<bool> keep(rejectColumns.size(), false);
        Transaction transaction(*rejectsDataset);
        std::vector<Value> row;
        while (ok && rejected->Next(row)) {
            if (row.size() != rejectColumns.size()) {
                error = output.ErrorTableName + ": a line has " + std::to_string(row.size()) +
                        " fields where the error record has " + std::to_string(rejectColumns.size());
                ok = false;
                break;
            }
            OGRFeature feature(layer->GetLayerDefn());
            SetAttributes(feature, row, keep);
            if (layer->CreateFeature(&feature) != OGRERR_NONE) {
                error = "cannot write a rejected record" + GdalMessage();
                ok = false;
                break;
            }
            ++result.Rejects;
        }
        if (ok && !rejected->Error().empty()) {
            error = rejected->Error();
            ok = false;
        }
        if (ok && !transaction.Commit()) {
            error = "cannot commit the layer " + rejectsLayerName + GdalMessage();
            ok = false;
        }
        if (ok) {
            const std::string place = target.Postgres              ? "table "
                                      : target.RejectsPath.empty() ? target.PointsPath + " (layer "
                                                                   : target.RejectsPath + " (layer ";
            result.Written.push_back(place + rejectsLayerName + (target.Postgres ? "" : ")") + ": " +
                                     std::to_string(result.Rejects) + " rejected rows");
        }
    }
    if (!ok) {
        rejectsFile.reset();
        points.reset();
        removeFiles();
        return fail(error);
    }
    rejectsFile.reset();
    points.reset();
    if (CPLGetLastErrorType() == CE_Failure && !target.Postgres) {
        // A driver that failed only while closing (writing its index) has left a broken file.
        error = std::string("cannot finish writing the files") + GdalMessage();
        removeFiles();
        return fail(error);
    }
    result.Status = 0;
    return result;
}

} // namespace qeltraq::gis
