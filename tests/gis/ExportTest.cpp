// qeltraq-batch export on finished sample jobs, read back through GDAL: every format, points from
// latitude/longitude and from the city's X/Y, rows without coordinates, the rejects, jobs that cannot be
// mapped; and the road from a CSV file to a GeoPackage in three commands.

#include "gis/CityCrs.h"
#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gdal_priv.h>
#include <nlohmann/json.hpp>
#include <ogrsf_frmts.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

constexpr const char* ApSettings = "\"ApHouseNumberKind\": {\"value\": 1204, \"isSet\": 1}, "
                                   "\"ApHouseNumberColumn\": {\"value\": 1, \"isSet\": 1}, "
                                   "\"ApStreetKind\": {\"value\": 1210, \"isSet\": 1}, "
                                   "\"ApStreetColumn\": {\"value\": 2, \"isSet\": 1}, "
                                   "\"ApBoroughColumn\": {\"value\": 3, \"isSet\": 1}, "
                                   "\"ApBoroughKind\": {\"value\": 1216, \"isSet\": 1}, "
                                   "\"StreetByName\": {\"value\": 1, \"isSet\": 1}";

std::string InputJob(const std::string& table, const std::string& function, const std::string& settings) {
    return "{\"format\": \"TQI\", \"settings\": {\"InputTableName\": {\"value\": \"" + table +
           "\", \"isSet\": 1}, \"FunctionId\": {\"value\": \"" + function + "\", \"isSet\": 1}" +
           (settings.empty() ? "" : ", " + settings) + "}}";
}

// FIELDS: JSON objects of the "Custom" list (output type 4), or empty for OUTPUTTYPE's own fields.
std::string OutputJob(int outputType, const std::string& fields, bool textFiles, const std::string& out,
                      const std::string& err) {
    return "{\"format\": \"TQO\", \"SelectedFields\": [" + fields +
           "], \"EnableMaxRejects\": 0, \"MaxRejects\": 200, \"OutputTableName\": \"" + out +
           "\", \"ErrorTableName\": \"" + err + "\", \"OutputType\": " + std::to_string(outputType) +
           ", \"RejectWarnings\": 0, \"WriteToTextFiles\": " + (textFiles ? "1" : "0") + "}";
}

constexpr const char* GrcField = R"({"Name": "WA1_GRC", "WorkArea": 1, "Offset": 716, "Length": 2})";
constexpr const char* ApX = R"({"Name": "WA2_XCoordinate", "WorkArea": 2, "Offset": 199, "Length": 7})";
constexpr const char* ApY = R"({"Name": "WA2_YCoordinate", "WorkArea": 2, "Offset": 206, "Length": 7})";
constexpr const char* ApLat = R"({"Name": "WA2_Latitude", "WorkArea": 2, "Offset": 179, "Length": 9})";

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string TrimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

Dataset OpenVector(const std::string& path) {
    GDALAllRegister();
    return Dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

std::vector<std::string> FieldNames(OGRLayer& layer) {
    std::vector<std::string> names;
    OGRFeatureDefn* defn = layer.GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        names.emplace_back(defn->GetFieldDefn(i)->GetNameRef());
    }
    return names;
}

// An attribute as the layer holds it against the text of the job's table: numbers as numbers (blank text is
// null), text without its trailing blanks.
void ExpectSameValue(const OGRFeature& feature, int i, const std::optional<std::string>& text,
                     const std::string& column, bool trim = true) {
    const OGRFieldType type = feature.GetFieldDefnRef(i)->GetType();
    const bool blank = !text || text->find_first_not_of(' ') == std::string::npos;
    if (type == OFTReal || type == OFTInteger64 || type == OFTInteger) {
        if (blank) {
            EXPECT_TRUE(feature.IsFieldNull(i)) << column;
        } else if (type == OFTReal) {
            EXPECT_DOUBLE_EQ(feature.GetFieldAsDouble(i), std::stod(*text)) << column;
        } else {
            EXPECT_EQ(feature.GetFieldAsInteger64(i), std::stoll(*text)) << column;
        }
        return;
    }
    std::string shown = feature.GetFieldAsString(i);
    const std::string expected = trim ? TrimRight(text.value_or("")) : text.value_or("");
    if (type == OFTDate || type == OFTDateTime) {
        std::replace(shown.begin(), shown.end(), '/', '-'); // OGR writes dates as 2024/04/12
    }
    // A file without types (the CSV beside a FlatGeobuf) holds a number as the number, 29 for "29.0".
    char* end = nullptr;
    const double number = std::strtod(expected.c_str(), &end);
    if (type == OFTString && !expected.empty() && *end == '\0' && shown != expected) {
        EXPECT_DOUBLE_EQ(std::strtod(shown.c_str(), nullptr), number) << column;
        return;
    }
    EXPECT_EQ(shown, expected) << column;
}

// The features of a layer by the value of one attribute.
std::map<std::string, std::unique_ptr<OGRFeature>> FeaturesBy(OGRLayer& layer, const std::string& field) {
    std::map<std::string, std::unique_ptr<OGRFeature>> features;
    layer.ResetReading();
    while (OGRFeature* feature = layer.GetNextFeature()) {
        features[feature->GetFieldAsString(field.c_str())].reset(feature);
    }
    return features;
}

class ExportTest : public ::testing::Test {
  protected:
    ExportTest() { connection.Open(job.ConnectionString()); }

