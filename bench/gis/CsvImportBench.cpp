// Importing a CSV file of 100,000 address rows (quoted fields, some with separators and quotes inside)
// into SQLite: ImportCsv through the ODBC driver beside the sqlite3 command-line shell's `.import` of the
// same file into a fresh database, rows per second side by side, each the best of five runs taken in turns.
// ImportCsv runs on a database with the project's SQLite settings (gis::SqliteConnectionString: WAL,
// SyncPragma NORMAL, as the sample data source), and once more with the driver's defaults for comparison.
// Exits 1 when ImportCsv is slower than half the shell's speed, the floor we hold it to.
//
//   csv_import_bench                          100,000 rows, best of 5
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
#include <sys/resource.h>
#include <sys/wait.h>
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

struct Timing {
    double Wall = -1; // seconds, best run
    double Cpu = -1;  // user + system seconds of that kind of run, best run
    void Keep(double wall, double cpu) {
        Wall = Wall < 0 ? wall : std::min(Wall, wall);
        Cpu = Cpu < 0 ? cpu : std::min(Cpu, cpu);
    }
};

double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One run of the shell's .import into a fresh database; false when the shell fails.
bool RunShell(const fs::path& dir, const std::string& csv, Timing& timing) {
    const std::string db = (dir / "shell.sqlite").string();
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const std::string command = ".import --csv " + csv + " addresses";
        execlp("sqlite3", "sqlite3", db.c_str(), command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return false;
    }
    timing.Keep(Seconds(start), CpuSeconds(usage));
    fs::remove(db);
    return true;
}

// One run of ImportCsv into a fresh database; false on failure.
bool RunImport(const fs::path& dir, const std::string& csv, bool driverDefaults, Timing& timing,
               std::uint64_t& rows) {
    const std::string db = (dir / (driverDefaults ? "defaults.sqlite" : "odbc.sqlite")).string();
    {
        qeltraq::odbc::Environment environment;
        qeltraq::odbc::Connection connection(environment);
        const std::string conn =
            driverDefaults ? "Driver=SQLite3;Database=" + db : qeltraq::gis::SqliteConnectionString(db);
        try {
            connection.Open(conn);
        } catch (const qeltraq::odbc::DatabaseError& error) {
            std::fprintf(stderr, "cannot open the database: %s\n", error.what());
            return false;
        }
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const Clock::time_point start = Clock::now();
        const qeltraq::gis::CsvImportResult result =
            qeltraq::gis::ImportCsv(csv, connection, "addresses", false);
        const double wall = Seconds(start);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        if (!result.Ok) {
            std::fprintf(stderr, "ImportCsv failed: %s\n", result.Message.c_str());
            return false;
        }
        rows = result.Rows;
        timing.Keep(wall, CpuSeconds(after) - CpuSeconds(before));
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(db + suffix);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long long rows = 100000;
    int runs = 5;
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

    // The shell and ImportCsv take turns, so that a busy machine slows both alike; each keeps its best run.
    std::uint64_t imported = 0;
    std::uint64_t importedDefaults = 0;
    Timing shell;
    Timing import;
    Timing defaults;
    bool ok = true;
    for (int run = 0; ok && run < runs; ++run) {
        ok = RunShell(dir, csv, shell) && RunImport(dir, csv, false, import, imported);
    }
    ok = ok && RunImport(dir, csv, true, defaults, importedDefaults);
    fs::remove_all(dir);
    if (!ok) {
        std::fprintf(stderr, "a run failed (is the sqlite3 shell installed?)\n");
        return 2;
    }

    const auto rate = [&](double seconds) { return static_cast<double>(rows) / seconds; };
    std::printf("CSV import of %lld rows into SQLite (best of %d runs; rows/s by the clock, CPU seconds)\n",
                rows, runs);
    std::printf("  %-52s %8.3f s %10.0f rows/s  cpu %.3f s\n",
                "sqlite3 shell .import (one transaction, defaults)", shell.Wall, rate(shell.Wall), shell.Cpu);
    std::printf("  %-52s %8.3f s %10.0f rows/s  cpu %.3f s  %.2f of the shell\n",
                "ImportCsv, 1,000-row commits, WAL + SyncPragma=NORMAL", import.Wall, rate(import.Wall),
                import.Cpu, shell.Wall / import.Wall);
    std::printf(
        "  %-52s %8.3f s %10.0f rows/s  cpu %.3f s  %.2f of the shell (one run: each commit waits for "
        "the disk)\n",
        "ImportCsv, 1,000-row commits, driver defaults", defaults.Wall, rate(defaults.Wall), defaults.Cpu,
        shell.Wall / defaults.Wall);
    if (imported != static_cast<std::uint64_t>(rows) ||
        importedDefaults != static_cast<std::uint64_t>(rows)) {
        std::printf("FAILED: %llu rows imported\n", static_cast<unsigned long long>(imported));
        return 1;
    }
    if (shell.Wall / import.Wall < 0.5) {
        std::printf("FAILED: slower than half the shell's speed\n");
        return 1;
    }
    return 0;
}
