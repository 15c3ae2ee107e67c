/*
 * Implements import, export and running a job on a CSV file. Import loads a CSV file into a table
 * through gis::ImportCsv and reports the outcome. CsvInput prepares a job's input from a CSV file.
 * With --connect the file goes into that database; otherwise it goes into a private SQLite
 * database in a temporary folder that lives as long as the CsvInput object. In the private case
 * CsvInput rewrites the caller's connection string, and for a job that writes tables also its .TQO
 * path. ExportCommand and RunWithCsvInput both prepare such input first and then work from the
 * possibly rewritten options.
 */
#include "cli/GisCommands.h"

#include "cli/Connect.h"
#include "cli/JobLoading.h"
#include "gis/CsvImport.h"
#include "gis/ResultExport.h"
#include "job/Job.h"
#include "odbc/Odbc.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace qeltraq::cli {

namespace {

constexpr const char* Program = "qeltraq-batch: ";

// Opens the connection and reports a failure with secrets masked. Unlike OpenConnection it makes
// no check that a SQLite database file exists.
bool Connect(odbc::Connection& connection, const std::string& conn, std::ostream& err) {
    try {
        connection.Open(conn);
    } catch (const odbc::DatabaseError& error) {
        err << Program << "cannot connect to " << MaskSecrets(conn) << ": "
            << MaskSecrets(odbc::StateLine(error.First(), false) + " " +
                           odbc::ErrorLine(error.First(), false))
            << "\n";
        return false;
    }
    return true;
}

std::string SeparatorName(char separator) {
    // A tab is named "tab"; any other separator is shown as itself, such as ";".
    return separator == '\t' ? "tab" : std::string(1, separator);
}

// ROWS, when given, receives the count of rows imported.
bool Import(const std::string& file, const odbc::Connection& connection, const std::string& table,
            bool replace, const gis::ImportSettings& read, std::ostream& out, std::ostream& err,
            std::uint64_t* rows = nullptr) {
    const gis::CsvImportResult result = gis::ImportCsv(file, connection, table, replace, {}, read);
    // The row count is handed back before Ok is tested, so the caller gets it on failure too.
    if (rows != nullptr) {
        *rows = result.Rows;
    }
    if (!result.Ok) {
        err << Program << result.Message;
        // Each failure gets at most one hint: the encoding when the text is not UTF-8, else the
        // record size limit.
        if (result.NotUtf8) {
            // Excel's "CSV" and most files of older programs are in Windows' Western code page.
            err << " (--encoding cp1252?)";
        } else if (result.TooLong) {
            err << " (--max-record-size raises it)";
        }
        err << "\n";
        return false;
    }
    // "1 row", but "0 rows" and "2 rows".
    out << "Imported " << result.Rows << (result.Rows == 1 ? " row" : " rows") << " of " << file
        << " into the table " << table << " (" << result.Columns.size() << " text columns, ";
    // A file with a sheet name reports the sheet. Otherwise it reports the separator, and the
    // encoding only when it is not UTF-8.
    if (!result.Sheet.empty()) {
        out << "sheet " << result.Sheet << ")\n";
    } else {
        out << "separator " << SeparatorName(result.Separator)
            << (result.Encoding == "UTF-8" ? std::string() : ", from " + result.Encoding) << ")\n";
    }
    return true;
}

// A folder of the system's temporary directory, removed with everything in it on destruction.
class PrivateFolder {
  public:
    // mkdtemp replaces the XXXXXX in place with a unique name and makes the folder. On failure
    // path_ stays empty, which callers test through Path().
    PrivateFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qeltraq-csv.XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~PrivateFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            // Removes the folder and everything in it, ignoring any error.
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // Not copyable, so only one object ever removes the folder.
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

std::string AsTextFile(const std::string& name) {
    // "results" becomes "results.csv", while a name with any extension, such as "out.txt", is
    // kept.
    return std::filesystem::path(name).has_extension() ? name : name + ".csv";
}

// The job's input table as a CSV file: without --connect a private SQLite database holding the imported
// file (and, for a job made for tables, a text-mode copy of its .TQO in the same folder); with --connect
// the file imported into that database.
class CsvInput {
  public:
    // False after saying why on ERR.
    bool Prepare(std::string& connect, std::string& tqo, const std::string& tqi, const std::string& csvFile,
                 const gis::ImportSettings& read, bool replace, bool announce, std::ostream& out,
                 std::ostream& err) {
        // The job files as run takes them, .TQI/.TQO or their JSON forms; names in JSON need the table,
        // which is not made yet, so here only positions.
        Configuration config;
        OutputConfiguration output;
        if (!LoadJobFiles(tqi, tqo, nullptr, config, output, err)) {
            return false;
        }
        // The CSV file's table name must equal the job's input table; otherwise the import would
        // fill a table the job never reads.
        const std::string table = gis::TableNameFor(csvFile);
        if (config.InputTableName.Value != table) {
            err << Program << "the job reads the input table " << config.InputTableName.Value
                << ", but the file " << csvFile << " would be the table " << table
                << ": the file's base name must be the job's input table name\n";
            return false;
        }
        odbc::Environment environment;
        odbc::Connection connection(environment);
        std::uint64_t rows = 0;
        // With --connect the file goes into that database under the caller's replace choice, and
        // connect and tqo stay as given.
        if (!connect.empty()) {
            return Connect(connection, connect, err) &&
                   Import(csvFile, connection, table, replace, read, out, err, &rows) &&
                   HasRows(csvFile, rows, err);
        }
        folder_ = std::make_unique<PrivateFolder>();
        if (folder_->Path().empty()) {
            err << Program << "cannot make a temporary folder for the CSV file's database\n";
            return false;
        }
        // Rewrites the caller's connection string to the private database, so the later run or
        // export opens that database.
        connect = gis::SqliteConnectionString((folder_->Path() / "input.sqlite").string());
        // Swallows the import's report when announce is false.
        std::ostringstream quiet;
        if (!Connect(connection, connect, err) ||
            !Import(csvFile, connection, table, false, read, announce ? out : quiet, err, &rows) ||
            !HasRows(csvFile, rows, err)) {
            return false;
        }
        // A job that writes tables would write them into the private database, which is removed at
        // the end. So it is switched to text files with .csv names, and tqo is pointed at the
        // saved copy.
        if (output.WriteToTextFiles == 0) {
            output.WriteToTextFiles = 1;
            output.OutputTableName = AsTextFile(output.OutputTableName);
            output.ErrorTableName = AsTextFile(output.ErrorTableName);
            tqo = (folder_->Path() / "job.TQO").string();
            if (!output.SaveFile(tqo)) {
                err << Program << "cannot write the job's text-mode output configuration " << tqo << "\n";
                return false;
            }
            if (announce) {
                out << "Results go to the text files " << output.OutputTableName << " and "
                    << output.ErrorTableName << "\n";
            }
        }
        return true;
    }