    void RunJob(const std::string& tqi, const std::string& tqo) {
        job.Make(tqi, "job.TQI");
        job.Make(tqo, "job.TQO");
        const ProgramResult run = job.Run();
        ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
    }

    ProgramResult Export(const std::string& to, const std::string& extra = "") {
        return RunProgram(std::string(QELTRAQ_BATCH) + " export --connect " + Quote(job.ConnectionString()) +
                          " --tqi " + Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO")) +
                          " --to " + Quote(to) + " " + extra);
    }

    std::vector<std::string> ColumnNames(const std::string& table) {
        std::vector<odbc::ColumnInfo> columns;
        odbc::Diagnostic diag;
        EXPECT_NO_THROW(columns = odbc::ListColumns(connection, table));
        std::vector<std::string> names;
        for (const odbc::ColumnInfo& column : columns) {
            names.push_back(column.Name);
        }
        return names;
    }

    std::vector<Row> Rows(const std::string& sql) { return QueryRows(connection, sql); }
    std::size_t Count(const std::string& table) {
        return std::stoul(*Rows("SELECT COUNT(*) FROM \"" + table + "\"").at(0).at(0));
    }

    // The output table's rows as the layer must hold them: three known rows (first, middle, last).
    void ExpectPoints(OGRLayer& layer, const std::string& table, bool lonLatFromXY = false) {
        const std::vector<std::string> columns = ColumnNames(table);
        EXPECT_EQ(FieldNames(layer), columns);
        const std::vector<Row> rows = Rows("SELECT * FROM \"" + table + "\" ORDER BY RecordId");
        EXPECT_EQ(static_cast<std::size_t>(layer.GetFeatureCount()), rows.size());
        ASSERT_GE(rows.size(), 3u);
        const auto features = FeaturesBy(layer, "RecordId");
        const auto index = [&](const char* name) {
            return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                            columns.begin());
        };
        for (const std::size_t known : {std::size_t{0}, rows.size() / 2, rows.size() - 1}) {
            const Row& row = rows[known];
            SCOPED_TRACE("RecordId " + *row[0]);
            ASSERT_TRUE(features.count(*row[0]));
            const OGRFeature& feature = *features.at(*row[0]);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                ExpectSameValue(feature, static_cast<int>(i), row[i], columns[i]);
            }
            const OGRGeometry* geometry = feature.GetGeometryRef();
            ASSERT_NE(geometry, nullptr);
            const OGRPoint* point = geometry->toPoint();
            const double x = std::stod(*row[index("WA2_XCoordinate")]);
            const double y = std::stod(*row[index("WA2_YCoordinate")]);
            if (lonLatFromXY) {
                // The city's definition (qelgeo/README.md), exactly.
                EXPECT_NEAR(point->getX(), -74.26 + (x - 910000) / 276000, 1e-7);
                EXPECT_NEAR(point->getY(), 40.5 + (y - 120000) / 364000, 1e-7);
            } else if (index("WA2_Latitude") < columns.size()) {
                EXPECT_NEAR(point->getX(), std::stod(*row[index("WA2_Longitude")]), 1e-7);
                EXPECT_NEAR(point->getY(), std::stod(*row[index("WA2_Latitude")]), 1e-7);
                // and the engine's text agrees with its X/Y to the text's precision
                EXPECT_NEAR(point->getX(), -74.26 + (x - 910000) / 276000, 1e-6);
                EXPECT_NEAR(point->getY(), 40.5 + (y - 120000) / 364000, 1e-6);
            } else {
                EXPECT_DOUBLE_EQ(point->getX(), x);
                EXPECT_DOUBLE_EQ(point->getY(), y);
            }
        }
    }

    void ExpectRejects(OGRLayer& layer, const std::string& table) {
        const std::vector<std::string> columns = ColumnNames(table);
        EXPECT_EQ(FieldNames(layer), columns);
        EXPECT_EQ(layer.GetGeomType(), wkbNone);
        const std::vector<Row> rows = Rows("SELECT * FROM \"" + table + "\" ORDER BY BadRecordId");
        ASSERT_GT(rows.size(), 0u);
        EXPECT_EQ(static_cast<std::size_t>(layer.GetFeatureCount()), rows.size());
        const auto features = FeaturesBy(layer, "BadRecordId");
        const Row& row = rows.back();
        const std::size_t badRecord = 2;
        ASSERT_TRUE(features.count(*row[badRecord]));
        for (std::size_t i = 0; i < columns.size(); ++i) {
            ExpectSameValue(*features.at(*row[badRecord]), static_cast<int>(i), row[i], columns[i], false);
        }
    }

    SampleJob job;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

TEST_F(ExportTest, GeoPackageHoldsPointsFromLatitudeAndLongitudeAndTheRejects) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", false, "APOut", "APErr"));
    const std::string gpkg = job.File("ap.gpkg");
    const ProgramResult exported = Export(gpkg);
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_THAT(exported.Out, HasSubstr("Points from WA2_Latitude/WA2_Longitude (EPSG:4326)"));
    EXPECT_THAT(exported.Out, HasSubstr("(layer APOut): " + std::to_string(Count("APOut")) + " points"));
    EXPECT_THAT(exported.Out,
                HasSubstr("(layer rejects): " + std::to_string(Count("APErr")) + " rejected rows"));
    Dataset dataset = OpenVector(gpkg);
    ASSERT_TRUE(dataset);
    ASSERT_EQ(dataset->GetLayerCount(), 2);
    OGRLayer* points = dataset->GetLayerByName("APOut");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(wkbFlatten(points->GetGeomType()), wkbPoint);
    ASSERT_NE(points->GetSpatialRef(), nullptr);
    EXPECT_STREQ(points->GetSpatialRef()->GetAuthorityCode(nullptr), "4326");
    ExpectPoints(*points, "APOut");
    OGRLayer* rejects = dataset->GetLayerByName("rejects");
    ASSERT_NE(rejects, nullptr);
    ExpectRejects(*rejects, "APErr");
}

