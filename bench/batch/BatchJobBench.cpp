// A fixed F1E workload on the embedded database (SQLite3 driver, WAL): the whole job in table mode and in
// text mode, beside a baseline that reads the same table with one SELECT and writes rows of the same width
// with one prepared INSERT inside one transaction. "+picture" adds the processing page's read-back of the
// located rows for its results picture (gis/ResultPoints.h) after the job. Each measurement runs in a child
// process of its own, so that its peak memory is its own.
//
//   batch_job_bench                 10,000 and 100,000 rows
//   batch_job_bench --rows N ...    other sizes

#include "gis/ResultPoints.h"
#include "job/Job.h"
#include "odbc/Odbc.h"
#include "samples/SampleTables.h"
#include "samples/SqliteDatabase.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace qeltraq;

class SilentObserver : public JobObserver {
  public:
    void Message(const std::string& text) override { last = text; }
    std::string last;
};

// The output record of the job: the input's Id, then fields of both work areas.
OutputFieldList OutputFields() {
    auto id = std::make_shared<OutputField>("Bench_Id", 0, 6, 2);
    id->ColumnNumber = 1;
    id->SqlType = SQL_INTEGER;
    return {id,
            std::make_shared<OutputField>("WA1_GRC", 1, 716, 2),
            std::make_shared<OutputField>("WA1_STREET1_StreetName", 1, 407, 32),
            std::make_shared<OutputField>("WA1_BBL", 1, 525, 10),
            std::make_shared<OutputField>("WA1_BIN", 1, 563, 7),
            std::make_shared<OutputField>("WA2_XCoordinate", 2, 125, 7),
            std::make_shared<OutputField>("WA2_YCoordinate", 2, 132, 7),
            std::make_shared<OutputField>("WA2_ZipCode", 2, 152, 5),
            std::make_shared<OutputField>("WA2_CommunityDistrict", 2, 149, 3),
            std::make_shared<OutputField>("WA2_PolicePrecinct", 2, 191, 3),
            std::make_shared<OutputField>("WA2_2010CensusTract", 2, 223, 6),
            std::make_shared<OutputField>("WA2_SegmentId", 2, 292, 7)};
}

std::string Connection(const std::string& file) {
    return "Driver=SQLite3;Database=" + file + ";JournalMode=WAL;SyncPragma=NORMAL";
}

void Open(odbc::Connection& connection, const std::string& file) {
    odbc::Diagnostic diag;
    if (!connection.Open(Connection(file), diag)) {
        throw std::runtime_error("cannot open " + file + ": " + diag.Message);
    }
}

