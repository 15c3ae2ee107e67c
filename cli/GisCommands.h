#pragma once
// qeltraq-batch import, export, and run --input: the front ends of gis/ (CSV files and workbooks in, GIS
// layers out).

#include "cli/RunCommand.h"
#include "gis/CsvImport.h"

#include <iosfwd>
#include <string>

namespace qeltraq::cli {

struct ImportOptions {
    std::string File;    // the CSV file or workbook
    std::string Connect; // the database it goes into
    std::string Table;   // the new table; empty: the file's base name
    bool Replace = false;
    gis::ImportSettings Read; // --encoding, --sheet, --max-record-size
};

// Exit status: 0 imported, 2 nothing imported (unreadable or ragged file, text that is no UTF-8, table
// exists, no connection).
int ImportCommand(const ImportOptions& options, std::ostream& out, std::ostream& err);

struct ExportOptions {
    std::string Connect;      // the job's database; may be left out with InputCsv
    std::string InputCsv;     // the job was run with --input FILE (without --connect: its text files)
    gis::ImportSettings Read; // how that file was read
    std::string Tqi;
    std::string Tqo;
    std::string To;    // FILE.gpkg, FILE.geojson, FILE.fgb or PG:...
    std::string Layer; // the point layer's name; empty: the output table's
    bool Replace = false;
};

// Exit status: 0 written, 2 nothing written (among others: the output fields hold no coordinates). With
// InputCsv the input table is the CSV file again, as for run --input-csv, so that a job run that way finds
// its text files and the input columns of its rejects.
int ExportCommand(const ExportOptions& options, std::ostream& out, std::ostream& err);

// run --input FILE (a CSV file or a workbook; --input-csv is its older name): the job's input table is the
// file, whose base name must be the job's input table name. Without --connect it is imported into a private
// SQLite database (removed afterwards) and the results go to text files (a job made for tables writes
// OutputTableName.csv and ErrorTableName.csv in the current folder); with --connect it is imported into that
// database (an existing table of that name is replaced only with --replace) and the job runs there as it is.
int RunWithCsvInput(RunOptions options, const std::string& csvFile, const gis::ImportSettings& read,
                    std::ostream& out, std::ostream& err, bool showProgress);

} // namespace qeltraq::cli
