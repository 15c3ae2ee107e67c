// qeltraq-batch export into PostGIS tables of the private test server (the postgis extension is created
// there by scripts/pg-test-server when the package is installed), read back through GDAL.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

// "PG:host=... port=... dbname=... user=..." from the ODBC connection string of the test server.
std::string GdalConnection(const std::string& odbcConnection) {
    // Splits the ODBC text on ';' into key=value pairs; a part without '=' is skipped and a
    // repeated key keeps its last value. Keys are matched case-sensitively, so a missing "Server",
    // "Port", "Database" or "Uid" turns into an empty value. For example
    // "Driver=X;Server=localhost;Port=5432;Database=t;Uid=u" gives "PG:host=localhost port=5432
    // dbname=t user=u".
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

// Wraps text in single quotes for the shell; each quote inside becomes '\'' (close, escaped quote,
// reopen), so O'Brien turns into 'O'\''Brien' and the shell passes it on as one word.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

TEST(PostgisExport, PointsAndRejectsBecomeTablesReadBackThroughGdal) {
    // Both tests need the PostgreSQL server as the export target, so they stop here when it is not
    // configured.
    const std::optional<std::string> pg = PostgresConnectionString();
    ASSERT_TRUE(pg) << "no PostgreSQL test server";
    SampleJob job;
    job.Make(R"({"format": "TQI", "settings": {"InputTableName": {"value": "Addresses", "isSet": 1},
        "FunctionId": {"value": "FAP", "isSet": 1}, "ApHouseNumberKind": {"value": 1204, "isSet": 1},
        "ApHouseNumberColumn": {"value": 1, "isSet": 1}, "ApStreetKind": {"value": 1210, "isSet": 1},
        "ApStreetColumn": {"value": 2, "isSet": 1}, "ApBoroughColumn": {"value": 3, "isSet": 1},
        "ApBoroughKind": {"value": 1216, "isSet": 1}, "StreetByName": {"value": 1, "isSet": 1}}})",
             "job.TQI");
    // The result and reject tables of this job are later read back through ODBC and compared with
    // what the export reports and writes.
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
    // The reject count is kept as text so that it can be matched both against the program's
    // message and against the layer's feature count.
    const std::string rejected = *QueryRows(sample, "SELECT COUNT(*) FROM APErr").at(0).at(0);
    // At least three rows keep the sampled indices 0, size/2 and size-1 distinct; with exactly 3
    // rows they are 0, 1 and 2.
    ASSERT_GE(rows.size(), 3u);

    // A unique layer name keeps runs from meeting each other's tables on the shared server.
    const std::string layer = UniqueName("GisPoints");
    const std::string to = GdalConnection(*pg);
    // Every export reads the same job files and writes the same layer; only the extra options at
    // the end differ.
    const auto exportTo = [&](const std::string& extra) {
        return RunProgram(std::string(QELTRAQ_BATCH) + " export --connect " + Quote(job.ConnectionString()) +
                          " --tqi " + Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO")) +
                          " --to " + Quote(to) + " --layer " + Quote(layer) + " " + extra);
    };
    const ProgramResult exported = exportTo("");
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_THAT(exported.Out, HasSubstr("table " + layer + ": " + std::to_string(rows.size()) + " points"));
    EXPECT_THAT(exported.Out, HasSubstr("table " + layer + "_rejects: " + rejected + " rejected rows"));
    // The layer now exists, so the same export without --replace must fail with status 2 and name
    // the option.
    const ProgramResult again = exportTo("");
    EXPECT_EQ(again.Status, 2);
    EXPECT_THAT(again.Err, HasSubstr("already exists; use --replace"));
    ASSERT_EQ(exportTo("--replace").Status, 0);

    GDALAllRegister();
    // A dataset from GDALDataset::Open has to be closed with GDALClose, so the unique_ptr is given
    // that deleter.
    std::unique_ptr<GDALDataset, void (*)(GDALDataset*)> dataset(
        GDALDataset::Open(to.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY),
        [](GDALDataset* d) { GDALClose(d); });
    ASSERT_TRUE(dataset);
    OGRLayer* points = dataset->GetLayerByName(layer.c_str());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(points->GetFeatureCount()), rows.size());
    ASSERT_NE(points->GetSpatialRef(), nullptr);
    // EPSG 4326 is the latitude/longitude system in which the job's coordinates are compared
    // below.
    EXPECT_STREQ(points->GetSpatialRef()->GetAuthorityCode(nullptr), "4326");
    OGRFeatureDefn* defn = points->GetLayerDefn();
    // RecordId is expected as the first attribute field, ahead of the job's other columns.
    EXPECT_STREQ(defn->GetFieldDefn(0)->GetNameRef(), "RecordId");
    EXPECT_GE(defn->GetFieldIndex("WA2_Latitude"), 0);
    std::map<std::string, std::unique_ptr<OGRFeature>> features;
    // GetNextFeature hands over ownership of each feature, so the map owns them; features are
    // keyed by RecordId text, and a repeated id would replace the earlier one.
    while (OGRFeature* feature = points->GetNextFeature()) {
        features[feature->GetFieldAsString("RecordId")].reset(feature);
    }
    // Checks the first, middle and last row written by the job; with 5 rows these are indices 0, 2
    // and 4.
    for (const std::size_t known : {std::size_t{0}, rows.size() / 2, rows.size() - 1}) {
        const Row& row = rows[known];
        ASSERT_TRUE(features.count(*row[0])) << *row[0];
        const OGRFeature& feature = *features.at(*row[0]);
        const OGRPoint* point = feature.GetGeometryRef()->toPoint();
        // The point's Y is the latitude and its X the longitude, each allowed 1e-7 degrees of
        // difference from the job's text value.
        EXPECT_NEAR(point->getY(), std::stod(*row[1]), 1e-7);
        EXPECT_NEAR(point->getX(), std::stod(*row[2]), 1e-7);
        EXPECT_STREQ(feature.GetFieldAsString("WA2_BBL"), row[3]->c_str());
    }
    OGRLayer* rejects = dataset->GetLayerByName((layer + "_rejects").c_str());
    ASSERT_NE(rejects, nullptr);
    // GetFeatureCount returns a number, so it is turned into text before comparing with the
    // COUNT(*) text.
    EXPECT_EQ(std::to_string(rejects->GetFeatureCount()), rejected);
    EXPECT_GE(rejects->GetLayerDefn()->GetFieldIndex("BadRecordId"), 0);
    // Closes the GDAL dataset and its PostgreSQL session before the tables are dropped through
    // ODBC.
    dataset.reset();

    odbc::Connection server(environment);
    ASSERT_NO_THROW(server.Open(*pg));
    // The names are double-quoted because the layer name has capitals, which PostgreSQL would fold
    // to lowercase if unquoted.
    server.Execute("DROP TABLE \"" + layer + "\"");
    server.Execute("DROP TABLE \"" + layer + "_rejects\"");
}

