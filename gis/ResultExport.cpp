#include "gis/ResultExport.h"

#include "gis/AttributeTypes.h"
#include "gis/CheckedFiles.h"
#include "gis/CityCrs.h"
#include "gis/ResultRows.h"
#include "odbc/Catalog.h"
#include "odbc/Dialect.h"
#include "odbc/Secrets.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/statvfs.h>
#include <unistd.h>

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

// GDAL's messages are read back with CPLGetLastErrorMsg rather than printed while an export runs. A driver
// may go on after a failure of its own (the PostgreSQL driver after a DROP that timed out on a lock), so
// that the last message hides the first: every message is kept.
std::vector<std::string> gdalMessages;

void KeepMessage(CPLErr type, CPLErrorNum, const char* text) {
    if (type >= CE_Failure && text != nullptr) {
        gdalMessages.emplace_back(text);
    }
}

class QuietErrors {
  public:
    QuietErrors() {
        gdalMessages.clear();
        CPLPushErrorHandler(KeepMessage);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
};

bool WaitedForALock() {
    return std::any_of(gdalMessages.begin(), gdalMessages.end(), [](const std::string& message) {
        return message.find("lock timeout") != std::string::npos;
    });
}

// GDAL's last message, which may quote a connection string: its passwords are hidden.
std::string GdalMessage() {
    const char* text = CPLGetLastErrorMsg();
    if (text == nullptr || *text == '\0') {
        return {};
    }
    std::string message = WithoutCheckedPrefix(odbc::MaskSecrets(text));
    // One line: the PostgreSQL driver passes on the server's message with its line ends.
    std::replace(message.begin(), message.end(), '\n', ' ');
    message.erase(message.find_last_not_of(' ') + 1);
    if (WaitedForALock()) {
        message += " (another session holds the table; the export waited " + std::to_string(LockWaitSeconds) +
                   " seconds)";
    }
    return ": " + message;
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
        error = "cannot create " + WithoutCheckedPrefix(path) + GdalMessage();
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
                      const std::vector<std::string>& columns, const std::vector<AttributeKind>& kinds,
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
        OGRFieldDefn field(columns[i].c_str(),
                           FieldTypeOf(format == "CSV" ? AttributeKind::String : kinds[i]));
        if (layer->CreateField(&field) != OGRERR_NONE) {
            error = "cannot create the attribute " + columns[i] + " of the layer " + name + GdalMessage();
            return nullptr;
        }
    }
    return layer;
}

// Sets the attributes of a feature from a row, each as its kind.
void SetAttributes(OGRFeature& feature, const std::vector<Value>& row,
                   const std::vector<AttributeKind>& kinds, const std::vector<bool>& trim) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        SetAttribute(feature, static_cast<int>(i), kinds[i], row[i], trim[i]);
    }
}

// FILE.EXT's companion while it is written: ".FILE.PID-partial.EXT" in the same folder, so that the rename
// over FILE.EXT stays on one file system and the format's driver still knows the extension.
std::string PartialPath(const std::string& path) {
    const fs::path p(path);
    return (p.parent_path() / ("." + p.stem().string() + "." + std::to_string(::getpid()) + "-partial" +
                               p.extension().string()))
        .string();
}

// The kinds of one layer's columns, narrowed by every row of SOURCE; false with ERROR when a row cannot be
// read or holds text that is not UTF-8.
bool ScanKinds(RowSource& source, const std::string& what, const std::vector<std::string>& columns,
               AttributeTypes& types, std::string& error) {
    std::vector<Value> row;
    std::uint64_t line = 0;
    while (source.Next(row)) {
        ++line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i] && !IsUtf8(*row[i])) {
                error = what + ", row " + std::to_string(line) + " (" +
                        (i < columns.size() ? columns[i] : "field " + std::to_string(i + 1)) +
                        ") holds text that is not UTF-8, which a GIS layer cannot hold; import the input "
                        "with its encoding (--encoding), run the job again and export it then";
                return false;
            }
        }
        types.See(row);
    }
    if (!source.Error().empty()) {
        error = source.Error();
        return false;
    }
    return true;
}

