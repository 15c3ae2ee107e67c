// A fixed F1E workload, run as a whole job and beside floors that do only the database's part of it, on the
// embedded database (SQLite3 driver, WAL) and on a private PostgreSQL server (psqlODBC), in one sitting:
//
//   job        the whole job in table mode: the 12-field output, or the 71-field "Work Area 2 Only" output
//   text       the whole job in text mode (12 fields)
//   +picture   the job, then the processing page's read-back of its located rows for the results
//              picture (gis/ResultPoints.h)
//   floor-1    read the input, write rows of the job's width with one prepared single-row INSERT, one
//              transaction: the job's write path before rows were grouped
//   floor-64   the same with INSERTs of 64 rows: the fastest form the SQLite3 driver allows
//   copy       PostgreSQL only: the input copied out and rows of the job's width copied in with COPY through
//              libpq: what the server itself can take
//   rejects    the job with every row rejected (the street read from the house number's column), tables or
//              text files; then, half of the rejects corrected as a user would (the other half given a
//              street that does not exist):
//   rerun      the re-run of those rejects: half move to the output, half stay with new codes. Measured at a
//              quarter of the rows and at all of them, so that a re-run whose time grows faster than its
//              rows shows as falling rows per second
//
// Each measurement runs in a child process of its own, so that its peak memory is its own, and is the fastest
// of three runs (--repeat), taken in turn with the other runs of its group. Peak memory is also measured for
// the 12-field job at a second, larger size.
//
//   batch_job_bench                              100,000 rows; peak memory at 100,000 and 1,000,000
//   batch_job_bench --rows N --memory M          other sizes (M 0: no memory runs)
//   batch_job_bench --pg CONN                    an existing PostgreSQL server instead of a private one
//   batch_job_bench --no-pg                      SQLite only
//   batch_job_bench --rerun-only                 only the rejects and their re-runs
//   batch_job_bench --make-input FILE N          only the SQLite input of N rows, for profiling one
//                                                measurement: batch_job_bench --child job CONN DIR
//   batch_job_bench --workers-only               only the table of engine workers below
//
// The engine workers: the 12-field job with an engine of a set cost per call (the test engine of the
// reference engine's soname, which spins 0, 20 or 200 microseconds and then answers as the reference
// engine does), answered by 1, 2, ... worker processes up to the cores this process may use: rows per
// second and the speed-up over one process, on both databases. "reference" is today's job: the reference
// engine itself, called in the job's own process.

#include "gis/ResultPoints.h"
#include "job/Job.h"
#include "odbc/Odbc.h"
#include "samples/SampleTables.h"
#include "samples/SqliteDatabase.h"

#include <array>
#include <libpq-fe.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef QELTRAQ_SOURCE_DIR
#error "QELTRAQ_SOURCE_DIR must name the source tree (for scripts/pg-test-server)"
#endif