  private:
    // A file of a header alone makes an empty table, which a job would take for a failure; say so first.
    static bool HasRows(const std::string& file, std::uint64_t rows, std::ostream& err) {
        if (rows == 0) {
            err << Program << file << " has a header and no rows: there is nothing to geocode\n";
            return false;
        }
        return true;
    }

    std::unique_ptr<PrivateFolder> folder_; // removed, with the database, when the command ends
};

} // namespace

// The table is the one --table names, else the one gis::TableNameFor derives from the file name.
int ImportCommand(const ImportOptions& options, std::ostream& out, std::ostream& err) {
    odbc::Environment environment;
    odbc::Connection connection(environment);
    if (!Connect(connection, options.Connect, err)) {
        return 2;
    }
    const std::string table = options.Table.empty() ? gis::TableNameFor(options.File) : options.Table;
    return Import(options.File, connection, table, options.Replace, options.Read, out, err) ? 0 : 2;
}

int ExportCommand(const ExportOptions& given, std::ostream& out, std::ostream& err) {
    // A copy, since Prepare rewrites Connect and Tqo.
    ExportOptions options = given;
    CsvInput input;
    if (!options.InputCsv.empty() && !input.Prepare(options.Connect, options.Tqo, options.Tqi,
                                                    options.InputCsv, options.Read, false, false, out, err)) {
        return 2;
    }
    // Empty only when neither --connect nor --input-csv supplied a connection.
    if (options.Connect.empty()) {
        err << Program << "export needs --connect or --input-csv (see qeltraq-batch --help)\n";
        return 2;
    }
    // The job files as run and check take them: .TQI/.TQO, or their JSON forms, whose names are resolved
    // against the job's table.
    Configuration config;
    OutputConfiguration output;
    // Job files that need a connection to load are loaded only once it is open. The others load
    // first, so a bad file fails before connecting.
    const bool byName = NeedsConnectionToLoad(options.Tqi, options.Tqo);
    if (!byName && !LoadJobFiles(options.Tqi, options.Tqo, nullptr, config, output, err)) {
        return 2;
    }
    odbc::Environment environment;
    odbc::Connection connection(environment);
    if (!OpenConnection(connection, options.Connect, err)) {
        return 2;
    }
    if (byName && !LoadJobFiles(options.Tqi, options.Tqo, &connection, config, output, err)) {
        return 2;
    }
    FixedPrompter prompter;
    Job job(connection, config, output, prompter);
    const JobCheck check = job.Check(true, options.Tqo);
    if (job.Engine() == nullptr) {
        // Without an engine only the first problem is reported.
        err << Program << check.Problems.front() << "\n";
        return 2;
    }
    for (const std::string& warning : check.Warnings) {
        err << "Warning: " << warning << "\n";
    }

    gis::ExportRequest request;
    request.Connection = &connection;
    request.Config = &config;
    request.Output = &output;
    request.Destination = options.To;
    request.Layer = options.Layer;
    request.Replace = options.Replace;
    // The job's input, output and error tables, followed by any list tables the check named.
    request.JobTables = {config.InputTableName.Value, output.OutputTableName, output.ErrorTableName};
    request.JobTables.insert(request.JobTables.end(), check.ListNames.begin(), check.ListNames.end());
    const gis::ExportResult result = gis::ExportResults(request);
    if (result.Status != 0) {
        err << Program << MaskSecrets(result.Message) << "\n";
        // A nonzero status from ExportResults becomes the exit status.
        return result.Status;
    }
    out << "Points from " << result.CoordinateFields
        << (result.Kind == gis::CoordinateKind::LatLong ? " (EPSG:4326)" : " (the reference city's X/Y)")
        << "\n";
    for (const std::string& line : result.Written) {
        out << line << "\n";
    }
    // Warns, without failing, when rows were found but none had usable coordinates.
    if (result.Points == 0 && result.WithoutGeometry > 0) {
        err << "Warning: no accepted row has usable coordinates in " << result.CoordinateFields << "\n";
    }
    return 0;
}

// Options are taken by value, so Prepare's rewritten connection and .TQO reach RunCommand without
// changing the caller's copy. `input` stays alive until RunCommand returns, which keeps the
// private database in place.
int RunWithCsvInput(RunOptions options, const std::string& csvFile, const gis::ImportSettings& read,
                    std::ostream& out, std::ostream& err, bool showProgress) {
    CsvInput input;
    if (!input.Prepare(options.Connect, options.Tqo, options.Tqi, csvFile, read, options.Replace, true, out,
                       err)) {
        return 2;
    }
    return RunCommand(options, out, err, showProgress);
}

} // namespace qeltraq::cli