// The bytes free for us on the file system of PATH's folder, when it is nearly full (under 1 MiB): SQLite,
// which writes a GeoPackage, reports what it then failed to read back rather than the full disk.
std::optional<std::uint64_t> NearlyFull(const std::string& path) {
    struct statvfs info {};
    std::error_code ignored;
    const fs::path folder = fs::absolute(path, ignored).parent_path();
    if (::statvfs(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    const std::uint64_t free = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    return free < 1024 * 1024 ? std::optional<std::uint64_t>(free) : std::nullopt;
}

// Inside the transaction that replaces a PostgreSQL table: takes the table (when it exists) for this
// session alone, waiting at most the lock timeout, so that a table another session holds is reported as
// such (the driver's own DROP hides the reason). False with ERROR.
bool TakeTableToReplace(GDALDataset& dataset, const std::string& name, std::string& error);

// The first value of the first row of a query through GDAL; empty when it answers nothing.
std::string GdalQueryValue(GDALDataset& dataset, const std::string& sql) {
    OGRLayer* answer = dataset.ExecuteSQL(sql.c_str(), nullptr, nullptr);
    if (answer == nullptr) {
        return {};
    }
    std::string value;
    if (OGRFeature* feature = answer->GetNextFeature()) {
        value = feature->GetFieldAsString(0);
        OGRFeature::DestroyFeature(feature);
    }
    dataset.ReleaseResultSet(answer);
    return value;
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

bool TakeTableToReplace(GDALDataset& dataset, const std::string& name, std::string& error) {
    std::string identifier = "\"";
    for (const char c : name) {
        identifier += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    identifier += "\"";
    std::string literal = "'";
    for (const char c : identifier) {
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    }
    literal += "'";
    if (GdalQueryValue(dataset, "SELECT to_regclass(" + literal + ")::text").empty()) {
        return true;
    }
    CPLErrorReset();
    GdalQueryValue(dataset, "LOCK TABLE " + identifier + " IN ACCESS EXCLUSIVE MODE");
    if (CPLGetLastErrorType() == CE_Failure) {
        error = "cannot replace the table " + name + GdalMessage();
        return false;
    }
    return true;
}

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
    const std::string destination = odbc::MaskSecrets(request.Destination); // as messages show it

    Target target;
    target.Format = ExportFormatOf(request.Destination);
    if (target.Format.empty()) {
        result.Message = "the format of " + destination +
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
    std::vector<OutputFieldPtr> fields;
    for (const OutputFieldPtr& field : output.SelectedFields) {
        if (field) {
            names.push_back(field->Name);
            trim.push_back(field->WorkArea != 0);
            fields.push_back(field);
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

    // The files of the destination, checked before anything is read or written. The job's own database
    // file is never one of them: replacing it would take the job's tables with it. (Compared by the file
    // system's identity, without opening the database file.)
    const std::string ownFile = odbc::Dialect::Of(connection).DatabaseFile(connection);
    for (const std::string& path : {target.PointsPath, target.RejectsPath, target.UnlocatedPath}) {
        if (path.empty()) {
            continue;
        }
        std::error_code ignored;
        if (!ownFile.empty() && fs::equivalent(path, ownFile, ignored)) {
            result.Message =
                "the destination " + path + " is the job's own database file; export to another file";
            return result;
        }
        if (fs::exists(path, ignored) && !request.Replace) {
            result.Message = "the file " + path + " already exists; use --replace to replace it";
            return result;
        }
    }

    // The job's results, opened before anything is written.
    const bool text = output.WriteToTextFiles != 0;
    const bool twoCodes = functionId == "F1B";
    const int badRecordColumn = twoCodes ? 5 : 3;
    std::string error;
    const auto openAccepted = [&] {
        return text ? OpenFileRows(output.OutputTableName, error)
                    : OpenTableRows(connection, output.OutputTableName, error);
    };
    const auto openRejected = [&] {
        return text ? OpenFileRows(output.ErrorTableName, error)
                    : OpenTableRows(connection, output.ErrorTableName, error);
    };
    std::unique_ptr<RowSource> accepted = openAccepted();
    if (!accepted) {
        result.Message = "the job's output cannot be read (has the job been run?): " + error;
        return result;
    }
    std::unique_ptr<RowSource> rejected = openRejected();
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
    // The input table's columns give the types of the input columns in both layers.
    std::vector<odbc::ColumnInfo> inputColumns;
    try {
        inputColumns = odbc::ListColumns(connection, config.InputTableName.Value);
    } catch (const odbc::DatabaseError& failure) {
        if (text) {
            result.Message = "the columns of the input table " + config.InputTableName.Value +
                             " cannot be read: " + failure.First().Message;
            return result;
        }
    }
    std::vector<std::string> rejectColumns;
    if (text) {
        rejectColumns = {"GRC", "ReasonCode"};
        if (twoCodes) {
            rejectColumns.insert(rejectColumns.end(), {"GRC2", "ReasonCode2"});
        }
        rejectColumns.emplace_back("BadRecordId");
        for (const odbc::ColumnInfo& column : inputColumns) {
            rejectColumns.push_back(column.Name);
        }
    } else {
        rejectColumns = rejected->Columns();
    }

    // The attributes' types: what the facts suggest, narrowed by every value.
    std::vector<AttributeKind> pointKinds = {AttributeKind::Integer};
    for (const OutputFieldPtr& field : fields) {
        if (field->WorkArea != 0) {
            pointKinds.push_back(EngineFieldKind(field->Name));
        } else if (field->ColumnNumber >= 1 &&
                   static_cast<std::size_t>(field->ColumnNumber) <= inputColumns.size()) {
            pointKinds.push_back(ColumnKind(inputColumns[static_cast<std::size_t>(field->ColumnNumber - 1)]));
        } else {
            pointKinds.push_back(AttributeKind::String);
        }
    }
    std::vector<AttributeKind> rejectKinds(rejectColumns.size(), AttributeKind::String);
    const std::size_t badRecordIndex = static_cast<std::size_t>(badRecordColumn - 1);
    rejectKinds[badRecordIndex] = AttributeKind::Integer;
    for (std::size_t i = 0; i < inputColumns.size() && badRecordIndex + 1 + i < rejectKinds.size(); ++i) {
        rejectKinds[badRecordIndex + 1 + i] = ColumnKind(inputColumns[i]);
    }
    // A CSV file has no types: its values are written as the job's tables hold them.
    const auto textKinds = [](const std::vector<std::string>& columns) {
        return std::vector<AttributeKind>(columns.size(), AttributeKind::String);
    };
    AttributeTypes pointTypes(pointKinds);
    AttributeTypes rejectTypes(rejectKinds);
    const std::string outputName = (text ? "the output file " : "the output table ") + output.OutputTableName;
    const std::string errorName = (text ? "the error file " : "the error table ") + output.ErrorTableName;
    if (!ScanKinds(*accepted, outputName, pointColumns, pointTypes, result.Message) ||
        !ScanKinds(*rejected, errorName, rejectColumns, rejectTypes, result.Message)) {
        return result;
    }
    accepted = openAccepted();
    rejected = accepted ? openRejected() : nullptr;
    if (!accepted || !rejected) {
        result.Message = "the job's results cannot be read again: " + error;
        return result;
    }

    // Where they go.
    std::string layerName = request.Layer;
    if (layerName.empty()) {
        layerName = text ? fs::path(output.OutputTableName).stem().string() : output.OutputTableName;
    }
    const std::string rejectsLayerName = target.Postgres ? layerName + "_rejects" : "rejects";
    RegisterDrivers();
    QuietErrors quiet;
    ResetCheckedFailures();
    // Each file is written under a partial name beside its destination and renamed over it at the end.
    std::vector<std::pair<std::string, std::string>> partials; // the partial file, its destination
    // A GeoPackage is a SQLite database, written by SQLite's own file layer, which checks every write and
    // sync itself and reports a full disk; the other formats go through the checked handler.
    const auto partialOf = [&](const std::string& path) {
        partials.emplace_back(PartialPath(path), path);
        return target.Format == "GPKG" && path == target.PointsPath ? partials.back().first
                                                                    : CheckedPath(partials.back().first);
    };
    const auto removePartials = [&] {
        std::error_code ignored;
        for (const auto& [partial, path] : partials) {
            // with what SQLite (GeoPackage) keeps beside a database it did not finish
            for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
                fs::remove(partial + suffix, ignored);
            }
        }
    };

    Dataset points;
    if (target.Postgres) {
        const char* drivers[] = {"PostgreSQL", nullptr};
        points.reset(GDALDataset::Open(request.Destination.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers,
                                       nullptr, nullptr));
        if (!points) {
            result.Message = "cannot open the PostgreSQL database " + destination + GdalMessage();
            return result;
        }
        // A table that another session holds (the job's own read, a user's open transaction) would keep a
        // replacing export waiting without end.
        GdalQueryValue(*points, "SET lock_timeout = '" + std::to_string(LockWaitSeconds) + "s'");
        const std::string jobDatabase = odbc::Dialect::Of(connection).DatabaseIdentity(connection);
        if (!jobDatabase.empty() && GdalQueryValue(*points, odbc::PostgresIdentitySql) == jobDatabase) {
            for (const std::string& name : {layerName, rejectsLayerName}) {
                if (std::find(request.JobTables.begin(), request.JobTables.end(), name) !=
                    request.JobTables.end()) {
                    result.Message = "the layer " + name +
                                     " would be one of the job's own tables in the job's own database; "
                                     "give another name with --layer";
                    return result;
                }
            }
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
        points = CreateFile(target.Format, partialOf(target.PointsPath), error);
        if (!points) {
            result.Message = error;
            removePartials();
            return result;
        }
    }
    const auto fail = [&](const std::string& message) {
        // A write the file system refused explains what the driver then reports (a cut file that is "not a
        // database").
        const std::string refused = CheckedFailure();
        result.Message = refused.empty() ? message : "cannot write " + refused + "; nothing was replaced";
        if (const std::optional<std::uint64_t> free =
                target.Postgres || !refused.empty() ? std::nullopt : NearlyFull(target.PointsPath)) {
            result.Message += " (the file system of " + target.PointsPath +
                              " is full: " + std::to_string(*free) + " bytes free; nothing was replaced)";
        }
        removePartials();
        result.Points = result.WithoutGeometry = result.Rejects = 0;
        result.Written.clear();
        return result;
    };

    const std::unique_ptr<OGRSpatialReference> srs =
        choice.Kind == CoordinateKind::LatLong ? Wgs84Reference() : CityXYReference();
    const std::string where = target.Postgres ? std::string("table ") : target.PointsPath + " (layer ";
    const std::string whereEnd = target.Postgres ? "" : ")";
    bool ok = true;
    Dataset unlocated;
    {
        // On PostgreSQL the old table is dropped inside the transaction: a failed export keeps it. (A
        // GeoPackage makes its layer's tables outside one; its file is new anyway.)
        std::optional<Transaction> transaction;
        if (target.Postgres) {
            transaction.emplace(*points);
        }
        OGRLayer* layer = nullptr;
        if (target.Postgres && request.Replace && !TakeTableToReplace(*points, layerName, error)) {
            ok = false;
        } else {
            layer = CreateLayer(*points, target.Format, layerName, srs.get(), wkbPoint, request.Replace,
                                pointColumns, pointTypes.Kinds(), error);
        }
        if (layer == nullptr) {
            ok = false;
        } else if (!transaction) {
            transaction.emplace(*points);
        }
        OGRLayer* unlocatedLayer = nullptr;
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
                    unlocated = CreateFile("CSV", partialOf(target.UnlocatedPath), error);
                    if (!unlocated) {
                        ok = false;
                        break;
                    }
                    unlocatedLayer = CreateLayer(*unlocated, "CSV", "unlocated", nullptr, wkbNone, false,
                                                 pointColumns, pointTypes.Kinds(), error);
                    if (unlocatedLayer == nullptr) {
                        ok = false;
                        break;
                    }
                }
                into = unlocatedLayer;
            }
            OGRFeature feature(into->GetLayerDefn());
            SetAttributes(feature, row, into == layer ? pointTypes.Kinds() : textKinds(pointColumns), trim);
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
        if (ok && !transaction->Commit()) {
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
        unlocated.reset();
        points.reset();
        return fail(error);
    }

    Dataset rejectsFile;
    GDALDataset* rejectsDataset = points.get();
    if (!target.RejectsPath.empty()) {
        rejectsFile = CreateFile(target.RejectsFormat, partialOf(target.RejectsPath), error);
        if (!rejectsFile) {
            unlocated.reset();
            points.reset();
            return fail(error);
        }
        rejectsDataset = rejectsFile.get();
    }
    {
        const std::string format = target.RejectsPath.empty() ? target.Format : target.RejectsFormat;
        std::optional<Transaction> transaction;
        if (target.Postgres) {
            transaction.emplace(*rejectsDataset);
        }
        OGRLayer* layer = nullptr;
        if (!target.Postgres || !request.Replace ||
            TakeTableToReplace(*rejectsDataset, rejectsLayerName, error)) {
            layer = CreateLayer(*rejectsDataset, format, rejectsLayerName, nullptr, wkbNone, request.Replace,
                                rejectColumns, rejectTypes.Kinds(), error);
        }
        ok = layer != nullptr;
        if (ok && !transaction) {
            transaction.emplace(*rejectsDataset);
        }
        const std::vector<bool> keep(rejectColumns.size(), false);
        std::vector<Value> row;
        while (ok && rejected->Next(row)) {
            if (row.size() != rejectColumns.size()) {
                error = output.ErrorTableName + ": a line has " + std::to_string(row.size()) +
                        " fields where the error record has " + std::to_string(rejectColumns.size());
                ok = false;
                break;
            }
            OGRFeature feature(layer->GetLayerDefn());
            SetAttributes(feature, row, format == "CSV" ? textKinds(rejectColumns) : rejectTypes.Kinds(),
                          keep);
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
        if (ok && !transaction->Commit()) {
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
    // Closing writes what the drivers still hold (GeoPackage's index, FlatGeobuf's whole file).
    rejectsFile.reset();
    unlocated.reset();
    points.reset();
    if (ok && CPLGetLastErrorType() == CE_Failure && !target.Postgres) {
        error = std::string("cannot finish writing the files") + GdalMessage();
        ok = false;
    }
    if (ok && !CheckedFailure().empty()) {
        ok = false; // fail() names it
    }
    if (!ok) {
        return fail(error);
    }
    // Complete: each partial file takes its destination's place. A companion an earlier export made that
    // this one has no rows for goes, so that the files beside each other are of one export.
    for (const auto& [partial, path] : partials) {
        std::error_code renameError;
        fs::rename(partial, path, renameError);
        if (renameError) {
            return fail("cannot rename " + partial + " to " + path + ": " + renameError.message());
        }
    }
    if (!target.UnlocatedPath.empty() && result.WithoutGeometry == 0) {
        std::error_code ignored;
        fs::remove(target.UnlocatedPath, ignored);
    }
    result.Status = 0;
    return result;
}

} // namespace qeltraq::gis