namespace {

using namespace qeltraq;

class SilentObserver : public JobObserver {
  public:
    void Message(const std::string& text) override { last = text; }
    std::string last;
};

Configuration JobConfiguration(int streetColumn = 2) {
    Configuration config;
    config.InputTableName = {"Bench", 1};
    config.FunctionId = {"F1E", 1};
    config.F1HouseNumberKind = {1033, 1};
    config.F1HouseNumberColumn = {1, 1};
    config.F1StreetKind = {1042, 1};
    config.F1StreetColumn = {streetColumn, 1};
    config.F1BoroughColumn = {3, 1};
    config.F1BoroughKind = {1175, 1};
    return config;
}

// The 12-field output record: the input's Id, then fields of both work areas.
OutputFieldList NarrowFields() {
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

// Every Work Area 2 field of the engine: the "Work Area 2 Only" output.
OutputFieldList WideFields(const odbc::Connection& connection) {
    Configuration config = JobConfiguration();
    OutputConfiguration output;
    FixedPrompter prompter;
    const qeltraq::Job job(connection, config, output, prompter);
    return job.AvailableFields(output_type::WorkArea2Only);
}

void Open(odbc::Connection& connection, const std::string& conn) {
    connection.Open(conn);
}

// libpq's connection text for the ODBC connection string of the test server.
std::string LibpqConnection(const std::string& odbc) {
    std::map<std::string, std::string> keys;
    std::istringstream parts(odbc);
    for (std::string part; std::getline(parts, part, ';');) {
        const std::size_t equals = part.find('=');
        if (equals != std::string::npos) {
            keys[part.substr(0, equals)] = part.substr(equals + 1);
        }
    }
    return "host=" + keys["Server"] + " port=" + keys["Port"] + " dbname=" + keys["Database"] +
           " user=" + keys["Uid"];
}

struct PgConnection {
    explicit PgConnection(const std::string& odbc)
        : pg(PQconnectdb(LibpqConnection(odbc).c_str()), &PQfinish) {
        if (PQstatus(pg.get()) != CONNECTION_OK) {
            throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(pg.get()));
        }
        Run("SET client_min_messages = warning");
    }
    void Run(const std::string& sql, ExecStatusType expected = PGRES_COMMAND_OK) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(pg.get(), sql.c_str()), &PQclear);
        if (PQresultStatus(result.get()) != expected) {
            throw std::runtime_error(sql + ": " + PQerrorMessage(pg.get()));
        }
    }
    void Put(const std::string& data) {
        if (PQputCopyData(pg.get(), data.data(), static_cast<int>(data.size())) != 1) {
            throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(pg.get()));
        }
    }
    void EndCopy() {
        if (PQputCopyEnd(pg.get(), nullptr) != 1) {
            throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(pg.get()));
        }
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQgetResult(pg.get()), &PQclear);
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
            throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(pg.get()));
        }
    }
    std::unique_ptr<PGconn, decltype(&PQfinish)> pg;
};

// A value in COPY's text form.
void AppendCopyValue(std::string& line, const std::string& value) {
    for (char c : value) {
        if (c == '\\' || c == '\t' || c == '\n' || c == '\r') {
            line += '\\';
        }
        line += c;
    }
}

std::string CreateBaseOut(const OutputFieldList& fields) {
    std::string create = "CREATE TABLE \"BaseOut\" (RecordId INTEGER";
    for (const OutputFieldPtr& field : fields) {
        create += ", \"" + field->Name + "\" CHAR(" + std::to_string(field->Length) + ")";
    }
    return create + ")";
}

// A value of the field's width made from the row, as the job copies fixed-width fields.
void FillValues(const std::vector<std::string>& row, const OutputFieldList& fields, std::size_t id,
                std::vector<std::string>& values) {
    values[0] = std::to_string(id);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        values[f + 1] = row[f % row.size()];
        values[f + 1].resize(static_cast<std::size_t>(fields[f]->Length), ' ');
    }
}

