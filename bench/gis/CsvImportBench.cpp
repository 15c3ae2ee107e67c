// Importing a CSV file of 100,000 address rows (quoted fields, some with separators and quotes inside)
// into SQLite: ImportCsv through the ODBC driver beside the sqlite3 command-line shell's `.import` of the
// same file into a fresh database, rows per second side by side, each the best of three runs. ImportCsv
// runs on a database with the project's SQLite settings (gis::SqliteConnectionString: WAL, SyncPragma
// NORMAL, as the sample data source), and once more with the driver's defaults for comparison. Exits 1
// when ImportCsv is slower than half the shell's speed (the floor of issue 16).
//
//   csv_import_bench                          100,000 rows, best of 3
//   csv_import_bench --rows N --runs K

#include "gis/CsvImport.h"
#include "odbc/Odbc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void WriteCsv(const std::string& path, long long rows) {
    std::ofstream file(path, std::ios::binary);
    file << "Id,HouseNumber,StreetName,Borough,ZipCode,Unit,Amount,Note\n";
    const char* streets[] = {"1 STREET", "MARKET ST", "ALDER AVENUE", "O'DELL PLACE", "CEDAR AVE"};
    for (long long i = 1; i <= rows; ++i) {
        file << i << "," << 100 + (i % 60) * 2 + 1 << ",\"" << streets[i % 5] << "\"," << 1 + i % 5 << ","
             << 10010 + i % 6 << ",";
        if (i % 7 == 0) {
            file << "\"APT \"\"" << i % 30 << "\"\"\"";
        }
        file << "," << (i % 1000) / 10.0 << ",\"" << (i % 11 == 0 ? "corner, north side" : "row") << "\"\n";
    }
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of RUNS timings of the shell's .import into a fresh database; negative when the shell fails.
double ShellSeconds(const fs::path& dir, const std::string& csv, int runs) {
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const std::string db = (dir / ("shell" + std::to_string(run) + ".sqlite")).string();
        const std::string command = "sqlite3 '" + db + "' '.import --csv " + csv + " addresses' 2>&1";
        const Clock::time_point start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            return -1;
        }
        const double seconds = Seconds(start);
        best = best < 0 ? seconds : std::min(best, seconds);
        fs::remove(db);
    }
    return best;
}

// The best of RUNS timings of ImportCsv into a fresh database of CONNECTIONSTRING(path); negative on failure.
double ImportSeconds(const fs::path& dir, const std::string& csv, int runs, bool driverDefaults,
                     std::uint64_t& rows) {
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const std::string db =
            (dir / ((driverDefaults ? "defaults" : "odbc") + std::to_string(run) + ".sqlite")).string();
        qeltraq::odbc::Environment environment;
        qeltraq::odbc::Connection connection(environment);
        qeltraq::odbc::Diagnostic diag;
        const std::string conn =
            driverDefaults ? "Driver=SQLite3;Database=" + db : qeltraq::gis::SqliteConnectionString(db);
        if (!connection.Open(conn, diag)) {
            std::fprintf(stderr, "cannot open the database: %s\n", diag.Message.c_str());
            return -1;
        }
        const Clock::time_point start = Clock::now();
        const qeltraq::gis::CsvImportResult result =
            qeltraq::gis::ImportCsv(csv, connection, "addresses", false);
        const double seconds = Seconds(start);
        if (!result.Ok) {
            std::fprintf(stderr, "ImportCsv failed: %s\n", result.Message.c_str());
            return -1;
        }
        rows = result.Rows;
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    long long rows = 100000;
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0) {
            rows = std::atoll(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    char pattern[] = "/tmp/qeltraq-csv-bench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path dir(pattern);
    const std::string csv = (dir / "addresses.csv").string();
    WriteCsv(csv, rows);

    std::uint64_t imported = 0;
    std::uint64_t importedDefaults = 0;
    const double shell = ShellSeconds(dir, csv, runs);
    const double import = ImportSeconds(dir, csv, runs, false, imported);
    const double defaults = ImportSeconds(dir, csv, 1, true, importedDefaults);
    fs::remove_all(dir);
    if (shell < 0) {
        std::fprintf(stderr, "sqlite3 .import failed (is the sqlite3 shell installed?)\n");
        return 2;
    }
    if (import < 0 || defaults < 0) {
        return 2;
    }

    const auto rate = [&](double seconds) { return static_cast<double>(rows) / seconds; };
    std::printf("CSV import of %lld rows into SQLite (best of %d runs)\n", rows, runs);
    std::printf("  %-52s %8.3f s %10.0f rows/s\n", "sqlite3 shell .import (one transaction, defaults)", shell,
                rate(shell));
    std::printf("  %-52s %8.3f s %10.0f rows/s  %.2f of the shell\n",
                "ImportCsv, 1,000-row commits, WAL + SyncPragma=NORMAL", import, rate(import),
                shell / import);
    std::printf(
        "  %-52s %8.3f s %10.0f rows/s  %.2f of the shell (one run; each commit waits for the disk)\n",
        "ImportCsv, 1,000-row commits, driver defaults", defaults, rate(defaults), shell / defaults);
    if (imported != static_cast<std::uint64_t>(rows) ||
        importedDefaults != static_cast<std::uint64_t>(rows)) {
        std::printf("FAILED: %llu rows imported\n", static_cast<unsigned long long>(imported));
        return 1;
    }
    if (shell / import < 0.5) {
        std::printf("FAILED: slower than half the shell's speed\n");
        return 1;
    }
    return 0;
}
