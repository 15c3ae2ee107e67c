// Importing a CSV file of 100,000 address rows (quoted fields, some with separators and quotes inside)
// into SQLite: ImportCsv through the ODBC driver beside the sqlite3 command-line shell's `.import` of the
// same file into a fresh database, rows per second side by side. Exits 1 when the import is slower than
// half the shell's speed (the floor of issue 16).
//
//   csv_import_bench                 100,000 rows
//   csv_import_bench --rows N        another size

#include "gis/CsvImport.h"
#include "odbc/Odbc.h"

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

} // namespace

int main(int argc, char** argv) {
    long long rows = 100000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0) {
            rows = std::atoll(argv[i + 1]);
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

    // The shell: one process, `.import` of the CSV into a new table named from the header line.
    const std::string shellDb = (dir / "shell.sqlite").string();
    const std::string command = "sqlite3 '" + shellDb + "' '.import --csv " + csv + " addresses' 2>&1";
    Clock::time_point start = Clock::now();
    const int status = std::system(command.c_str());
    const double shellSeconds = Seconds(start);
    if (status != 0) {
        std::fprintf(stderr, "sqlite3 .import failed (is the sqlite3 shell installed?)\n");
        fs::remove_all(dir);
        return 2;
    }

    // ImportCsv: the driver's defaults (as the shell's), commit groups of 1,000 rows.
    double importSeconds = 0;
    std::uint64_t imported = 0;
    {
        qeltraq::odbc::Environment environment;
        qeltraq::odbc::Connection connection(environment);
        qeltraq::odbc::Diagnostic diag;
        if (!connection.Open(qeltraq::gis::SqliteConnectionString((dir / "odbc.sqlite").string()) + (std::getenv("BENCH_CONN_EXTRA") ? std::getenv("BENCH_CONN_EXTRA") : ""), diag)) {
            std::fprintf(stderr, "cannot open the database: %s\n", diag.Message.c_str());
            fs::remove_all(dir);
            return 2;
        }
        start = Clock::now();
        const qeltraq::gis::CsvImportResult result = qeltraq::gis::ImportCsv(csv, connection, "addresses", false);
        importSeconds = Seconds(start);
        if (!result.Ok) {
            std::fprintf(stderr, "ImportCsv failed: %s\n", result.Message.c_str());
            fs::remove_all(dir);
            return 2;
        }
        imported = result.Rows;
    }
    fs::remove_all(dir);

    const double shellRate = static_cast<double>(rows) / shellSeconds;
    const double importRate = static_cast<double>(imported) / importSeconds;
    std::printf("CSV import of %lld rows into SQLite\n", rows);
    std::printf("  %-34s %8.3f s %12.0f rows/s\n", "sqlite3 shell .import", shellSeconds, shellRate);
    std::printf("  %-34s %8.3f s %12.0f rows/s  (%.2f of the shell's speed)\n", "ImportCsv (ODBC, 1,000-row groups)",
                importSeconds, importRate, importRate / shellRate);
    if (imported != static_cast<std::uint64_t>(rows)) {
        std::printf("FAILED: %llu rows imported\n", static_cast<unsigned long long>(imported));
        return 1;
    }
    if (importRate < shellRate / 2) {
        std::printf("FAILED: slower than half the shell's speed\n");
        return 1;
    }
    return 0;
}
