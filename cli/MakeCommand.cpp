/*
 * Supplies `make` with the NameSource that MakeJobFile calls only when the JSON names columns or
 * fields. Resolve first checks that a connection source is given, and for a .TQO also --tqi,
 * before opening anything. It then opens its own environment and connection. For a .TQI it lists
 * the input table's columns; for a .TQO it loads the --tqi file and asks OfferedFields for the
 * fields. Each failure becomes a `why` stripped of the program prefix and trailing newlines, for
 * MakeJobFile's own single line.
 */
#include "cli/MakeCommand.h"

#include "cli/Connect.h"
#include "cli/JobFileJson.h"
#include "cli/JobLoading.h"
#include "odbc/Odbc.h"

#include <cstdlib>
#include <ostream>
#include <sstream>

namespace qeltraq::cli {

namespace {

// A line another function wrote for the terminal, as the reason of make's own line.
std::string Reason(const std::ostringstream& said) {
    // Only a leading prefix is removed, and every trailing newline; a line with no prefix is kept
    // whole.
    std::string text = said.str();
    const std::string program = "qeltraq-batch: ";
    if (text.rfind(program, 0) == 0) {
        text.erase(0, program.size());
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

bool Resolve(const MakeOptions& options, const jobjson::Json& json, jobjson::JobFileKind kind,
             jobjson::ResolvedNames& names, std::string& why) {
    // The connection variable counts only when it is set and non-empty; nothing is opened yet.
    const bool hasConnection =
        !options.Connect.empty() || !options.ConnectFile.empty() ||
        (std::getenv(ConnectVariable) != nullptr && *std::getenv(ConnectVariable) != '\0');
    const bool output = kind == jobjson::JobFileKind::Output;
    // A .TQO also needs the --tqi, because its fields depend on the job's function.
    if (!hasConnection || (output && options.Tqi.empty())) {
        why = output ? "give make the job's input configuration with --tqi and its database with --connect, "
                       "--connect-file or QELTRAQ_CONNECT"
                     : "give make the job's database with --connect, --connect-file or QELTRAQ_CONNECT";
        return false;
    }
    std::ostringstream said;
    std::string connectionString;
    if (!ConnectionStringFrom(options.Connect, options.ConnectFile, connectionString, said)) {
        why = Reason(said);
        return false;
    }
    // The environment is declared before the connection so that it outlives it.
    odbc::Environment environment;
    odbc::Connection connection(environment);
    if (!OpenConnection(connection, connectionString, said)) {
        why = Reason(said);
        return false;
    }
    if (!output) {
        const std::string table = jobjson::InputTableOf(json);
        try {
            for (const odbc::ColumnInfo& column : odbc::ListColumns(connection, table)) {
                names.Columns.push_back(column.Name);
            }
        } catch (const odbc::DatabaseError& error) {
            why = "the columns of the input table " + table +
                  " cannot be listed: " + MaskSecrets(odbc::ErrorLine(error.First(), false));
            return false;
        }
        // A table that does not exist can list no columns, so an empty list is refused like a
        // missing table.
        if (names.Columns.empty()) {
            why = "the database has no input table " + table + " with columns";
            return false;
        }
        names.HasColumns = true;
        return true;
    }
    Configuration config;
    // The connection is passed so the --tqi may itself be JSON that names columns.
    if (!LoadInputConfiguration(options.Tqi, &connection, config, said)) {
        why = Reason(said);
        return false;
    }
    names.Fields = OfferedFields(connection, config);
    if (names.Fields.empty()) {
        why = "the job's input configuration " + options.Tqi + " names no function that offers fields";
        return false;
    }
    names.HasFields = true;
    return true;
}

} // namespace

int MakeCommand(const MakeOptions& options, std::ostream& err) {
    // The lambda holds options by reference, which stays valid because MakeJobFile returns before
    // MakeCommand does.
    return jobjson::MakeJobFile(options.Json, options.Out, err,
                                [&](const jobjson::Json& json, jobjson::JobFileKind kind,
                                    jobjson::ResolvedNames& names,
                                    std::string& why) { return Resolve(options, json, kind, names, why); });
}

} // namespace qeltraq::cli