// Reads every row and writes one row of the job's width per input row, in one transaction.
std::size_t Baseline(const std::string& file) {
    odbc::Environment environment;
    odbc::Connection connection(environment);
    Open(connection, file);
    const OutputFieldList fields = OutputFields();
    std::string create = "CREATE TABLE \"BaseOut\" (RecordId INTEGER";
    std::string insert = "INSERT INTO \"BaseOut\" VALUES (?";
    for (const OutputFieldPtr& field : fields) {
        create += ", \"" + field->Name + "\" CHAR(" + std::to_string(field->Length) + ")";
        insert += ", ?";
    }
    connection.Execute(create + ")");
    odbc::Diagnostic diag;
    odbc::PreparedStatement statement;
    if (!statement.Prepare(connection, insert + ")", diag) || !connection.SetAutoCommit(false, diag)) {
        throw std::runtime_error(diag.Message);
    }
    odbc::Statement select = connection.NewStatement(diag);
    std::string sql = "SELECT * FROM \"Bench\"";
    SQLSetStmtAttr(select.Get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
    SQLExecDirect(select.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(select.Get(), &columns);
    std::vector<std::string> row(static_cast<std::size_t>(columns));
    std::vector<std::string> values(fields.size() + 1);
    std::vector<odbc::Parameter> parameters(fields.size() + 1);
    std::size_t rows = 0;
    while (odbc::Succeeded(SQLFetch(select.Get()))) {
        for (SQLSMALLINT c = 0; c < columns; ++c) {
            bool isNull = false;
            odbc::GetText(select.Get(), static_cast<SQLUSMALLINT>(c + 1), row[static_cast<std::size_t>(c)],
                          isNull, diag);
        }
        ++rows;
        values[0] = std::to_string(rows);
        parameters[0] = {values[0], false, SQL_INTEGER};
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // A value of the field's width made from the row, as the job copies fixed-width fields.
            values[f + 1] = row[f % row.size()];
            values[f + 1].resize(static_cast<std::size_t>(fields[f]->Length), ' ');
            parameters[f + 1] = {values[f + 1], false, SQL_VARCHAR};
        }
        if (!statement.Execute(parameters, diag)) {
            throw std::runtime_error(diag.Message);
        }
    }
    connection.Commit(diag);
    return rows;
}

// Reads the job's located rows back as the processing page's picture does, in slices of its size.
std::size_t ReadPicture(const odbc::Connection& connection, const Configuration& config,
                        const OutputConfiguration& output) {
    gis::ResultPointReader reader(connection, config, output);
    if (!reader.Usable()) {
        throw std::runtime_error("the picture cannot be read: " + reader.Note());
    }
    std::vector<gis::ResultPoint> points;
    while (reader.Read(20000, points)) {
    }
    return points.size();
}

void Job(const std::string& file, bool textFiles, bool picture) {
    odbc::Environment environment;
    odbc::Connection connection(environment);
    Open(connection, file);
    Configuration config;
    config.InputTableName = {"Bench", 1};
    config.FunctionId = {"F1E", 1};
    config.F1HouseNumberKind = {1033, 1};
    config.F1HouseNumberColumn = {1, 1};
    config.F1StreetKind = {1042, 1};
    config.F1StreetColumn = {2, 1};
    config.F1BoroughColumn = {3, 1};
    config.F1BoroughKind = {1175, 1};
    OutputConfiguration output;
    output.OutputType = output_type::Custom;
    output.SelectedFields = OutputFields();
    const std::string directory = std::filesystem::path(file).parent_path();
    output.WriteToTextFiles = textFiles ? 1 : 0;
    output.OutputTableName = textFiles ? directory + "/out.csv" : "JobOut";
    output.ErrorTableName = textFiles ? directory + "/err.csv" : "JobErr";
    SilentObserver observer;
    FixedPrompter prompter;
    qeltraq::Job job(connection, config, output, prompter);
    CancelToken cancel;
    if (job.Run(observer, cancel).End != JobEnd::Completed) {
        throw std::runtime_error("the job did not complete: " + observer.last);
    }
    if (picture && ReadPicture(connection, config, output) == 0) {
        throw std::runtime_error("the picture has no points");
    }
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Child: one measurement, printed as "seconds peak-kB".
int Child(const std::string& mode, const std::string& file) {
    const auto start = std::chrono::steady_clock::now();
    if (mode == "baseline") {
        Baseline(file);
    } else {
        Job(file, mode.starts_with("text"), mode.ends_with("+picture"));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %ld\n", seconds, PeakRssKb());
    return 0;
}

struct Measure {
    double Seconds = 0;
    long PeakKb = 0;
};

Measure RunChild(const std::string& self, const std::string& mode, const std::string& file) {
    const std::string command = "'" + self + "' --child " + mode + " '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    Measure measure;
    if (pipe == nullptr || std::fscanf(pipe, "%lf %ld", &measure.Seconds, &measure.PeakKb) != 2) {
        throw std::runtime_error("measurement " + mode + " failed");
    }
    pclose(pipe);
    return measure;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::string(argv[1]) == "--child") {
            return Child(argv[2], argv[3]);
        }
        std::vector<long long> sizes = {10000, 100000};
        if (argc > 2 && std::string(argv[1]) == "--rows") {
            sizes.clear();
            for (int i = 2; i < argc; ++i) {
                sizes.push_back(std::atoll(argv[i]));
            }
        }
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        const std::filesystem::path workDir =
            std::filesystem::temp_directory_path() / ("qeltraq-bench-" + std::to_string(getpid()));
        std::printf("%-10s %-13s %12s %10s %14s\n", "rows", "run", "rows/s", "vs base", "peak RSS MB");
        std::vector<long> extra;
        for (long long rows : sizes) {
            Measure base{};
            for (const char* mode : {"baseline", "table", "table+picture", "text", "text+picture"}) {
                // Every measurement starts from the same fresh database file.
                std::filesystem::remove_all(workDir);
                std::filesystem::create_directories(workDir);
                const std::string file = (workDir / "bench.sqlite").string();
                {
                    samples::SqliteDatabase db(file);
                    db.Execute("PRAGMA journal_mode=WAL");
                    samples::WriteAddressTable(db, "Bench", rows);
                }
                const Measure m = RunChild(self, mode, file);
                if (std::string(mode) == "baseline") {
                    base = m;
                }
                std::printf("%-10lld %-13s %12.0f %10.2f %14.1f\n", rows, mode, rows / m.Seconds,
                            base.Seconds / m.Seconds, m.PeakKb / 1024.0);
                if (std::string(mode) == "table") {
                    extra.push_back(m.PeakKb - base.PeakKb);
                }
            }
        }
        if (extra.size() >= 2) {
            std::printf("job peak RSS above the baseline's: %.1f MB at %lld rows, %.1f MB at %lld rows "
                        "(growth %.1f MB)\n",
                        extra.front() / 1024.0, sizes.front(), extra.back() / 1024.0, sizes.back(),
                        (extra.back() - extra.front()) / 1024.0);
        }
        std::filesystem::remove_all(workDir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "batch_job_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