// Reads every row and writes one row of the job's width per input row with INSERTs of ROWS rows, in one
// transaction.
void InsertFloor(const std::string& conn, bool wide, std::size_t rowsPerStatement) {
    odbc::Environment environment;
    odbc::Connection connection(environment);
    Open(connection, conn);
    const OutputFieldList fields = wide ? WideFields(connection) : NarrowFields();
    connection.Execute(CreateBaseOut(fields));
    std::string row = "(?";
    for (std::size_t f = 0; f < fields.size(); ++f) {
        row += ", ?";
    }
    row += ")";
    std::string insert = "INSERT INTO \"BaseOut\" VALUES " + row;
    for (std::size_t r = 1; r < rowsPerStatement; ++r) {
        insert += ", " + row;
    }
    odbc::PreparedStatement statement;
    statement.Prepare(connection, insert);
    connection.SetAutoCommit(false);
    odbc::Statement select = connection.NewStatement();
    select.ExecuteDirect("SELECT * FROM \"Bench\"");
    const auto columns = static_cast<SQLSMALLINT>(select.ColumnNames().size());
    std::vector<std::string> input(static_cast<std::size_t>(columns));
    const std::size_t width = fields.size() + 1;
    std::vector<std::string> values(width * rowsPerStatement);
    std::vector<std::string> one(width);
    std::vector<odbc::Parameter> parameters(width * rowsPerStatement);
    std::size_t rows = 0;
    std::size_t kept = 0;
    while (select.Fetch()) {
        for (SQLSMALLINT c = 0; c < columns; ++c) {
            bool isNull = false;
            odbc::GetText(select.Get(), static_cast<SQLUSMALLINT>(c + 1), input[static_cast<std::size_t>(c)],
                          isNull);
        }
        FillValues(input, fields, ++rows, one);
        for (std::size_t v = 0; v < width; ++v) {
            values[kept * width + v] = one[v];
            parameters[kept * width + v] = {values[kept * width + v], false,
                                            v == 0 ? SQLSMALLINT{SQL_INTEGER} : SQLSMALLINT{SQL_VARCHAR}};
        }
        if (++kept == rowsPerStatement) {
            statement.Execute(parameters);
            kept = 0;
        }
    }
    // The last rows that do not fill a statement: one by one.
    if (kept > 0) {
        odbc::PreparedStatement single;
        single.Prepare(connection, "INSERT INTO \"BaseOut\" VALUES " + row);
        for (std::size_t r = 0; r < kept; ++r) {
            single.Execute(std::span(parameters).subspan(r * width, width));
        }
    }
    connection.Commit();
}

// The input copied out and rows of the job's width copied in, through libpq.
void CopyFloor(const std::string& conn, bool wide) {
    OutputFieldList fields;
    {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        Open(connection, conn);
        fields = wide ? WideFields(connection) : NarrowFields();
        connection.Execute(CreateBaseOut(fields));
    }
    PgConnection out(conn);
    PgConnection in(conn);
    out.Run("COPY \"Bench\" TO STDOUT", PGRES_COPY_OUT);
    in.Run("COPY \"BaseOut\" FROM STDIN", PGRES_COPY_IN);
    std::vector<std::string> row;
    std::vector<std::string> values(fields.size() + 1);
    std::string line;
    std::size_t rows = 0;
    for (;;) {
        char* buffer = nullptr;
        const int length = PQgetCopyData(out.pg.get(), &buffer, 0);
        if (length < 0) {
            break;
        }
        const std::unique_ptr<char, decltype(&PQfreemem)> owned(buffer, &PQfreemem);
        row.clear();
        std::string value;
        for (int i = 0; i < length; ++i) {
            if (buffer[i] == '\t' || buffer[i] == '\n') {
                row.push_back(value);
                value.clear();
            } else {
                value += buffer[i];
            }
        }
        FillValues(row, fields, ++rows, values);
        line.clear();
        for (std::size_t v = 0; v < values.size(); ++v) {
            if (v > 0) {
                line += '\t';
            }
            AppendCopyValue(line, values[v]);
        }
        line += '\n';
        in.Put(line);
    }
    in.EndCopy();
}

// Reads the job's located rows back as the processing page's results picture does, in slices of its size.
std::size_t ReadPicture(const odbc::Connection& connection, const Configuration& config,
                        const OutputConfiguration& output) {
    gis::ResultPointReader reader(connection, config, output);
    if (!reader.Usable()) {
        throw std::runtime_error("the picture cannot be read: " + reader.Note());
    }
    // As the picture keeps them: a slice of points at a time, each kept in single precision.
    std::vector<std::array<float, 2>> kept;
    std::vector<gis::ResultPoint> slice;
    for (bool more = true; more;) {
        slice.clear();
        more = reader.Read(20000, slice);
        for (const gis::ResultPoint& point : slice) {
            kept.push_back({static_cast<float>(point.X), static_cast<float>(point.Y)});
        }
    }
    return kept.size();
}

