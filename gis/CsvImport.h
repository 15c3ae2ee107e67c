#pragma once
// A CSV file loaded into a new table of a database: the wizard's "CSV file..." and `qeltraq-batch import`.
// Qt-free; the wizard calls it on a worker thread with a progress callback.
//
//   odbc::Connection connection(environment);
//   connection.Open(SqliteConnectionBeside(csvPath), diag);         // the database the wizard names first
//   CsvImportResult result = ImportCsv(csvPath, connection, TableNameFor(csvPath), replace, progress);
//   if (!result.Ok) { show result.Message; }
//
// The table gets one text column per name of the header line, named exactly as the reader parses it
// (quoted through odbc::QuoteIdentifier). The whole file is read and checked first, so that a ragged row,
// an unclosed quote or a bad header touches no table; then the rows are inserted with bound parameters of
// one prepared statement, one transaction per commit group of at most CommitGroupRows rows. When the
// database refuses a row the open group is rolled back and the new table dropped: nothing is half-loaded.

#include "odbc/Connection.h"
#include "odbc/TransactionGroup.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qeltraq::gis {

// The rows of one commit group: the rows of the run's groups. (An import counts its groups; it keeps no
// clock.)
inline constexpr std::size_t CommitGroupRows = odbc::TransactionGroup::MaxRowsPerCommit;

struct CsvImportResult {
    bool Ok = false;
    // Why the import failed (one message, ready to show), or empty.
    std::string Message;
    // The table's columns, in order, and the count of rows loaded.
    std::vector<std::string> Columns;
    std::uint64_t Rows = 0;
    // The separator that was found (',', ';' or tab).
    char Separator = ',';
};

// Called after every commit group with the rows loaded so far; return false to cancel (the import then
// ends like a failure: the table is dropped, Message is "The import was cancelled.").
using CsvImportProgress = std::function<bool(std::uint64_t rowsLoaded)>;

// Loads PATH into a new table TABLE of CONNECTION. An existing table of that name is dropped first only
// when REPLACE is set; otherwise the import refuses and touches nothing.
CsvImportResult ImportCsv(const std::string& path, const odbc::Connection& connection,
                          const std::string& table, bool replace, const CsvImportProgress& progress = {});

// The checks of the first pass alone: the header's names and every record's field count. False with a
// message naming the line of the first fault.
bool CheckCsv(const std::string& path, std::vector<std::string>& columns, std::uint64_t& rows,
              char& separator, std::string& message);

// The table a CSV file becomes by default: its base name without the extension ("addresses.csv" ->
// "addresses").
std::string TableNameFor(const std::string& csvPath);

// The SQLite database beside a CSV file that the wizard offers (and names to the user) before it writes:
// the same folder and base name, extension ".sqlite" ("/data/addresses.csv" -> "/data/addresses.sqlite").
std::string SqliteDatabaseBeside(const std::string& csvPath);

// The ODBC connection string of a SQLite database file (driver SQLite3) with the settings of the sample
// data source: JournalMode=WAL, SyncPragma=NORMAL. A commit then writes the log without waiting for the
// disk, so that commit groups of 1,000 rows cost what one transaction costs (with the driver's defaults,
// each commit waits for the disk: about 25 ms here, 2.5 s for 100,000 rows).
std::string SqliteConnectionString(const std::string& databasePath);

} // namespace qeltraq::gis
