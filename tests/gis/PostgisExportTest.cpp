// qeltraq-batch export into PostGIS tables of the private test server (the postgis extension is created
// there by scripts/pg-test-server when the package is installed), read back through GDAL.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

// "PG:host=... port=... dbname=... user=..." from the ODBC connection string of the test server.
std::string GdalConnection(const std::string& odbcConnection) {
    std::map<std::string, std::string> values;
    std::istringstream parts(odbcConnection);
    std::string part;
    while (std::getline(parts, part, ';')) {
        const std::size_t equals = part.find('=');
        if (equals != std::string::npos) {
            values[part.substr(0, equals)] = part.substr(equals + 1);
        }
    }
    return "PG:host=" + values["Server"] + " port=" + values["Port"] + " dbname=" + values["Database"] +
           " user=" + values["Uid"];
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

TEST(PostgisExport, PointsAndRejectsBecomeTablesReadBackThroughGdal) {
    const std::optional<std::string> pg = PostgresConnectionString();
    ASSERT_TRUE(pg) << "no PostgreSQL test server";
    SampleJob job;
    job.Make(R"({"format": "TQI", "settings": {"InputTableName": {"value": "Addresses", "isSet": 1},
        "FunctionId": {"value": "FAP", "isSet": 1}, "ApHouseNumberKind": {"value": 1204, "isSet": 1},
        "ApHouseNumberColumn": {"value": 1, "isSet": 1}, "ApStreetKind": {"value": 1210, "isSet": 1},
        "ApStreetColumn": {"value": 2, "isSet": 1}, "ApBoroughColumn": {"value": 3, "isSet": 1},
        "ApBoroughKind": {"value": 1216, "isSet": 1}, "StreetByName": {"value": 1, "isSet": 1}}})",
             "job.TQI");
    job.Make(R"({"format": "TQO", "SelectedFields": [], "EnableMaxRejects": 0, "MaxRejects": 200,
        "OutputTableName": "APOut", "ErrorTableName": "APErr", "OutputType": 1, "RejectWarnings": 0,
        "WriteToTextFiles": 0})",
             "job.TQO");
    const ProgramResult run = job.Run();
    ASSERT_EQ(run.Status, 0) << run.Out << run.Err;

    odbc::Environment environment;
    odbc::Connection sample(environment);
    odbc::Diagnostic diag;
    ASSERT_NO_THROW(sample.Open(job.ConnectionString()));
    const std::vector<Row> rows = QueryRows(sample, "SELECT RecordId, WA2_Latitude, WA2_Longitude, WA2_BBL "
                                                    "FROM APOut ORDER BY RecordId");
    const std::string rejected = *QueryRows(sample, "SELECT COUNT(*) FROM APErr").at(0).at(0);
    ASSERT_GE(rows.size(), 3u);

    const std::string layer = UniqueName("GisPoints");
    const std::string to = GdalConnection(*pg);
    const auto exportTo = [&](const std::string& extra) {
        return RunProgram(std::string(QELTRAQ_BATCH) + " export --connect " + Quote(job.ConnectionString()) +
                          " --tqi " + Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO")) +
                          " --to " + Quote(to) + " --layer " + Quote(layer) + " " + extra);
    };
    const ProgramResult exported = exportTo("");
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_THAT(exported.Out, HasSubstr("table " + layer + ": " + std::to_string(rows.size()) + " points"));
    EXPECT_THAT(exported.Out, HasSubstr("table " + layer + "_rejects: " + rejected + " rejected rows"));
    const ProgramResult again = exportTo("");
    EXPECT_EQ(again.Status, 2);
    EXPECT_THAT(again.Err, HasSubstr("already exists; use --replace"));
    ASSERT_EQ(exportTo("--replace").Status, 0);

    GDALAllRegister();
    std::unique_ptr<GDALDataset, void (*)(GDALDataset*)> dataset(
        GDALDataset::Open(to.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY),
        [](GDALDataset* d) { GDALClose(d); });
    ASSERT_TRUE(dataset);
    OGRLayer* points = dataset->GetLayerByName(layer.c_str());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(points->GetFeatureCount()), rows.size());
    ASSERT_NE(points->GetSpatialRef(), nullptr);
    EXPECT_STREQ(points->GetSpatialRef()->GetAuthorityCode(nullptr), "4326");
    OGRFeatureDefn* defn = points->GetLayerDefn();
    EXPECT_STREQ(defn->GetFieldDefn(0)->GetNameRef(), "RecordId");
    EXPECT_GE(defn->GetFieldIndex("WA2_Latitude"), 0);
    std::map<std::string, std::unique_ptr<OGRFeature>> features;
    while (OGRFeature* feature = points->GetNextFeature()) {
        features[feature->GetFieldAsString("RecordId")].reset(feature);
    }
    for (const std::size_t known : {std::size_t{0}, rows.size() / 2, rows.size() - 1}) {
        const Row& row = rows[known];
        ASSERT_TRUE(features.count(*row[0])) << *row[0];
        const OGRFeature& feature = *features.at(*row[0]);
        const OGRPoint* point = feature.GetGeometryRef()->toPoint();
        EXPECT_NEAR(point->getY(), std::stod(*row[1]), 1e-7);
        EXPECT_NEAR(point->getX(), std::stod(*row[2]), 1e-7);
        EXPECT_STREQ(feature.GetFieldAsString("WA2_BBL"), row[3]->c_str());
    }
    OGRLayer* rejects = dataset->GetLayerByName((layer + "_rejects").c_str());
    ASSERT_NE(rejects, nullptr);
    EXPECT_EQ(std::to_string(rejects->GetFeatureCount()), rejected);
    EXPECT_GE(rejects->GetLayerDefn()->GetFieldIndex("BadRecordId"), 0);
    dataset.reset();

    odbc::Connection server(environment);
    ASSERT_NO_THROW(server.Open(*pg));
    server.Execute("DROP TABLE \"" + layer + "\"");
    server.Execute("DROP TABLE \"" + layer + "_rejects\"");
}

} // namespace
} // namespace qeltraq::test