void RunJob(const std::string& conn, const std::string& directory, bool textFiles, bool wide, bool picture,
            bool rejects = false, std::size_t workers = 1) {
    odbc::Environment environment;
    odbc::Connection connection(environment);
    Open(connection, conn);
    Configuration config = JobConfiguration(rejects ? 1 : 2);
    OutputConfiguration output;
    output.OutputType = wide ? output_type::WorkArea2Only : output_type::Custom;
    output.SelectedFields = wide ? WideFields(connection) : NarrowFields();
    output.WriteToTextFiles = textFiles ? 1 : 0;
    output.OutputTableName = textFiles ? directory + "/out.csv" : "JobOut";
    output.ErrorTableName = textFiles ? directory + "/err.csv" : "JobErr";
    SilentObserver observer;
    FixedPrompter prompter;
    qeltraq::Job job(connection, config, output, prompter);
    // 0: the front ends' default, the cores for an engine slow enough to gain from them.
    job.SetWorkers({workers == 0 ? qeltraq::Job::UsableCores() : workers, workers == 0});
    CancelToken cancel;
    const JobOutcome outcome = job.Run(observer, cancel);
    if (outcome.End != JobEnd::Completed) {
        throw std::runtime_error("the job did not complete: " + observer.last);
    }
    if (workers != 0 && outcome.Workers != workers) {
        throw std::runtime_error("the job ran with " + std::to_string(outcome.Workers) + " of " +
                                 std::to_string(workers) + " workers: " + outcome.WorkerNote);
    }
    // A run that read fewer rows than the table holds would look fast: every row must have arrived.
    if (outcome.RowsProcessed != outcome.RowsCounted) {
        throw std::runtime_error("the job read " + std::to_string(outcome.RowsProcessed) + " of " +
                                 std::to_string(outcome.RowsCounted) + " rows");
    }
    if (!textFiles) {
        odbc::Statement count = connection.NewStatement();
        count.ExecuteDirect("SELECT (SELECT COUNT(*) FROM \"JobOut\") + (SELECT COUNT(*) FROM \"JobErr\")");
        if (!count.Fetch() || count.UnsignedValue(1) != outcome.RowsCounted) {
            throw std::runtime_error("the output and error tables do not hold every row");
        }
    }
    if (picture && ReadPicture(connection, config, output) == 0) {
        throw std::runtime_error("the results picture has no points");
    }
}

// The re-run of the job's rejects with the right street column.
void RerunJob(const std::string& conn, const std::string& directory, bool textFiles) {
    odbc::Environment environment;
    odbc::Connection connection(environment);
    Open(connection, conn);
    Configuration config = JobConfiguration();
    OutputConfiguration output;
    output.OutputType = output_type::Custom;
    output.SelectedFields = NarrowFields();
    output.WriteToTextFiles = textFiles ? 1 : 0;
    output.OutputTableName = textFiles ? directory + "/out.csv" : "JobOut";
    output.ErrorTableName = textFiles ? directory + "/err.csv" : "JobErr";
    SilentObserver observer;
    FixedPrompter prompter;
    qeltraq::Job job(connection, config, output, prompter);
    CancelToken cancel;
    const JobOutcome outcome = job.Rerun(observer, cancel);
    if (outcome.End != JobEnd::Completed || outcome.RowsProcessed != outcome.RowsCounted ||
        outcome.RowsRejected == 0 || outcome.RowsRejected == outcome.RowsProcessed) {
        throw std::runtime_error("the re-run did not move half of the rows: " + observer.last);
    }
}

// Half of the rejects corrected as a user would: the other half, odd record ids, get a street that does not
// exist, so that the re-run moves half of them and updates the other half.
void SpoilHalfTheRejects(const std::string& conn, const std::string& directory, bool textFiles) {
    if (!textFiles) {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        Open(connection, conn);
        connection.Execute(
            "UPDATE \"JobErr\" SET \"StreetName\" = 'NO SUCH STREET' WHERE \"BadRecordId\" % 2 = 1");
        return;
    }
    // Error records: GRC, ReasonCode, BadRecordId, then the input's columns (Id, HouseNumber, StreetName,
    // ...).
    const std::string path = directory + "/err.csv";
    std::ifstream in(path, std::ios::binary);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        for (std::size_t at = 1, end; at < line.size(); at = end + 3) {
            end = line.find("\",\"", at);
            end = end == std::string::npos ? line.size() - 1 : end;
            fields.push_back(line.substr(at, end - at));
        }
        if (fields.size() > 5 && std::stoul(fields[2]) % 2 == 1) {
            fields[5] = "NO SUCH STREET";
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
            text += (f == 0 ? "\"" : ",\"") + fields[f] + "\"";
        }
        text += '\n';
    }
    in.close();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Child: one measurement, printed as "seconds peak-kB".