TEST_F(ExportTest, GeoJsonWritesTwoFiles) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", false, "APOut", "APErr"));
    const std::string file = job.File("ap.geojson");
    const ProgramResult exported = Export(file);
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    Dataset points = OpenVector(file);
    ASSERT_TRUE(points);
    ExpectPoints(*points->GetLayer(0), "APOut");
    Dataset rejects = OpenVector(job.File("ap_rejects.geojson"));
    ASSERT_TRUE(rejects);
    // GeoJSON has no layers without geometry: read back, the rejects' geometry type is unknown, every
    // feature's geometry null.
    OGRLayer& layer = *rejects->GetLayer(0);
    EXPECT_EQ(FieldNames(layer), ColumnNames("APErr"));
    EXPECT_EQ(static_cast<std::size_t>(layer.GetFeatureCount()), Count("APErr"));
    for (const auto& [id, feature] : FeaturesBy(layer, "BadRecordId")) {
        EXPECT_EQ(feature->GetGeometryRef(), nullptr) << id;
    }
}

TEST_F(ExportTest, FlatGeobufWritesPointsAndTheRejectsBesideAsCsv) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", false, "APOut", "APErr"));
    const std::string file = job.File("ap.fgb");
    const ProgramResult exported = Export(file);
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    Dataset points = OpenVector(file);
    ASSERT_TRUE(points);
    ExpectPoints(*points->GetLayer(0), "APOut");
    EXPECT_FALSE(std::filesystem::exists(job.File("ap_unlocated.csv")));
    Dataset rejects = OpenVector(job.File("ap_rejects.csv"));
    ASSERT_TRUE(rejects);
    ExpectRejects(*rejects->GetLayer(0), "APErr");
}

TEST_F(ExportTest, OnlyXYSelectedGivesTheCityCrsAndGeoJsonInDegrees) {
    RunJob(InputJob("Addresses", "FAP", ApSettings),
           OutputJob(4, std::string(GrcField) + ", " + ApX + ", " + ApY, false, "XYOut", "XYErr"));
    const std::string gpkg = job.File("xy.gpkg");
    const ProgramResult exported = Export(gpkg);
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_THAT(exported.Out, HasSubstr("WA2_XCoordinate/WA2_YCoordinate (the reference city's X/Y)"));
    Dataset dataset = OpenVector(gpkg);
    ASSERT_TRUE(dataset);
    OGRLayer* points = dataset->GetLayerByName("XYOut");
    ASSERT_NE(points, nullptr);
    const std::unique_ptr<OGRSpatialReference> city = gis::CityXYReference();
    ASSERT_NE(points->GetSpatialRef(), nullptr);
    EXPECT_TRUE(points->GetSpatialRef()->IsSame(city.get()));
    ExpectPoints(*points, "XYOut");

    const std::string geojson = job.File("xy.geojson");
    ASSERT_EQ(Export(geojson).Status, 0);
    Dataset degrees = OpenVector(geojson);
    ASSERT_TRUE(degrees);
    ExpectPoints(*degrees->GetLayer(0), "XYOut", true);
}

TEST_F(ExportTest, RowsWithoutCoordinatesKeepTheirAttributesWithoutAPoint) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", false, "APOut", "APErr"));
    const std::size_t accepted = Count("APOut");
    // Three rows lose their coordinates: blank, 0,0, and no number.
    const std::vector<Row> ids = Rows("SELECT RecordId FROM APOut ORDER BY RecordId LIMIT 3");
    ASSERT_EQ(ids.size(), 3u);
    connection.Execute("UPDATE APOut SET WA2_Latitude = '         ', WA2_Longitude = '           ' "
                       "WHERE RecordId = " +
                       *ids[0][0]);
    connection.Execute("UPDATE APOut SET WA2_Latitude = ' 0.000000', WA2_Longitude = '  0.0000000' "
                       "WHERE RecordId = " +
                       *ids[1][0]);
    connection.Execute("UPDATE APOut SET WA2_Latitude = '40.5x', WA2_Longitude = '-74.2' "
                       "WHERE RecordId = " +
                       *ids[2][0]);

    const std::string gpkg = job.File("ap.gpkg");
    const ProgramResult exported = Export(gpkg);
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_THAT(exported.Out, HasSubstr(std::to_string(accepted - 3) + " points, 3 without coordinates"));
    Dataset dataset = OpenVector(gpkg);
    ASSERT_TRUE(dataset);
    OGRLayer& points = *dataset->GetLayerByName("APOut");
    EXPECT_EQ(static_cast<std::size_t>(points.GetFeatureCount()), accepted);
    const auto features = FeaturesBy(points, "RecordId");
    for (const Row& id : ids) {
        const OGRFeature& feature = *features.at(*id[0]);
        const OGRGeometry* geometry = feature.GetGeometryRef();
        EXPECT_TRUE(geometry == nullptr || geometry->IsEmpty()) << *id[0];
        EXPECT_STRNE(feature.GetFieldAsString("WA2_BBL"), "") << *id[0];
    }
    std::size_t located = 0;
    for (const auto& [id, feature] : features) {
        located += feature->GetGeometryRef() != nullptr && !feature->GetGeometryRef()->IsEmpty() ? 1 : 0;
    }
    EXPECT_EQ(located, accepted - 3);

    // FlatGeobuf drops features without geometry: those rows go beside it.
    const std::string fgb = job.File("ap.fgb");
    const ProgramResult flat = Export(fgb);
    ASSERT_EQ(flat.Status, 0) << flat.Err;
    EXPECT_THAT(flat.Out, HasSubstr("ap_unlocated.csv: 3 rows without coordinates"));
    Dataset flatPoints = OpenVector(fgb);
    ASSERT_TRUE(flatPoints);
    EXPECT_EQ(static_cast<std::size_t>(flatPoints->GetLayer(0)->GetFeatureCount()), accepted - 3);
    Dataset unlocated = OpenVector(job.File("ap_unlocated.csv"));
    ASSERT_TRUE(unlocated);
    EXPECT_EQ(unlocated->GetLayer(0)->GetFeatureCount(), 3);
    EXPECT_EQ(FieldNames(*unlocated->GetLayer(0)), ColumnNames("APOut"));
}

