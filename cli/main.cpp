// qeltraq-batch: the headless front end. Each subcommand parses its own options here and hands over to one
// function in its own unit (show and make: cli/JobFileJson.h).
//
// To add a subcommand: declare its options below (a few lines), add one line to the dispatch at the end of
// main, and describe it in share/man/qeltraq-batch.1 and share/bash-completion/qeltraq-batch. Exit status:
// 0 success, 2 usage errors and anything that stops a command from starting.

#include "cli/CheckCommand.h"
#include "cli/Connect.h"
#include "cli/DescribeCommand.h"
#include "cli/GisCommands.h"
#include "cli/JobFileJson.h"
#include "cli/MakeCommand.h"
#include "cli/RerunCommand.h"
#include "cli/RunCommand.h"
#include "cli/SliceCommands.h"
#include "job/JobSlices.h"
#include "qeltraq/Version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A filter that accepts every subcommand makes CLI11 return all declared ones, not only those
// given on the command line.
std::vector<CLI::App*> Subcommands(CLI::App& app) {
    return app.get_subcommands([](const CLI::App*) { return true; });
}

// check_name matches aliases too, so "status" finds summary.
CLI::App* FindSubcommand(CLI::App& app, const std::string& name) {
    const std::vector<CLI::App*> all = Subcommands(app);
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const CLI::App* s) { return s->check_name(name); });
    return found == all.end() ? nullptr : *found;
}

// "show, make, ..." in the order of --help, so that a mistyped name is answered with the right ones.
std::string SubcommandList(CLI::App& app) {
    std::string list;
    for (const CLI::App* s : Subcommands(app)) {
        list += (list.empty() ? "" : ", ") + s->get_name();
    }
    return list;
}

// How import, and run and export with --input, read the file: one set of options for all three.
void AddReadOptions(CLI::App& command, qeltraq::gis::ImportSettings& read) {
    command.add_option(
        "--encoding", read.Encoding,
        "the CSV file's encoding, by iconv's names: cp1252, latin1, utf-16, ... (default: UTF-8, "
        "or UTF-16 with a byte-order mark)");
    command.add_option("--sheet", read.Sheet, "the workbook's sheet (default: the first)");
    command
        .add_option("--max-record-size", read.MaxRecordBytes,
                    "the longest record (line) of a CSV file, in bytes, or with K, M, G (default 1M)")
        ->transform(CLI::AsSizeValue(false));
}