int Child(const std::string& mode, const std::string& conn, const std::string& directory) {
    const auto start = std::chrono::steady_clock::now();
    const bool wide = mode.ends_with("-wide");
    if (mode.starts_with("floor-1")) {
        InsertFloor(conn, wide, 1);
    } else if (mode.starts_with("floor-64")) {
        InsertFloor(conn, wide, 64);
    } else if (mode.starts_with("copy")) {
        CopyFloor(conn, wide);
    } else if (mode.starts_with("workers-")) {
        RunJob(conn, directory, false, false, false, false, std::stoul(mode.substr(mode.find('-') + 1)));
    } else if (mode.starts_with("rejects")) {
        RunJob(conn, directory, mode.ends_with("-text"), false, false, true);
    } else if (mode.starts_with("rerun")) {
        RerunJob(conn, directory, mode.ends_with("-text"));
    } else {
        RunJob(conn, directory, mode.starts_with("text"), wide, mode.find("+picture") != std::string::npos);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %ld\n", seconds, PeakRssKb());
    return 0;
}

struct Measure {
    double Seconds = 0;
    long PeakKb = 0;
};

// The fastest of the runs so far, with the largest peak memory: single runs on a shared machine vary by a
// tenth or more, the fastest is the one least disturbed.
void KeepBest(Measure& best, const Measure& run) {
    if (best.Seconds == 0 || run.Seconds < best.Seconds) {
        best.Seconds = run.Seconds;
    }
    best.PeakKb = std::max(best.PeakKb, run.PeakKb);
}

Measure RunChild(const std::string& self, const std::string& mode, const std::string& conn,
                 const std::string& directory, const std::string& environment = "") {
    const std::string command =
        environment + " '" + self + "' --child " + mode + " '" + conn + "' '" + directory + "'";
    FILE* pipe = popen(command.c_str(), "r");
    Measure measure;
    if (pipe == nullptr || std::fscanf(pipe, "%lf %ld", &measure.Seconds, &measure.PeakKb) != 2) {
        throw std::runtime_error("measurement " + mode + " failed");
    }
    pclose(pipe);
    return measure;
}

// The input table "Bench" of ROWS addresses, written anew in the SQLite file, and copied to PostgreSQL.
void MakeInput(const std::string& file, long long rows, const std::string& pg) {
    std::filesystem::remove(file);
    std::filesystem::remove(file + "-wal");
    std::filesystem::remove(file + "-shm");
    {
        samples::SqliteDatabase db(file);
        db.Execute("PRAGMA journal_mode=WAL");
        samples::WriteAddressTable(db, "Bench", rows);
    }
    if (pg.empty()) {
        return;
    }
    odbc::Environment environment;
    odbc::Connection sqlite(environment);
    Open(sqlite, "Driver=SQLite3;Database=" + file);
    const std::vector<odbc::ColumnInfo> columns = odbc::ListColumns(sqlite, "Bench");
    PgConnection target(pg);
    target.Run("DROP TABLE IF EXISTS \"Bench\"");
    std::string create = "CREATE TABLE \"Bench\" (";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        create += (c == 0 ? "\"" : ", \"") + columns[c].Name + "\" " + columns[c].TypeName;
    }
    target.Run(create + ")");
    target.Run("COPY \"Bench\" FROM STDIN", PGRES_COPY_IN);
    odbc::Statement select = sqlite.NewStatement();
    select.ExecuteDirect("SELECT * FROM \"Bench\"");
    std::string line;
    std::string value;
    while (select.Fetch()) {
        line.clear();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            bool isNull = false;
            odbc::GetText(select.Get(), static_cast<SQLUSMALLINT>(c + 1), value, isNull);
            if (c > 0) {
                line += '\t';
            }
            if (isNull) {
                line += "\\N";
            } else {
                AppendCopyValue(line, value);
            }
        }
        line += '\n';
        target.Put(line);
    }
    target.EndCopy();
    target.Run("ANALYZE \"Bench\"");
}