TEST_F(ExportTest, NoCoordinateFieldsSaysWhichToAddAndWritesNothing) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(4, GrcField, false, "NoOut", "NoErr"));
    const std::string gpkg = job.File("none.gpkg");
    const ProgramResult exported = Export(gpkg);
    EXPECT_EQ(exported.Status, 2);
    EXPECT_THAT(exported.Err,
                HasSubstr("the selected output fields hold no coordinates; add WA2_Latitude and "
                          "WA2_Longitude (or WA2_XCoordinate and WA2_YCoordinate)"));
    EXPECT_FALSE(std::filesystem::exists(gpkg));

    // Half a pair names only the other half.
    job.Make(OutputJob(4, std::string(GrcField) + ", " + ApLat, false, "NoOut", "NoErr"), "job.TQO");
    EXPECT_THAT(Export(gpkg).Err, HasSubstr("add WA2_Longitude (or WA2_XCoordinate and WA2_YCoordinate)"));

    job.Make(OutputJob(0, "", false, "NoOut", "NoErr"), "job.TQO"); // Work Area 1 only
    EXPECT_EQ(Export(gpkg).Status, 2);
}

TEST_F(ExportTest, AFunctionWithoutCoordinatesCannotBeMapped) {
    RunJob(InputJob("StreetCodes5", "FD",
                    "\"DStreet1Column\": {\"value\": 1, \"isSet\": 1}, "
                    "\"DStreet1CodeHasBorough\": {\"value\": 0, \"isSet\": 1}, "
                    "\"DStreet1BoroughColumn\": {\"value\": 3, \"isSet\": 1}"),
           OutputJob(0, "", false, "DOut", "DErr"));
    const ProgramResult exported = Export(job.File("d.gpkg"));
    EXPECT_EQ(exported.Status, 2);
    EXPECT_THAT(exported.Err, HasSubstr("function FD answers with no coordinates"));
}

TEST_F(ExportTest, ExistingFilesAreReplacedOnlyWhenAsked) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", false, "APOut", "APErr"));
    const std::string file = job.File("ap.geojson");
    ASSERT_EQ(Export(file).Status, 0);
    std::filesystem::remove(file);
    const ProgramResult again = Export(file);
    EXPECT_EQ(again.Status, 2);
    EXPECT_THAT(again.Err, HasSubstr("ap_rejects.geojson already exists; use --replace"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Export(file, "--replace").Status, 0);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ExportTest, AnUnknownExtensionOrAJobNotRunIsRefused) {
    job.Make(InputJob("Addresses", "FAP", ApSettings), "job.TQI");
    job.Make(OutputJob(1, "", false, "APOut", "APErr"), "job.TQO");
    EXPECT_THAT(Export(job.File("ap.shp")).Err, HasSubstr("give a file ending in .gpkg, .geojson or .fgb"));
    const ProgramResult notRun = Export(job.File("ap.gpkg"));
    EXPECT_EQ(notRun.Status, 2);
    EXPECT_THAT(notRun.Err, HasSubstr("has the job been run?"));
}

TEST_F(ExportTest, TextModeJobsAreReadFromTheirFiles) {
    const std::string out = job.File("out.txt");
    const std::string err = job.File("err.txt");
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", true, out, err));
    const std::string gpkg = job.File("text.gpkg");
    const ProgramResult exported = Export(gpkg);
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    std::ifstream outLines(out);
    std::ifstream errLines(err);
    const std::size_t accepted = CountLines(std::string(std::istreambuf_iterator<char>(outLines), {}));
    const std::size_t rejected = CountLines(std::string(std::istreambuf_iterator<char>(errLines), {}));
    Dataset dataset = OpenVector(gpkg);
    ASSERT_TRUE(dataset);
    OGRLayer* points = dataset->GetLayerByName("out");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(points->GetFeatureCount()), accepted);
    OGRLayer* rejects = dataset->GetLayerByName("rejects");
    ASSERT_NE(rejects, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(rejects->GetFeatureCount()), rejected);
    std::vector<std::string> expected = {"GRC", "ReasonCode", "BadRecordId"};
    for (const std::string& column : ColumnNames("Addresses")) {
        expected.push_back(column);
    }
    EXPECT_EQ(FieldNames(*rejects), expected);
}

