#pragma once
// A CSV file or a sheet of a workbook (.xlsx, .ods) loaded into a new table of a database: the wizard's
// "Spreadsheet or CSV file..." and `qeltraq-batch import`. Qt-free; the wizard calls it with a progress
// callback.
//
//   odbc::Connection connection(environment);
//   connection.Open(SqliteConnectionString(SqliteDatabaseBeside(path)));  // the database the wizard names
//   CsvImportResult result = ImportCsv(path, connection, TableNameFor(path), replace, progress);
//   if (!result.Ok) { show result.Message; }
//
// The table gets one text column per name of the header line (or row), named exactly as the reader parses
// it (quoted through odbc::QuoteIdentifier). The input is opened once (gis/InputFile.h: a pipe or a FIFO is
// copied aside as it is read) and read and checked whole first, so that a ragged row, an unclosed quote,
// text that is no UTF-8, a NUL byte, a record over the size limit or a bad header touches no table; then
// the rows are inserted with bound parameters of one prepared statement, one transaction per commit group
// of at most CommitGroupRows rows. When the database refuses a row the open group is rolled back and the
// new table dropped: nothing is half-loaded. A name the database would cut or change is refused, not
// changed. On SQLite the database is put in WAL mode, so that a job reads the table on a second
// connection while it writes its results.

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

// The longest record a CSV file may hold by default (a line, or the lines of a record with line breaks in
// quoted fields): larger ones are refused rather than read into memory without end.
inline constexpr std::size_t DefaultMaxRecordBytes = std::size_t{1} << 20;

// How the file is read.
struct ImportSettings {
    // A CSV file's encoding, by any name iconv knows ("cp1252", "latin1", "utf-16"); empty: UTF-8, or UTF-16
    // when the file begins with a UTF-16 byte-order mark.
    std::string Encoding;
    // A workbook's sheet; empty: the first.
    std::string Sheet;
    // The longest record of a CSV file, in bytes.
    std::size_t MaxRecordBytes = DefaultMaxRecordBytes;
};

struct CsvImportResult {
    bool Ok = false;
    // Why the import failed (one message, ready to show), or empty.
    std::string Message;
    // The table's columns, in order, and the count of rows loaded.
    std::vector<std::string> Columns;
    std::uint64_t Rows = 0;
    // The separator that was found (',', ';' or tab), for a CSV file.
    char Separator = ',';
    // The sheet that was read, for a workbook; empty for a CSV file.
    std::string Sheet;
    // The encoding a CSV file was read in ("UTF-8", "UTF-16", or the one named).
    std::string Encoding;
    // Why nothing was imported, where a front end has advice: the text was no UTF-8 and no encoding was
    // named; a record was longer than the limit.
    bool NotUtf8 = false;
    bool TooLong = false;
};

// Called after every commit group with the rows loaded so far; return false to cancel (the import then
// ends like a failure: the table is dropped, Message is "The import was cancelled.").
using CsvImportProgress = std::function<bool(std::uint64_t rowsLoaded)>;

// Loads PATH (a CSV file; an .xlsx or .ods workbook by its name, or by its content when the name has no
// extension) into a new table TABLE of CONNECTION. An existing table of that name is dropped first only
// when REPLACE is set; otherwise the import refuses and touches nothing.
CsvImportResult ImportCsv(const std::string& path, const odbc::Connection& connection,
                          const std::string& table, bool replace, const CsvImportProgress& progress = {},
                          const ImportSettings& settings = {});

// The table a file becomes by default: its base name without the extension ("addresses.csv" ->
// "addresses").
std::string TableNameFor(const std::string& csvPath);

// The SQLite database beside a CSV file or workbook that the wizard offers (and names to the user) before it
// writes: the same folder and base name, extension ".sqlite" ("/data/addresses.csv" ->
// "/data/addresses.sqlite").
std::string SqliteDatabaseBeside(const std::string& csvPath);

// The ODBC connection string of a SQLite database file (driver SQLite3) with the settings of the sample
// data source: JournalMode=WAL, SyncPragma=NORMAL. A commit then writes the log without waiting for the
// disk, so that commit groups of 1,000 rows cost what one transaction costs (with the driver's defaults,
// each commit waits for the disk: about 25 ms here, 2.5 s for 100,000 rows).
std::string SqliteConnectionString(const std::string& databasePath);

} // namespace qeltraq::gis
