/*
 * Loads the two job files for run, check and rerun. Paths ending in .json (in any case) go through
 * ParseJson and the jobjson readers; any other path goes through the configurations' own LoadFile.
 * JSON input resolves column names against the columns ListColumns gives for the table that
 * InputTableOf reads. JSON output resolves field names against what OfferedFields gets from a
 * throwaway Job, which is built from the input configuration already loaded, so the input must
 * always be loaded first. OpenJob reads binary files before connecting, and JSON ones only after
 * the connection is open and checked readable; it then makes the Job in place. Every failure
 * writes one line to err and returns false.
 */
#include "cli/JobLoading.h"

#include "cli/Connect.h"
#include "cli/JobFileJson.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

namespace qeltraq::cli {

namespace {

constexpr const char* Program = "qeltraq-batch: ";

// A path with no extension gives "" here and is loaded as a binary file.
bool IsJson(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) {
        // The cast to unsigned char keeps bytes above 127 within the range tolower accepts.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".json";
}

bool ReadJson(const std::string& path, jobjson::Json& json, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Only the input stream is tested, so an empty file passes here and the parser then reports it
    // as invalid JSON.
    if (!in) {
        err << Program << "Could not load configuration file " << path << ".\n";
        return false;
    }
    try {
        json = jobjson::ParseJson(text.str());
    } catch (const std::exception& e) {
        // Parse errors and the depth limit's ShapeError both end up here, prefixed with the path.
        err << Program << path << ": invalid JSON: " << e.what() << "\n";
        return false;
    }
    return true;
}

} // namespace

bool NeedsConnectionToLoad(const std::string& tqi, const std::string& tqo) {
    return IsJson(tqi) || IsJson(tqo);
}

bool LoadInputConfiguration(const std::string& tqi, const odbc::Connection* connection, Configuration& config,
                            std::ostream& err) {
    std::vector<std::string> columns;
    jobjson::NameContext names;
    if (IsJson(tqi)) {
        jobjson::Json json;
        if (!ReadJson(tqi, json, err)) {
            return false;
        }
        // Without a connection names.Columns stays null, so a column given by name fails below as
        // unresolved.
        if (connection != nullptr) {
            try {
                for (const odbc::ColumnInfo& column :
                     odbc::ListColumns(*connection, jobjson::InputTableOf(json))) {
                    columns.push_back(column.Name);
                }
                // Set only once the whole list has been read, so a listing that throws partway
                // never leaves a partial list in use.
                names.Columns = &columns;
            } catch (const odbc::DatabaseError&) {
                // Names stay unresolved: the job's check then says what the table lacks, or why it cannot
                // be read.
            }
        }
        try {
            config = jobjson::ConfigurationFromJson(json, names);
        } catch (const jobjson::ShapeError& e) {
            err << Program << tqi << ": " << e.what() << "\n";
            return false;
        }
    } else if (!config.LoadFile(tqi)) {
        err << Program << "Could not load configuration file " << tqi << ".\n";
        return false;
    }
    return true;
}

// The fields come back by value, so nothing returned points into the Job destroyed on return.
OutputFieldList OfferedFields(const odbc::Connection& connection, const Configuration& config) {
    // The job is made only to ask; it keeps no output configuration and prompts for nothing.
    OutputConfiguration unused;
    FixedPrompter noPrompts;
    const Job job(connection, config, unused, noPrompts);
    return job.Engine() != nullptr ? job.AvailableFields(output_type::Custom) : OutputFieldList{};
}

bool LoadJobFiles(const std::string& tqi, const std::string& tqo, const odbc::Connection* connection,
                  Configuration& config, OutputConfiguration& output, std::ostream& err) {
    if (!LoadInputConfiguration(tqi, connection, config, err)) {
        return false;
    }
    jobjson::NameContext names;
    if (IsJson(tqo)) {
        jobjson::Json json;
        if (!ReadJson(tqo, json, err)) {
            return false;
        }
        // Names resolve against the fields a "Custom" output of this job offers.
        OutputFieldList fields;
        if (connection != nullptr) {
            // This needs config, which LoadInputConfiguration filled above; the input must
            // therefore be loaded before the output.
            fields = OfferedFields(*connection, config);
            if (!fields.empty()) {
                // An empty list leaves Fields null, so a field named in the JSON is reported as
                // unresolved instead of missing from an empty list.
                names.Fields = &fields;
            }
        }
        try {
            output = jobjson::OutputConfigurationFromJson(json, names);
        } catch (const jobjson::ShapeError& e) {
            err << Program << tqo << ": " << e.what() << "\n";
            return false;
        }
    } else if (!output.LoadFile(tqo)) {
        err << Program << "Could not load configuration file " << tqo << ".\n";
        return false;
    }
    return true;
}

bool OpenJob(const std::string& tqi, const std::string& tqo, const std::string& connectionString,
             OpenedJob& opened, std::ostream& err) {
    const bool byName = NeedsConnectionToLoad(tqi, tqo);
    // With both files binary, a bad file is named before any connection is attempted.
    if (!byName && !LoadJobFiles(tqi, tqo, nullptr, opened.Config, opened.Output, err)) {
        return false;
    }
    if (!OpenConnection(opened.Connection, connectionString, err)) {
        return false;
    }
    // Before names are resolved against a table: a file that is no database says so here, in the words of
    // the job's check.
    try {
        odbc::Dialect::Of(opened.Connection).CheckReadable(opened.Connection);
    } catch (const odbc::DatabaseError& error) {
        err << Program << UnreadableDatabaseText(error) << "\n";
        return false;
    }
    if (byName && !LoadJobFiles(tqi, tqo, &opened.Connection, opened.Config, opened.Output, err)) {
        return false;
    }
    // Made last, once both configurations hold their final values, since the Job is constructed
    // from them.
    opened.Made.emplace(opened.Connection, opened.Config, opened.Output, opened.Prompter);
    return true;
}

bool ReportExisting(const JobCheck& check, const OutputConfiguration& output, bool replace,
                    std::ostream& err) {
    // With several existing targets, only the first is named.
    if (replace || check.Existing.empty()) {
        return true;
    }
    err << Program << (output.WriteToTextFiles != 0 ? "the file " : "the table ") << check.Existing.front()
        << " already exists; use --replace to replace it\n";
    return false;
}

bool ReportCheck(const JobCheck& check, std::ostream& err) {
    // Warnings are printed even when a blocking problem follows.
    for (const std::string& warning : check.Warnings) {
        err << "Warning: " << warning << "\n";
    }
    // What the run reports itself (a text file it cannot open) is left to the run, which says it in the
    // job's own words.
    if (const Problem* problem = check.Blocking()) {
        err << Program << *problem << "\n";
        return false;
    }
    return true;
}

} // namespace qeltraq::cli