// The README's road: a CSV file of addresses, imported and geocoded, then a GeoPackage.
TEST_F(ExportTest, FromACsvFileToAGeoPackageInThreeCommands) {
    // Rows of the sample that pass and one that fails, written as a spreadsheet would (';', quotes, BOM).
    const std::vector<Row> rows =
        Rows("SELECT Id, HouseNumber, StreetName, Borough FROM Addresses WHERE GrcAP IN ('00', '01') "
             "UNION ALL SELECT * FROM (SELECT Id, HouseNumber, StreetName, Borough FROM Addresses "
             "WHERE GrcAP = '42' LIMIT 1)");
    ASSERT_GT(rows.size(), 3u);
    const std::string csv = job.File("addresses.csv");
    {
        std::ofstream file(csv, std::ios::binary);
        file << "\xEF\xBB\xBF\"Id\";\"House Number\";\"Street; Name\";Borough\r\n";
        for (const Row& row : rows) {
            file << row[0].value_or("") << ";\"" << row[1].value_or("") << "\";\"" << row[2].value_or("")
                 << "\";" << row[3].value_or("") << "\r\n";
        }
    }
    job.Make(InputJob("addresses", "FAP", ApSettings), "job.TQI");
    const std::string db = job.File("addresses.sqlite");
    job.Make(OutputJob(1, "", false, "Geocoded", "Rejected"), "job.TQO");
    const std::string batch = QELTRAQ_BATCH;
    const std::string conn = "Driver=SQLite3;Database=" + db;

    const ProgramResult imported =
        RunProgram(batch + " import " + Quote(csv) + " --connect " + Quote(conn) + " --table addresses");
    ASSERT_EQ(imported.Status, 0) << imported.Err;
    EXPECT_THAT(imported.Out, HasSubstr("Imported " + std::to_string(rows.size()) + " rows"));
    const ProgramResult run = RunProgram(batch + " run --connect " + Quote(conn) + " --tqi " +
                                         Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO")));
    ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
    const ProgramResult exported =
        RunProgram(batch + " export --connect " + Quote(conn) + " --tqi " + Quote(job.File("job.TQI")) +
                   " --tqo " + Quote(job.File("job.TQO")) + " --to " + Quote(job.File("addresses.gpkg")));
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    Dataset dataset = OpenVector(job.File("addresses.gpkg"));
    ASSERT_TRUE(dataset);
    EXPECT_EQ(static_cast<std::size_t>(dataset->GetLayerByName("Geocoded")->GetFeatureCount()),
              rows.size() - 1);
    EXPECT_EQ(dataset->GetLayerByName("rejects")->GetFeatureCount(), 1);
    const std::vector<std::string> rejectColumns = FieldNames(*dataset->GetLayerByName("rejects"));
    EXPECT_THAT(rejectColumns, ::testing::ElementsAre("GRC", "ReasonCode", "BadRecordId", "Id",
                                                      "House Number", "Street; Name", "Borough"));
}

TEST_F(ExportTest, RunWithInputCsvUsesAPrivateDatabaseAndTextFiles) {
    const std::vector<Row> rows = Rows("SELECT Id, HouseNumber, StreetName, Borough FROM Addresses LIMIT 20");
    const std::string folder = job.File("csvrun");
    std::filesystem::create_directory(folder);
    const std::string csv = folder + "/addresses.csv";
    {
        std::ofstream file(csv, std::ios::binary);
        file << "Id,HouseNumber,StreetName,Borough\n";
        for (const Row& row : rows) {
            file << row[0].value_or("") << ",\"" << row[1].value_or("") << "\",\"" << row[2].value_or("")
                 << "\"," << row[3].value_or("") << "\n";
        }
    }
    job.Make(InputJob("addresses", "FAP", ApSettings), "job.TQI");
    job.Make(OutputJob(1, "", false, "Geocoded", "Rejected"), "job.TQO");
    const std::string tmp = folder + "/tmp";
    std::filesystem::create_directory(tmp);
    const ProgramResult run = RunProgram("cd " + Quote(folder) + " && TMPDIR=" + Quote(tmp) + " " +
                                         QELTRAQ_BATCH + " run --input-csv addresses.csv --tqi " +
                                         Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO")));
    ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("Imported 20 rows"));
    EXPECT_THAT(run.Out, HasSubstr("Job complete!"));
    std::ifstream out(folder + "/Geocoded.csv");
    std::ifstream err(folder + "/Rejected.csv");
    ASSERT_TRUE(out && err);
    EXPECT_EQ(CountLines(std::string(std::istreambuf_iterator<char>(out), {})) +
                  CountLines(std::string(std::istreambuf_iterator<char>(err), {})),
              20u);
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the private database is removed";

    // export --input-csv finds the text files and the rejects' input columns the same way.
    const ProgramResult exported =
        RunProgram("cd " + Quote(folder) + " && TMPDIR=" + Quote(tmp) + " " + QELTRAQ_BATCH +
                   " export --input-csv addresses.csv --tqi " + Quote(job.File("job.TQI")) + " --tqo " +
                   Quote(job.File("job.TQO")) + " --to map.gpkg");
    ASSERT_EQ(exported.Status, 0) << exported.Out << exported.Err;
    Dataset dataset = OpenVector(folder + "/map.gpkg");
    ASSERT_TRUE(dataset);
    EXPECT_EQ(dataset->GetLayerByName("Geocoded")->GetFeatureCount() +
                  dataset->GetLayerByName("rejects")->GetFeatureCount(),
              20);
    EXPECT_THAT(FieldNames(*dataset->GetLayerByName("rejects")),
                ::testing::ElementsAre("GRC", "ReasonCode", "BadRecordId", "Id", "HouseNumber", "StreetName",
                                       "Borough"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));

    // The file's base name must be the job's input table.
    std::filesystem::copy_file(csv, folder + "/other.csv");
    const ProgramResult wrong =
        RunProgram("cd " + Quote(folder) + " && " + QELTRAQ_BATCH + " run --input-csv other.csv --tqi " +
                   Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO")));
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_THAT(wrong.Err, HasSubstr("the file's base name must be the job's input table name"));
}

// RFC 7946 files as a JSON reader takes them: valid UTF-8 (the reader refuses anything else), numbers as
// JSON numbers, codes as the text they are.
TEST_F(ExportTest, GeoJsonHoldsNumbersAsNumbersAndUtf8Text) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", false, "APOut", "APErr"));
    // An accented street name in the input of a rejected row, written as UTF-8.
    const std::string id = *Rows("SELECT BadRecordId FROM APErr ORDER BY BadRecordId LIMIT 1").at(0).at(0);
    connection.Execute("UPDATE APErr SET StreetName = 'AVENIDA NU\xC3\x91"
                       "EZ' WHERE BadRecordId = " +
                       id);
    const std::string file = job.File("typed.geojson");
    const ProgramResult exported = Export(file);
    ASSERT_EQ(exported.Status, 0) << exported.Err;

    std::ifstream in(file, std::ios::binary);
    const nlohmann::json points = nlohmann::json::parse(in);
    ASSERT_FALSE(points["features"].empty());
    for (const nlohmann::json& feature : points["features"]) {
        const nlohmann::json& properties = feature["properties"];
        EXPECT_TRUE(properties["RecordId"].is_number_integer()) << properties.dump();
        EXPECT_TRUE(properties["WA2_Latitude"].is_number_float()) << properties.dump();
        EXPECT_TRUE(properties["WA2_Longitude"].is_number_float()) << properties.dump();
        EXPECT_TRUE(properties["WA2_XCoordinate"].is_number()) << properties.dump();
        EXPECT_TRUE(properties["WA2_AddrRange1LGC"].is_string()) << properties.dump(); // "01" is a code
        EXPECT_TRUE(properties["WA2_BBL"].is_string()) << properties.dump(); // digits, but no quantity
        EXPECT_NEAR(feature["geometry"]["coordinates"][1].get<double>(),
                    properties["WA2_Latitude"].get<double>(), 1e-9);
    }
    std::ifstream rejectsIn(job.File("typed_rejects.geojson"), std::ios::binary);
    const nlohmann::json rejects = nlohmann::json::parse(rejectsIn);
    bool accented = false;
    for (const nlohmann::json& feature : rejects["features"]) {
        EXPECT_TRUE(feature["properties"]["BadRecordId"].is_number_integer());
        accented = accented || feature["properties"]["StreetName"] == "AVENIDA NU\xC3\x91"
                                                                      "EZ";
    }
    EXPECT_TRUE(accented);

    // Text that is not UTF-8 (a Windows-1252 byte) cannot go into a GIS layer: refused with where it is.
    connection.Execute("UPDATE APErr SET StreetName = CAST(X'4E55D1455A' AS TEXT) WHERE BadRecordId = " + id);
    const ProgramResult refused = Export(job.File("latin.geojson"));
    EXPECT_EQ(refused.Status, 2);
    EXPECT_THAT(refused.Err, HasSubstr("(StreetName) holds text that is not UTF-8"));
    EXPECT_FALSE(std::filesystem::exists(job.File("latin.geojson")));
}

// A coordinate is a decimal number on the globe or the city's plane; anything else leaves its row without
// a point instead of stopping the export (1e30 once aborted it, and 0x10 was read as 16).
TEST_F(ExportTest, ACoordinateIsADecimalNumberInRangeOrTheRowHasNoPoint) {
    RunJob(InputJob("Addresses", "FAP", ApSettings),
           OutputJob(4, std::string(GrcField) + ", " + ApX + ", " + ApY, false, "XYOut", "XYErr"));
    const std::size_t accepted = Count("XYOut");
    const std::vector<Row> ids = Rows("SELECT RecordId FROM XYOut ORDER BY RecordId LIMIT 4");
    ASSERT_EQ(ids.size(), 4u);
    const char* values[][2] = {
        {"1e30", "200000"}, {"0x10", "200000"}, {"inf", "200000"}, {"999999999999", "200000"}};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        connection.Execute(std::string("UPDATE XYOut SET WA2_XCoordinate = '") + values[i][0] +
                           "', WA2_YCoordinate = '" + values[i][1] + "' WHERE RecordId = " + *ids[i][0]);
    }
    for (const std::string name : {"xy.geojson", "xy.gpkg"}) {
        SCOPED_TRACE(name);
        const ProgramResult exported = Export(job.File(name));
        ASSERT_EQ(exported.Status, 0) << exported.Err;
        EXPECT_THAT(exported.Out, HasSubstr(std::to_string(accepted - 4) + " points, 4 without coordinates"));
        Dataset dataset = OpenVector(job.File(name));
        ASSERT_TRUE(dataset);
        const auto features = FeaturesBy(*dataset->GetLayer(0), "RecordId");
        for (const Row& id : ids) {
            const OGRGeometry* geometry = features.at(*id[0])->GetGeometryRef();
            EXPECT_TRUE(geometry == nullptr || geometry->IsEmpty()) << *id[0];
        }
    }
}