// Drops what the last measurement wrote on PostgreSQL.
void ClearOutputs(const std::string& pg) {
    PgConnection connection(pg);
    connection.Run("DROP TABLE IF EXISTS \"BaseOut\", \"JobOut\", \"JobErr\"");
}

// A private server for the run, as the tests start it.
class PrivateServer {
  public:
    explicit PrivateServer(const std::filesystem::path& directory) : directory_(directory) {
        Script("start");
        std::ifstream file(directory_ / "connection");
        std::getline(file, connection_);
    }
    ~PrivateServer() {
        try {
            Script("stop");
        } catch (const std::exception&) {
        }
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    const std::string& Connection() const { return connection_; }

  private:
    void Script(const char* verb) {
        const std::string command = std::string("'") + QELTRAQ_SOURCE_DIR + "/scripts/pg-test-server' " +
                                    verb + " '" + directory_.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error(std::string("pg-test-server ") + verb + " failed");
        }
    }
    std::filesystem::path directory_;
    std::string connection_;
};

void PrintLine(const char* database, long long rows, const std::string& run, const Measure& m, double floor,
               double reference, const char* against) {
    std::printf("%-10s %9lld  %-14s %10.0f %8.2f %8.2f %-9s %8.1f\n", database, rows, run.c_str(),
                rows / m.Seconds, floor > 0 ? floor / m.Seconds : 0.0,
                reference > 0 ? reference / m.Seconds : 0.0, against, m.PeakKb / 1024.0);
    std::fflush(stdout);
}