// Always status 2, the usage-error status.
int UnknownSubcommand(CLI::App& app, const std::string& name) {
    std::cerr << "qeltraq-batch: unknown subcommand '" << name
              << "'; the subcommands are: " << SubcommandList(app) << " (see qeltraq-batch help)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Qeltraq Corvel Edition: runs saved geocoding jobs and shows or makes job files as JSON.",
                 "qeltraq-batch"};
    // Exactly one subcommand per invocation, so at most one of the branches after parsing is
    // taken.
    app.require_subcommand(1);
    // The engine library exports only its one call and says no version of its own, so this is the program's.
    app.set_version_flag("--version", std::string("qeltraq-batch ") + qeltraq::Version);

    // show FILE.TQI|FILE.TQO
    std::string showPath;
    CLI::App* show = app.add_subcommand("show", "Print a job file (.TQI or .TQO) as JSON.");
    // required() makes a missing FILE a parse error, answered with status 2.
    show->add_option("FILE", showPath, "the job file; its kind follows from the extension")->required();

    // make FILE.json OUT.TQI|OUT.TQO [--connect CONN | --connect-file FILE] [--tqi JOB]
    qeltraq::cli::MakeOptions makeOptions;
    CLI::App* make = app.add_subcommand("make", "Write a job file from JSON (in the shape printed by show).");
    make->add_option("JSON", makeOptions.Json, "the JSON file, or - for standard input")->required();
    make->add_option("OUT", makeOptions.Out, "the job file to write; its kind follows from the extension")
        ->required();
    make->add_option("--connect", makeOptions.Connect,
                     "the job's database, to resolve column and field names (or use --connect-file, or "
                     "QELTRAQ_CONNECT)");
    make->add_option("--connect-file", makeOptions.ConnectFile,
                     "a file whose first line is the connection string");
    make->add_option("--tqi", makeOptions.Tqi,
                     "for a .TQO naming fields: the job's input configuration (.TQI or .json)");

    // run (--connect CONN | --input FILE) --tqi JOB.TQI --tqo JOB.TQO [--replace | --resume]
    qeltraq::cli::RunOptions runOptions;
    // A non-empty value sends run to RunWithCsvInput instead of a database run.
    std::string runInputCsv;
    qeltraq::gis::ImportSettings runRead;
    CLI::App* run = app.add_subcommand("run", "Run a saved job against a database.");
    // One variable serves --connect-file for every subcommand that takes it; since only one
    // subcommand is parsed, it holds that one's value.
    std::string connectFile;
    run->add_option(
        "--connect", runOptions.Connect,
        "ODBC connection string, or a data source name (or use --connect-file, or QELTRAQ_CONNECT)");
    run->add_option("--connect-file", connectFile, "a file whose first line is the connection string");
    // --input and --input-csv are two names of one option.
    run->add_option("--input,--input-csv", runInputCsv,
                    "the input table as a CSV file or workbook (.xlsx, .ods) named like it (into a private "
                    "SQLite database, results to text files, unless --connect is given)");
    AddReadOptions(*run, runRead);
    run->add_option("--tqi", runOptions.Tqi, "the input configuration (.TQI, or its JSON form .json)")
        ->required();
    run->add_option("--tqo", runOptions.Tqo, "the output configuration (.TQO, or its JSON form .json)")
        ->required();
    // Kept so that --resume can exclude it: giving both is a parse error.
    CLI::Option* runReplace = run->add_flag("--replace", runOptions.Replace,
                                            "replace existing output, error and list tables or files");
    run->add_flag("--resume", runOptions.Resume,
                  "take up the job's stopped run where its last commit ended, adding to its tables or files")
        ->excludes(runReplace);
    run->add_option("--summary", runOptions.Summary, "also write the summary as JSON to this file");
    run->add_flag("--csv-header", runOptions.CsvHeader,
                  "begin the output and error text files with a line of field names");
    // The range is checked only when --workers is given; otherwise Workers stays 0, which stands
    // for the cores this process may use.
    run->add_option(
           "--workers", runOptions.Workers,
           "engine worker processes (default: the cores this process may use, for an engine slow enough "
           "to gain from them; 1 answers every row in this process)")
        ->check(CLI::Range(1, 1024));
    // WorkerTimeout keeps its default of 300 when the option is not given.
    run->add_option("--worker-timeout", runOptions.WorkerTimeout,
                    "seconds one engine call may take before its worker is taken to hang (default 300)")
        ->check(CLI::Range(1, 86400));
    // Kept as text here and split into K and N by ParseSlice only after parsing, once run is known
    // to be chosen.
    std::string runSlice;
    run->add_option(
        "--slice", runSlice,
        "answer only slice K of N (0 <= K < N) of a job made ready by prepare, adding its rows to "
        "the job's tables");

    // functions
    CLI::App* functions =
        app.add_subcommand("functions", "List the fifteen functions, what they read and write.");

    // describe ID [--json]
    std::string describeId;
    bool describeJson = false;
    CLI::App* describe = app.add_subcommand(
        "describe", "Print every setting a function reads and the output fields it offers.");
    describe->add_option("ID", describeId, "the function identifier, such as F1E")->required();
    describe->add_flag("--json", describeJson, "print JSON");

    // check --connect CONN --tqi JOB.TQI --tqo JOB.TQO [--rows N]
    qeltraq::cli::RunOptions checkOptions;
    // Five rows unless --rows is given.
    std::size_t checkRows = 5;
    CLI::App* check = app.add_subcommand(
        "check", "Check a job without writing anything, and show its first rows through the engine.");
    check->add_option("--connect", checkOptions.Connect, "ODBC connection string, or a data source name");
    check->add_option("--connect-file", connectFile, "a file whose first line is the connection string");
    check->add_option("--tqi", checkOptions.Tqi, "the input configuration (.TQI or .json)")->required();
    check->add_option("--tqo", checkOptions.Tqo, "the output configuration (.TQO or .json)")->required();
    check->add_option("--rows", checkRows, "how many rows to send through the engine (default 5)");
    // The flag only tells the check to judge existing tables as run would with --replace; check
    // writes nothing.
    check->add_flag("--replace", checkOptions.Replace,
                    "as for run: existing tables or files would be replaced");

    // rerun --connect CONN --tqi JOB.TQI --tqo JOB.TQO
    qeltraq::cli::RunOptions rerunOptions;
    CLI::App* rerun = app.add_subcommand(
        "rerun", "Send a job's rejects (as corrected in its error table or file) through the engine again; "
                 "rows that now pass move to the output with their record ids.");
    rerun->add_option(
        "--connect", rerunOptions.Connect,
        "ODBC connection string, or a data source name (or use --connect-file, or QELTRAQ_CONNECT)");
    rerun->add_option("--connect-file", connectFile, "a file whose first line is the connection string");
    rerun->add_option("--tqi", rerunOptions.Tqi, "the input configuration (.TQI, or its JSON form .json)")
        ->required();
    rerun->add_option("--tqo", rerunOptions.Tqo, "the output configuration (.TQO, or its JSON form .json)")
        ->required();

    // prepare --connect CONN --tqi JOB.TQI --tqo JOB.TQO [--replace]
    qeltraq::cli::RunOptions prepareOptions;
    CLI::App* prepare = app.add_subcommand(
        "prepare",
        "Make a job ready to run as slices (run --slice K/N): check it, create its output, error and "
        "list tables and record it with the input's row count.");
    prepare->add_option(
        "--connect", prepareOptions.Connect,
        "ODBC connection string, or a data source name (or use --connect-file, or QELTRAQ_CONNECT)");
    prepare->add_option("--connect-file", connectFile, "a file whose first line is the connection string");
    prepare->add_option("--tqi", prepareOptions.Tqi, "the input configuration (.TQI, or its JSON form .json)")
        ->required();
    prepare
        ->add_option("--tqo", prepareOptions.Tqo, "the output configuration (.TQO, or its JSON form .json)")
        ->required();
    // prepare has no --slice or --resume; its Replace reaches PrepareCommand through
    // prepareOptions.
    prepare->add_flag("--replace", prepareOptions.Replace, "replace existing output, error and list tables");

    // summary --connect CONN --tqi JOB.TQI --tqo JOB.TQO
    qeltraq::cli::RunOptions summaryOptions;
    CLI::App* summary = app.add_subcommand(
        "summary", "Show which slices of a prepared job are done, running, failed or not started, and the "
                   "job's rows by code once all are done.");
    // summary is reachable as status as well, in parsing and in help.
    summary->alias("status");
    summary->add_option(
        "--connect", summaryOptions.Connect,
        "ODBC connection string, or a data source name (or use --connect-file, or QELTRAQ_CONNECT)");
    summary->add_option("--connect-file", connectFile, "a file whose first line is the connection string");
    summary->add_option("--tqi", summaryOptions.Tqi, "the input configuration (.TQI, or its JSON form .json)")
        ->required();
    summary
        ->add_option("--tqo", summaryOptions.Tqo, "the output configuration (.TQO, or its JSON form .json)")
        ->required();

    // import FILE --connect CONN [--table NAME] [--replace] [--encoding NAME] [--sheet NAME]
    qeltraq::cli::ImportOptions importOptions;
    CLI::App* import = app.add_subcommand(
        "import", "Load a CSV file or a sheet of a workbook (.xlsx, .ods) into a new table (text columns).");
    import
        ->add_option("FILE", importOptions.File,
                     "the CSV file (',', ';' or tab, header line first) or workbook (header row first); "
                     "/dev/stdin, a FIFO or <(command) are read once too")
        ->required();
    import->add_option(
        "--connect", importOptions.Connect,
        "ODBC connection string, or a data source name (or use --connect-file, or QELTRAQ_CONNECT)");
    import->add_option("--connect-file", connectFile, "a file whose first line is the connection string");
    import->add_option("--table", importOptions.Table, "the table to create (default: the file's base name)");
    import->add_flag("--replace", importOptions.Replace, "replace an existing table of that name");
    // import reads files with the same options as run and export.
    AddReadOptions(*import, importOptions.Read);

    // export (--connect CONN | --input-csv FILE.csv) --tqi JOB.TQI --tqo JOB.TQO --to DEST [--layer NAME]
    qeltraq::cli::ExportOptions exportOptions;
    CLI::App* exportCommand = app.add_subcommand("export", "Write a finished job's results as GIS layers.");
    exportCommand->add_option("--connect", exportOptions.Connect,
                              "the job's database (or use --connect-file, or QELTRAQ_CONNECT)");
    exportCommand->add_option("--connect-file", connectFile,
                              "a file whose first line is the connection string");
    exportCommand->add_option("--input,--input-csv", exportOptions.InputCsv,
                              "the CSV file or workbook of a job run with --input");
    AddReadOptions(*exportCommand, exportOptions.Read);
    exportCommand
        ->add_option("--tqi", exportOptions.Tqi, "the input configuration (.TQI, or its JSON form .json)")
        ->required();
    exportCommand
        ->add_option("--tqo", exportOptions.Tqo, "the output configuration (.TQO, or its JSON form .json)")
        ->required();
    // required(): an export without a destination is a parse error.
    exportCommand->add_option("--to", exportOptions.To, "FILE.gpkg, FILE.geojson, FILE.fgb or PG:CONNECTION")
        ->required();
    exportCommand->add_option("--layer", exportOptions.Layer,
                              "the point layer (default: the output table's name)");
    exportCommand->add_flag("--replace", exportOptions.Replace, "replace existing files or tables");

    // help [SUBCOMMAND]
    std::string helpTopic;
    CLI::App* help = app.add_subcommand("help", "Print the usage of qeltraq-batch, or of one subcommand.");
    help->add_option("SUBCOMMAND", helpTopic, "the subcommand whose options to print");

    // CLI11 would take a first word that names no subcommand for a stray argument and only say that a
    // subcommand is required; name it instead. Options come only after the subcommand, so it is argv[1].
    if (argc > 1 && argv[1][0] != '-' && FindSubcommand(app, argv[1]) == nullptr) {
        return UnknownSubcommand(app, argv[1]);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // For any other parse error the subcommands are listed only when none was recognized; the
        // status is 2.
        std::cerr << "qeltraq-batch: " << e.what();
        if (app.get_subcommands().empty()) {
            std::cerr << "; the subcommands are: " << SubcommandList(app);
        }
        std::cerr << " (see qeltraq-batch help)\n";
        return 2;
    }

    if (*help) {
        if (helpTopic.empty()) {
            // The whole program's usage, not the help subcommand's own, which app.help() would delegate to.
            std::cout << app.get_formatter()->make_help(&app, "qeltraq-batch", CLI::AppFormatMode::Normal);
            return 0;
        }
        // The topic is looked up among all subcommands, aliases included, so "help status" prints
        // summary's usage.
        const CLI::App* topic = FindSubcommand(app, helpTopic);
        if (topic == nullptr) {
            return UnknownSubcommand(app, helpTopic);
        }
        std::cout << topic->help("qeltraq-batch");
        return 0;
    }

    if (*show) {
        return qeltraq::jobjson::ShowJobFile(showPath, std::cout, std::cerr);
    }
    if (*make) {
        return qeltraq::cli::MakeCommand(makeOptions, std::cerr);
    }
    // Every command that connects takes --connect, then --connect-file, then QELTRAQ_CONNECT.
    if (*import) {
        // ConnectionStringFrom writes the chosen string back into the same Connect field; when it
        // returns false the command does not start, with status 2.
        if (!qeltraq::cli::ConnectionStringFrom(importOptions.Connect, connectFile, importOptions.Connect,
                                                std::cerr)) {
            return 2;
        }
        return qeltraq::cli::ImportCommand(importOptions, std::cout, std::cerr);
    }
    if (*exportCommand) {
        // A job run from a CSV file has a database of its own unless one is named, as with run.
        const bool named = !exportOptions.Connect.empty() || !connectFile.empty();
        // With --input and no connection named, resolution is skipped and ExportCommand gets an
        // empty Connect; QELTRAQ_CONNECT is then not consulted.
        if ((exportOptions.InputCsv.empty() || named) &&
            !qeltraq::cli::ConnectionStringFrom(exportOptions.Connect, connectFile, exportOptions.Connect,
                                                std::cerr)) {
            return 2;
        }
        return qeltraq::cli::ExportCommand(exportOptions, std::cout, std::cerr);
    }
    if (*rerun) {
        // Progress is shown only when standard error is a terminal.
        return qeltraq::cli::ConnectionStringFrom(rerunOptions.Connect, connectFile, rerunOptions.Connect,
                                                  std::cerr)
                   ? qeltraq::cli::RerunCommand(rerunOptions, std::cout, std::cerr,
                                                isatty(STDERR_FILENO) != 0)
                   : 2;
    }
    if (*prepare) {
        return qeltraq::cli::ConnectionStringFrom(prepareOptions.Connect, connectFile, prepareOptions.Connect,
                                                  std::cerr)
                   ? qeltraq::cli::PrepareCommand(prepareOptions, std::cout, std::cerr)
                   : 2;
    }
    if (*summary) {
        return qeltraq::cli::ConnectionStringFrom(summaryOptions.Connect, connectFile, summaryOptions.Connect,
                                                  std::cerr)
                   ? qeltraq::cli::SliceSummaryCommand(summaryOptions, std::cout, std::cerr)
                   : 2;
    }
    // The slice checks come before the CSV branch, so --slice with --input is refused rather than
    // ignored.
    std::uint32_t sliceIndex = 0;
    std::uint32_t sliceCount = 0;
    if (*run && !runSlice.empty()) {
        // "0/4" is accepted; anything ParseSlice refuses stops with status 2 before any connection
        // is made.
        if (!qeltraq::ParseSlice(runSlice, sliceIndex, sliceCount)) {
            std::cerr << "qeltraq-batch: --slice " << runSlice
                      << ": give K/N with 0 <= K < N, such as 0/4 (see qeltraq-batch help run)\n";
            return 2;
        }
        if (!runInputCsv.empty()) {
            std::cerr
                << "qeltraq-batch: --slice takes a job prepared in a database (--connect), not --input-csv\n";
            return 2;
        }
        // A slice replaces only its own staging tables; the job's tables are replaced only by
        // prepare.
        if (runOptions.Replace) {
            std::cerr << "qeltraq-batch: --slice replaces only the slice's own rows; --replace belongs to "
                         "prepare\n";
            return 2;
        }
    }
    // A CSV run skips connection resolution here, so without --connect it gets a database of its
    // own.
    if (*run && !runInputCsv.empty()) {
        return qeltraq::cli::RunWithCsvInput(runOptions, runInputCsv, runRead, std::cout, std::cerr,
                                             isatty(STDERR_FILENO) != 0);
    }
    if (*functions) {
        return qeltraq::cli::FunctionsCommand(std::cout);
    }
    if (*describe) {
        return qeltraq::cli::DescribeCommand(describeId, describeJson, std::cout, std::cerr);
    }
    if (*check) {
        if (!qeltraq::cli::ConnectionStringFrom(checkOptions.Connect, connectFile, checkOptions.Connect,
                                                std::cerr)) {
            return 2;
        }
        return qeltraq::cli::CheckCommand(checkOptions, checkRows, std::cout, std::cerr);
    }
    // Reached only for run without an input file; the connection is resolved here for both whole
    // and sliced runs.
    if (*run &&
        !qeltraq::cli::ConnectionStringFrom(runOptions.Connect, connectFile, runOptions.Connect, std::cerr)) {
        return 2;
    }
    // A sliced run, its K and N already checked above.
    if (*run && !runSlice.empty()) {
        return qeltraq::cli::SliceRunCommand(runOptions, sliceIndex, sliceCount, std::cout, std::cerr,
                                             isatty(STDERR_FILENO) != 0);
    }
    if (*run) {
        // A whole run, which may also resume a stopped one with --resume.
        return qeltraq::cli::RunCommand(runOptions, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
    }
    return 2;
}