// The job's own database file is never a destination: replacing it would take the job's tables with it.
TEST_F(ExportTest, TheJobsOwnDatabaseFileIsRefusedAsDestination) {
    const std::string own = job.File("own.gpkg");
    std::filesystem::copy_file(job.File("sample.sqlite"), own);
    const std::string conn = "Driver=SQLite3;Database=" + own;
    job.Make(InputJob("Addresses", "FAP", ApSettings), "job.TQI");
    job.Make(OutputJob(1, "", false, "APOut", "APErr"), "job.TQO");
    const std::string batch = std::string(QELTRAQ_BATCH) + " ";
    const std::string files = " --tqi " + Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO"));
    ASSERT_EQ(RunProgram(batch + "run --connect " + Quote(conn) + files).Status, 0);
    const auto size = std::filesystem::file_size(own);
    // Also when named another way (through a link, relative to the working folder).
    std::filesystem::create_symlink(own, job.File("link.gpkg"));
    for (const std::string& to : {own, job.File("link.gpkg")}) {
        const ProgramResult refused = RunProgram(batch + "export --connect " + Quote(conn) + files +
                                                 " --to " + Quote(to) + " --replace");
        EXPECT_EQ(refused.Status, 2);
        EXPECT_THAT(refused.Err, HasSubstr("is the job's own database file; export to another file"));
    }
    EXPECT_EQ(std::filesystem::file_size(own), size);
    odbc::Connection ownConnection(environment);
    ownConnection.Open(conn);
    EXPECT_GT(std::stoul(*QueryRows(ownConnection, "SELECT COUNT(*) FROM APOut").at(0).at(0)), 0u);
}

