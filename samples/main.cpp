// qeltraq-make-sample: writes the sample database made from the reference engine's city, or one large
// address table for benchmarks.

#include "samples/SampleTables.h"
#include "samples/SqliteDatabase.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Writes the Qeltraq sample database (SQLite) from the reference engine's city."};
    std::string out;
    long long addresses = -1;
    std::string table = "BenchAddresses";
    app.add_option("--out", out, "SQLite file to write (created or updated)")->required();
    app.add_option("--addresses", addresses, "write only one table of this many valid addresses");
    app.add_option("--table", table, "name of that address table");
    CLI11_PARSE(app, argc, argv);
    try {
        qeltraq::samples::SqliteDatabase db(out);
        db.Execute("PRAGMA journal_mode=WAL");
        db.Execute("PRAGMA synchronous=NORMAL");
        if (addresses >= 0) {
            qeltraq::samples::WriteAddressTable(db, table, addresses);
            std::cout << "Wrote " << addresses << " addresses to table " << table << " of " << out << "\n";
            return 0;
        }
        for (const qeltraq::samples::Table& t : qeltraq::samples::SampleTables::Build()) {
            qeltraq::samples::WriteTable(db, t);
            std::cout << t.Name << ": " << t.Rows.size() << " rows\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "qeltraq-make-sample: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