// The engine workers' table: for each cost per call, the job answered by 1, 2, ... workers (up to the cores
// this process may use), on each database.
void WorkersTable(const std::string& self, const std::string& workDir, const std::string& file,
                  const std::string& sqlite, const std::string& pg, int repeat) {
    const std::size_t cores = qeltraq::Job::UsableCores();
    std::printf("\nengine workers (12-field job; %zu usable cores):\n", cores);
    std::printf("%-10s %9s  %-18s %10s %9s\n", "database", "rows", "engine, workers", "rows/s", "speed-up");
    const std::string engine = std::string("LD_LIBRARY_PATH='") + QELTRAQ_COST_ENGINE_DIR +
                               "' QELTRAQ_ENGINE_WORKER='" + QELTRAQ_ENGINE_WORKER_EXE + "'";
    // Rows enough for about a second of one process's calls.
    const std::pair<int, long long> costs[] = {{0, 100000}, {20, 40000}, {200, 5000}};
    for (const char* database : {"SQLite", "PostgreSQL"}) {
        const bool onPg = std::string(database) == "PostgreSQL";
        if (onPg && pg.empty()) {
            continue;
        }
        const std::string& conn = onPg ? pg : sqlite;
        const auto fresh = [&](long long rows) {
            if (onPg) {
                ClearOutputs(pg);
            } else {
                MakeInput(file, rows, "");
            }
        };
        MakeInput(file, costs[0].second, onPg ? pg : "");
        Measure reference;
        for (int run = 0; run < repeat; ++run) {
            fresh(costs[0].second);
            KeepBest(reference, RunChild(self, "workers-1", conn, workDir));
        }
        std::printf("%-10s %9lld  %-18s %10.0f %9s\n", database, costs[0].second, "reference, 1",
                    costs[0].second / reference.Seconds, "");
        for (const auto& [cost, rows] : costs) {
            MakeInput(file, rows, onPg ? pg : "");
            std::map<std::size_t, Measure> m;
            for (int run = 0; run < repeat; ++run) {
                for (std::size_t workers = 0; workers <= cores; ++workers) {
                    fresh(rows);
                    KeepBest(m[workers],
                             RunChild(self, "workers-" + std::to_string(workers), conn, workDir,
                                      engine + " QELTRAQ_TEST_ENGINE_MICROSECONDS=" + std::to_string(cost)));
                }
            }
            for (std::size_t workers = 1; workers <= cores + 1; ++workers) {
                // Last, the default: as many as the cores for a slow engine, else one.
                const std::size_t measured = workers <= cores ? workers : 0;
                const std::string run =
                    std::to_string(cost) + " us, " + (measured == 0 ? "default" : std::to_string(measured));
                std::printf("%-10s %9lld  %-18s %10.0f %9.2f\n", database, rows, run.c_str(),
                            rows / m[measured].Seconds, m[1].Seconds / m[measured].Seconds);
                std::fflush(stdout);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::string(argv[1]) == "--child") {
            return Child(argv[2], argv[3], argv[4]);
        }
        // One input file alone, to profile a single measurement with "--child MODE CONN DIR".
        if (argc == 4 && std::string(argv[1]) == "--make-input") {
            MakeInput(argv[2], std::atoll(argv[3]), "");
            return 0;
        }
        long long rows = 100000;
        long long memoryRows = 1000000;
        int repeat = 3;
        std::string pg;
        bool withPg = true;
        bool workersOnly = false;
        bool rerunOnly = false;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--rows" && i + 1 < argc) {
                rows = std::atoll(argv[++i]);
            } else if (arg == "--memory" && i + 1 < argc) {
                memoryRows = std::atoll(argv[++i]);
            } else if (arg == "--pg" && i + 1 < argc) {
                pg = argv[++i];
            } else if (arg == "--repeat" && i + 1 < argc) {
                repeat = std::max(1, std::atoi(argv[++i]));
            } else if (arg == "--no-pg") {
                withPg = false;
            } else if (arg == "--workers-only") {
                workersOnly = true;
            } else if (arg == "--rerun-only") {
                rerunOnly = true;
            } else {
                std::fprintf(
                    stderr,
                    "usage: batch_job_bench [--rows N] [--memory N] [--repeat N] [--pg CONN | --no-pg] "
                    "[--workers-only] [--rerun-only]\n");
                return 2;
            }
        }
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        const std::filesystem::path workDir =
            std::filesystem::temp_directory_path() / ("qeltraq-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        std::unique_ptr<PrivateServer> server;
        if (withPg && pg.empty()) {
            server = std::make_unique<PrivateServer>(workDir / "pg");
            pg = server->Connection();
        }
        if (!withPg) {
            pg.clear();
        }
        const std::string file = (workDir / "bench.sqlite").string();
        const std::string sqlite = "Driver=SQLite3;Database=" + file + ";JournalMode=WAL;SyncPragma=NORMAL";

        if (workersOnly) {
            WorkersTable(self, workDir.string(), file, sqlite, pg, repeat);
            server.reset();
            std::filesystem::remove_all(workDir);
            return 0;
        }
        std::printf("%-10s %9s  %-14s %10s %8s %8s %-9s %8s\n", "database", "rows", "run", "rows/s",
                    "x floor", "x ref", "ref", "peak MB");
        MakeInput(file, rows, pg);
        {
            odbc::Environment environment;
            odbc::Connection connection(environment);
            Open(connection, sqlite);
            std::printf("output records: %zu fields (\"Custom\"), %zu fields (\"Work Area 2 Only\", -wide)\n",
                        NarrowFields().size(), WideFields(connection).size());
        }
        // The re-run of a job's rejects beside the run that made them, at two sizes.
        const auto rerunGroup = [&](const char* database, const std::string& conn, bool textFiles) {
            const std::string suffix = textFiles ? "-text" : "";
            for (const long long size : {rows / 4, rows}) {
                Measure rejects;
                Measure rerun;
                for (int run = 0; run < repeat; ++run) {
                    MakeInput(file, size, !textFiles && conn == pg ? pg : "");
                    if (!textFiles && conn == pg) {
                        ClearOutputs(pg);
                    }
                    KeepBest(rejects, RunChild(self, "rejects" + suffix, conn, workDir.string()));
                    SpoilHalfTheRejects(conn, workDir.string(), textFiles);
                    KeepBest(rerun, RunChild(self, "rerun" + suffix, conn, workDir.string()));
                }
                PrintLine(database, size, "rejects" + suffix, rejects, 0, 0, "");
                PrintLine(database, size, "rerun" + suffix, rerun, 0, 0, "");
            }
        };
        if (rerunOnly) {
            rerunGroup("SQLite", sqlite, false);
            rerunGroup("SQLite", sqlite, true);
            if (!pg.empty()) {
                rerunGroup("PostgreSQL", pg, false);
            }
            server.reset();
            std::filesystem::remove_all(workDir);
            return 0;
        }
        // SQLite: the whole job against the fastest the driver allows; one-row INSERTs show the old write
        // path.
        for (const char* width : {"", "-wide"}) {
            std::map<std::string, Measure> m;
            for (int run = 0; run < repeat; ++run) {
                for (const std::string mode : {"floor-1", "floor-64", "job"}) {
                    MakeInput(file, rows, "");
                    KeepBest(m[mode], RunChild(self, mode + width, sqlite, workDir.string()));
                }
            }
            const double floor = std::min(m["floor-1"].Seconds, m["floor-64"].Seconds);
            for (const std::string mode : {"floor-1", "floor-64", "job"}) {
                PrintLine("SQLite", rows, mode + width, m[mode], floor, 0, "");
            }
        }
        Measure text;
        for (int run = 0; run < repeat; ++run) {
            MakeInput(file, rows, "");
            KeepBest(text, RunChild(self, "text", sqlite, workDir.string()));
        }
        PrintLine("SQLite", rows, "text", text, 0, 0, "");
        // The job followed by the processing page's read-back of its located rows for the results picture:
        // the job itself does nothing for the picture, the read-back comes after it.
        for (const std::string mode : {"job+picture", "text+picture"}) {
            MakeInput(file, rows, "");
            PrintLine("SQLite", rows, mode, RunChild(self, mode, sqlite, workDir.string()), 0, 0, "");
        }
        if (!pg.empty()) {
            for (const char* width : {"", "-wide"}) {
                std::map<std::string, Measure> m;
                for (int run = 0; run < repeat; ++run) {
                    for (const std::string mode : {"copy", "floor-1", "floor-64", "job"}) {
                        ClearOutputs(pg);
                        KeepBest(m[mode], RunChild(self, mode + width, pg, workDir.string()));
                    }
                }
                const double floor = std::min(m["floor-1"].Seconds, m["floor-64"].Seconds);
                for (const std::string mode : {"copy", "floor-1", "floor-64", "job"}) {
                    PrintLine("PostgreSQL", rows, mode + width, m[mode], floor, m["copy"].Seconds, "COPY");
                }
            }
        }
        rerunGroup("SQLite", sqlite, false);
        rerunGroup("SQLite", sqlite, true);
        if (!pg.empty()) {
            rerunGroup("PostgreSQL", pg, false);
        }
        if (memoryRows > 0) {
            std::printf("\npeak memory of the 12-field job:\n");
            // Beside each job, the same job followed by the results picture's read-back, which must not make
            // memory grow with the rows either.
            for (long long size : {rows, memoryRows}) {
                MakeInput(file, size, pg);
                for (const std::string mode : {"job", "job+picture", "text", "text+picture"}) {
                    MakeInput(file, size, "");
                    PrintLine("SQLite", size, mode, RunChild(self, mode, sqlite, workDir.string()), 0, 0, "");
                }
                if (!pg.empty()) {
                    for (const std::string mode : {"job", "job+picture"}) {
                        ClearOutputs(pg);
                        PrintLine("PostgreSQL", size, mode, RunChild(self, mode, pg, workDir.string()), 0, 0,
                                  "");
                    }
                }
            }
        }
        WorkersTable(self, workDir.string(), file, sqlite, pg, repeat);
        server.reset();
        std::filesystem::remove_all(workDir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "batch_job_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