// --replace writes beside the old files and renames over them only when everything is written: a failed
// export (here a point layer named like the rejects layer, which the GeoPackage then refuses) keeps them.
TEST_F(ExportTest, AFailedReplaceKeepsTheOldFiles) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", false, "APOut", "APErr"));
    const std::string gpkg = job.File("keep.gpkg");
    ASSERT_EQ(Export(gpkg).Status, 0);
    const auto before = std::filesystem::file_size(gpkg);
    const ProgramResult failed = Export(gpkg, "--replace --layer rejects");
    EXPECT_EQ(failed.Status, 2) << failed.Out;
    ASSERT_TRUE(std::filesystem::exists(gpkg));
    EXPECT_EQ(std::filesystem::file_size(gpkg), before);
    Dataset dataset = OpenVector(gpkg);
    ASSERT_TRUE(dataset);
    EXPECT_NE(dataset->GetLayerByName("APOut"), nullptr);
    // Nothing partial is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(job.File(""))) {
        EXPECT_EQ(entry.path().string().find("partial"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(Export(gpkg, "--replace").Status, 0);
}

// A file system with no room left: every write and the close are checked, the export fails and says why,
// and the old files stay as they were. A small tmpfs where the test may mount one, else a file size limit.
TEST_F(ExportTest, AFullDiskFailsTheExportAndKeepsTheOldFiles) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", false, "APOut", "APErr"));
    const std::string folder = job.File("small");
    std::filesystem::create_directory(folder);
    const bool mounted =
        RunProgram("mount -t tmpfs -o size=64k tmpfs " + Quote(folder) + " 2>/dev/null").Status == 0;
    struct Unmount {
        std::string Folder;
        bool Mounted;
        ~Unmount() {
            if (Mounted) {
                RunProgram("umount " + Quote(Folder));
            }
        }
    } unmount{folder, mounted};
    // 20 kB of old results, the size a full file system still holds.
    const std::string old = folder + "/map.geojson";
    std::ofstream(old) << std::string(20000, ' ') << "{}";
    std::ofstream(folder + "/map_rejects.geojson") << "{}";
    // Without a mount: a file size limit of 40 kB, its signal ignored so that writes fail with EFBIG.
    const std::string limit = mounted ? "" : "ulimit -f 40; trap '' XFSZ; ";
    for (const std::string& to : {old, folder + "/map.fgb", folder + "/map.gpkg"}) {
        SCOPED_TRACE(to);
        const ProgramResult full =
            RunProgram(limit + std::string(QELTRAQ_BATCH) + " export --connect " +
                       Quote(job.ConnectionString()) + " --tqi " + Quote(job.File("job.TQI")) + " --tqo " +
                       Quote(job.File("job.TQO")) + " --to " + Quote(to) + " --replace");
        EXPECT_NE(full.Status, 0) << full.Out;
        EXPECT_THAT(full.Err,
                    ::testing::AnyOf(HasSubstr("No space left on device"), HasSubstr("File too large"),
                                     HasSubstr("disk"), HasSubstr("full")));
        EXPECT_EQ(full.Out.find("rejected rows"), std::string::npos) << full.Out;
    }
    EXPECT_EQ(std::filesystem::file_size(old), 20002u);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().string().find("partial"), std::string::npos) << entry.path();
        EXPECT_NE(entry.path().extension(), ".fgb") << entry.path();
        EXPECT_NE(entry.path().extension(), ".gpkg") << entry.path();
    }
}