// A job run in the PostgreSQL database itself: a layer named like one of its tables is refused (it once
// dropped the job's output, or waited for ever on the job's own read), and a table another session holds
// is waited for a bounded time, with a message.
TEST(PostgisExport, AJobsOwnTablesAreRefusedAndALockIsWaitedForABoundedTime) {
    const std::optional<std::string> pg = PostgresConnectionString();
    ASSERT_TRUE(pg) << "no PostgreSQL test server";
    SampleJob job;
    const std::string input = UniqueName("gis_in");
    const std::string out = UniqueName("GisOwnOut");
    const std::string err = UniqueName("GisOwnErr");
    odbc::Environment environment;
    odbc::Connection server(environment);
    ASSERT_NO_THROW(server.Open(*pg));
    // The input table is created in the PostgreSQL database itself, so the job's input, output and
    // error tables all live where the export writes.
    server.Execute("CREATE TABLE \"" + input + "\" (hn TEXT, street TEXT, boro TEXT)");
    server.Execute("INSERT INTO \"" + input + "\" VALUES ('10', 'BROADWAY', '1'), ('1', 'NO SUCH ST', '1')");
    job.Make(R"({"format": "TQI", "settings": {"InputTableName": {"value": ")" + input + R"(", "isSet": 1},
        "FunctionId": {"value": "FAP", "isSet": 1}, "ApHouseNumberKind": {"value": 1204, "isSet": 1},
        "ApHouseNumberColumn": {"value": 0, "isSet": 1}, "ApStreetKind": {"value": 1210, "isSet": 1},
        "ApStreetColumn": {"value": 1, "isSet": 1}, "ApBoroughColumn": {"value": 2, "isSet": 1},
        "ApBoroughKind": {"value": 1216, "isSet": 1}, "StreetByName": {"value": 1, "isSet": 1}}})",
             "job.TQI");
    job.Make(R"({"format": "TQO", "SelectedFields": [], "OutputTableName": ")" + out +
                 R"(", "ErrorTableName": ")" + err + R"(", "OutputType": 1})",
             "job.TQO");
    const std::string files = " --tqi " + Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO"));
    // Runs the job with the server as its own database; the export then connects to that same
    // database.
    const ProgramResult run = RunProgram(std::string(QELTRAQ_BATCH) + " run --connect " + Quote(*pg) + files);
    ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
    // Counted before the refused exports so the check below can show that --replace dropped
    // nothing.
    const std::string outRows = *QueryRows(server, "SELECT COUNT(*) FROM \"" + out + "\"").at(0).at(0);

    const auto exportTo = [&](const std::string& extra) {
        return RunProgram(std::string(QELTRAQ_BATCH) + " export --connect " + Quote(*pg) + files + " --to " +
                          Quote(GdalConnection(*pg)) + " --replace " + extra);
    };
    // The first case gives no --layer and relies on the default name; the other two name the job's
    // input table and error table. Each must be refused with status 2.
    for (const std::string& layer : {std::string(), "--layer " + Quote(input), "--layer " + Quote(err)}) {
        SCOPED_TRACE(layer);
        const ProgramResult refused = exportTo(layer);
        EXPECT_EQ(refused.Status, 2);
        EXPECT_THAT(refused.Err, HasSubstr("would be one of the job's own tables in the job's own database"));
    }
    // Every refused export was given --replace, so an unchanged row count shows the refusal came
    // before any table was touched.
    EXPECT_EQ(*QueryRows(server, "SELECT COUNT(*) FROM \"" + out + "\"").at(0).at(0), outRows);

    // Another session holds the layer's table (psql, in a transaction of its own for 20 seconds): the export
    // gives up after its time, and the table stays.
    const std::string held = UniqueName("GisHeld");
    server.Execute("CREATE TABLE \"" + held + "\" (x INTEGER)");
    server.Execute("INSERT INTO \"" + held + "\" VALUES (7)");
    // Drops the leading "PG:", leaving the libpq keyword string that psql accepts as its
    // connection argument.
    const std::string libpq = GdalConnection(*pg).substr(3);
    // The subshell with '&' puts psql in the background, so RunProgram returns at once; stdin and
    // output are detached so nothing waits on the terminal.
    const ProgramResult started =
        RunProgram("(psql " + Quote(libpq) + " -c 'BEGIN; LOCK TABLE \"" + held +
                   "\" IN ACCESS SHARE MODE; SELECT pg_sleep(20); COMMIT;' </dev/null "
                   ">/dev/null 2>&1 &) ; echo started");
    ASSERT_EQ(started.Status, 0) << started.Err;
    // The lock is taken when the server shows it.
    for (int i = 0; i < 100; ++i) {
        // Polls for a granted lock on the table, at most 100 times 50 ms, about 5 seconds, and
        // then goes on whether or not the lock was seen. relname matches the exact name because
        // the table was created quoted.
        if (*QueryRows(server, "SELECT COUNT(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation WHERE "
                               "c.relname = '" +
                                   held + "' AND l.granted")
                 .at(0)
                 .at(0) != "0") {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // ACCESS SHARE conflicts only with ACCESS EXCLUSIVE, the lock that PostgreSQL's DROP TABLE and
    // most ALTER TABLE forms take, so a replace of the held table has to wait for psql's
    // transaction.
    const ProgramResult waited = exportTo("--layer " + Quote(held));
    EXPECT_EQ(waited.Status, 2);
    EXPECT_THAT(waited.Err, HasSubstr("the export waited 10 seconds"));
    // The held table still has its one row, 7, after the export gave up.
    EXPECT_EQ(*QueryRows(server, "SELECT x FROM \"" + held + "\"").at(0).at(0), "7");
    // Ends psql's session so its lock goes away before the drops. The pid filter is needed because
    // this query's own text also contains "pg_sleep(20)" and would otherwise match itself.
    server.Execute(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE '%pg_sleep(20)%' AND "
        "pid <> pg_backend_pid()");
    // IF EXISTS because the export may or may not have made a held_rejects table, and the job
    // tables are dropped in the same loop.
    for (const std::string& table : {held, held + "_rejects", input, out, err}) {
        server.Execute("DROP TABLE IF EXISTS \"" + table + "\"");
    }
}

} // namespace
} // namespace qeltraq::test
