// qeltraq-make-sample: writes the sample database made from the reference engine's city, or one large
// address table for benchmarks, and with --register makes it the user's data source QeltraqSample.

#include "qeltraq/Version.h"
#include "samples/DataSourceRegistration.h"
#include "samples/SampleTables.h"
#include "samples/SqliteDatabase.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Writes the Qeltraq sample database (SQLite) from the reference engine's city.",
                 "qeltraq-make-sample"};
    app.set_version_flag("--version", std::string("qeltraq-make-sample ") + qeltraq::Version);
    std::string out;
    // -1 means --addresses was not given. Any value of 0 or more selects the benchmark mode, so
    // --addresses 0 writes an empty address table.
    long long addresses = -1;
    std::string table = "BenchAddresses";
    bool registerSource = false;
    app.add_option("--out", out,
                   "SQLite file to write (created or updated; default with --register: "
                   "${XDG_DATA_HOME:-$HOME/.local/share}/qeltraq/sample.sqlite)");
    app.add_option("--addresses", addresses, "write only one table of this many valid addresses");
    app.add_option("--table", table, "name of that address table");
    app.add_flag("--register", registerSource,
                 "also register the file as the user data source QeltraqSample (in ~/.odbc.ini)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // CLI11 signals help and version by throwing Success; app.exit prints the text and returns
        // its success status.
        return app.exit(e); // --help and --version
    } catch (const CLI::ParseError& e) {
        // Status 2 for every usage error, as qeltraq-batch answers, rather than CLI11's own numbers.
        std::cerr << "qeltraq-make-sample: " << e.what() << " (see qeltraq-make-sample --help)\n";
        return 2;
    }
    // Only --register supplies a default path: DefaultSampleFile, the location shown in the --out
    // help.
    if (out.empty()) {
        if (!registerSource) {
            std::cerr << "qeltraq-make-sample: --out FILE or --register is required (see --help)\n";
            return 2;
        }
        out = qeltraq::samples::DefaultSampleFile();
    }
    try {
        // The per-user folder does not exist on a fresh account.
        const std::filesystem::path parent = std::filesystem::absolute(out).parent_path();
        std::filesystem::create_directories(parent);
        qeltraq::samples::SqliteDatabase db(out);
        // WAL mode is stored in the file and stays for later connections. With synchronous NORMAL,
        // the many row inserts sync to disk less often.
        db.Execute("PRAGMA journal_mode=WAL");
        db.Execute("PRAGMA synchronous=NORMAL");
        // The two modes are exclusive. With --addresses, --table names the one table written, and
        // the sample tables are not touched.
        if (addresses >= 0) {
            qeltraq::samples::WriteAddressTable(db, table, addresses);
            std::cout << "Wrote " << addresses << " addresses to table " << table << " of " << out << "\n";
        } else {
            // Tables are written and reported in the order Build returns them. A throw in any of
            // them ends the run with status 1, and tables already written stay in the file.
            for (const qeltraq::samples::Table& t : qeltraq::samples::SampleTables::Build()) {
                qeltraq::samples::WriteTable(db, t);
                std::cout << t.Name << ": " << t.Rows.size() << " rows\n";
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "qeltraq-make-sample: " << e.what() << "\n";
        return 1;
    }
    // Registration runs only after the file was written without an exception. A failed write has
    // already returned 1, so this run never registers a file it could not write.
    if (registerSource) {
        std::string error;
        if (!qeltraq::samples::RegisterSampleDataSource(out, error)) {
            std::cerr << "qeltraq-make-sample: could not register the data source "
                      << qeltraq::samples::SampleDataSourceName << ": " << error << "\n";
            return 1;
        }
        std::cout << "Data source " << qeltraq::samples::SampleDataSourceName << " -> "
                  << std::filesystem::absolute(out).lexically_normal().string() << "\n";
    }
    return 0;
}