// A PostgreSQL destination that cannot be reached is named without its password, in every form a
// password takes there.
TEST_F(ExportTest, APasswordInTheDestinationIsNeverShown) {
    RunJob(InputJob("Addresses", "FAP", ApSettings), OutputJob(1, "", false, "APOut", "APErr"));
    for (const std::string to : {"PG:host=127.0.0.1 port=1 dbname=x user=u password=Sekrit1",
                                 "PG:host=127.0.0.1 port=1 dbname=x password='Sek rit1'",
                                 "PG:postgresql://u:Sekrit1@127.0.0.1:1/x"}) {
        const ProgramResult refused = Export(to);
        EXPECT_EQ(refused.Status, 2);
        EXPECT_THAT(refused.Err, HasSubstr("cannot open the PostgreSQL database PG:"));
        EXPECT_THAT(refused.Err, ::testing::Not(HasSubstr("krit")));
    }
}

// The README's job for a table of one's own: JSON with column and field names through make, check, run and
// export, the connection only in QELTRAQ_CONNECT.
TEST_F(ExportTest, TheReadmesJsonJobGoesThroughMakeCheckRunAndExport) {
    // (The sample has its own Addresses, which SQLite takes for the same name.)
    connection.Execute("CREATE TABLE places (street TEXT, num TEXT, boro TEXT)");
    connection.Execute("INSERT INTO places SELECT StreetName, HouseNumber, Borough FROM Addresses");
    std::ofstream(job.File("job.json")) << R"({"format": "TQI", "settings": {
      "InputTableName": {"value": "places", "isSet": 1}, "FunctionId": {"value": "F1E", "isSet": 1},
      "F1HouseNumberKind": {"value": "address_number", "isSet": 1}, "F1HouseNumberColumn": {"column": "num"},
      "F1StreetKind": {"value": "street_name", "isSet": 1}, "F1StreetColumn": {"column": "street"},
      "F1BoroughKind": {"value": "borough_code", "isSet": 1}, "F1BoroughColumn": {"column": "boro"}}})";
    std::ofstream(job.File("output.json"))
        << R"({"format": "TQO", "OutputType": 4, "OutputTableName": "Geocoded", "ErrorTableName": "Rejected",
     "SelectedFields": ["places_num", "places_street", "WA1_GRC", "WA2_XCoordinate", "WA2_YCoordinate"]})";
    const std::string environment = "env QELTRAQ_CONNECT=" + Quote(job.ConnectionString()) + " ";
    const std::string batch = environment + QELTRAQ_BATCH + " ";
    const std::string json =
        " --tqi " + Quote(job.File("job.json")) + " --tqo " + Quote(job.File("output.json"));

    // make writes the positions it resolved: the .TQI and .TQO run as the JSON does.
    const ProgramResult madeInput =
        RunProgram(batch + "make " + Quote(job.File("job.json")) + " " + Quote(job.File("job.TQI")));
    ASSERT_EQ(madeInput.Status, 0) << madeInput.Err;
    const ProgramResult madeOutput =
        RunProgram(batch + "make " + Quote(job.File("output.json")) + " " + Quote(job.File("job.TQO")) +
                   " --tqi " + Quote(job.File("job.TQI")));
    ASSERT_EQ(madeOutput.Status, 0) << madeOutput.Err;
    const ProgramResult shown = RunProgram(batch + "show " + Quote(job.File("job.TQI")));
    EXPECT_THAT(shown.Out, HasSubstr(R"("F1StreetColumn": {"value": 0, "isSet": 1})"));
    EXPECT_THAT(shown.Out, HasSubstr(R"("F1HouseNumberColumn": {"value": 1, "isSet": 1})"));

    const ProgramResult checked = RunProgram(batch + "check" + json);
    EXPECT_EQ(checked.Status, 0) << checked.Err;
    const ProgramResult ran = RunProgram(batch + "run" + json);
    ASSERT_EQ(ran.Status, 0) << ran.Out << ran.Err;
    const ProgramResult exported =
        RunProgram(batch + "export" + json + " --to " + Quote(job.File("readme.gpkg")));
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    const ProgramResult fromMade =
        RunProgram(batch + "export --tqi " + Quote(job.File("job.TQI")) + " --tqo " +
                   Quote(job.File("job.TQO")) + " --to " + Quote(job.File("made.gpkg")));
    ASSERT_EQ(fromMade.Status, 0) << fromMade.Err;
    Dataset dataset = OpenVector(job.File("readme.gpkg"));
    ASSERT_TRUE(dataset);
    EXPECT_EQ(static_cast<std::size_t>(dataset->GetLayerByName("Geocoded")->GetFeatureCount()),
              Count("Geocoded"));

    // Without a connection make names the options that give it the table.
    const ProgramResult unresolved =
        RunProgram("env -u QELTRAQ_CONNECT " + std::string(QELTRAQ_BATCH) + " make " +
                   Quote(job.File("job.json")) + " " + Quote(job.File("other.TQI")));
    EXPECT_EQ(unresolved.Status, 2);
    EXPECT_THAT(unresolved.Err, HasSubstr("give make the job's database with --connect, --connect-file or "
                                          "QELTRAQ_CONNECT"));
    EXPECT_FALSE(std::filesystem::exists(job.File("other.TQI")));
}

} // namespace
} // namespace qeltraq::test
