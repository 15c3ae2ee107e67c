#include "gis/CsvImport.h"

#include "odbc/TableInsert.h"

#include "gis/CsvReader.h"
#include "odbc/Catalog.h"
#include "odbc/DatabaseError.h"
#include "odbc/Identifier.h"
#include "odbc/PreparedStatement.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include <sqlext.h>

namespace qeltraq::gis {

namespace {

std::string SeparatorName(char separator) {
    return separator == '\t' ? "tab" : std::string("'") + separator + "'";
}

std::string Failure(const std::string& what, const odbc::Diagnostic& diag) {
    return what + " SQLState:" + diag.State + " Error:" + diag.Message;
}

} // namespace

bool CheckCsv(const std::string& path, std::vector<std::string>& columns, std::uint64_t& rows,
              char& separator, std::string& message) {
    CsvReader reader;
    if (!reader.Open(path, message)) {
        return false;
    }
    separator = reader.Separator();
    rows = 0;
    if (!reader.Next(columns)) {
        message =
            reader.Error().empty() ? path + " is empty: it has no header line" : path + ": " + reader.Error();
        return false;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].empty()) {
            message = path + ": line " + std::to_string(reader.Line()) + ": column " + std::to_string(i + 1) +
                      " of the header line has no name";
            return false;
        }
        if (!seen.insert(columns[i]).second) {
            message = path + ": line " + std::to_string(reader.Line()) +
                      ": the header line names the column \"" + columns[i] + "\" twice";
            return false;
        }
    }
    std::vector<std::string> fields;
    while (reader.Next(fields)) {
        if (fields.size() != columns.size()) {
            message = path + ": line " + std::to_string(reader.Line()) + " has " +
                      std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                      " where the header line has " + std::to_string(columns.size()) + " (separator " +
                      SeparatorName(separator) + "); nothing was imported";
            return false;
        }
        ++rows;
    }
    if (!reader.Error().empty()) {
        message = path + ": " + reader.Error() + "; nothing was imported";
        return false;
    }
    return true;
}

CsvImportResult ImportCsv(const std::string& path, const odbc::Connection& connection,
                          const std::string& table, bool replace, const CsvImportProgress& progress) {
    CsvImportResult result;
    if (table.empty()) {
        result.Message = "no table name was given for " + path;
        return result;
    }
    std::uint64_t rows = 0;
    if (!CheckCsv(path, result.Columns, rows, result.Separator, result.Message)) {
        return result;
    }

    std::vector<std::string> tables;
    try {
        tables = odbc::ListTables(connection);
    } catch (const odbc::DatabaseError& error) {
        result.Message = Failure("The database cannot be read.", error.First());
        return result;
    }
    const bool exists = std::find(tables.begin(), tables.end(), table) != tables.end();
    if (exists && !replace) {
        result.Message = "the table " + table + " already exists; use --replace to replace it";
        return result;
    }
    const std::string quotedTable = odbc::QuoteIdentifier(table);
    std::string create = "CREATE TABLE " + quotedTable + " (";
    for (std::size_t i = 0; i < result.Columns.size(); ++i) {
        const std::string separator = i == 0 ? "" : ", ";
        create += separator + odbc::QuoteIdentifier(result.Columns[i]) + " TEXT";
    }
    create += ")";
    try {
        if (exists) {
            connection.Execute("DROP TABLE " + quotedTable);
        }
        connection.Execute(create);
    } catch (const odbc::DatabaseError& e) {
        result.Message =
            std::string("The database did not allow the creation of the table ") + table + ": " + e.what();
        return result;
    }

    // From here on a failure drops the new table again. The failure that got here is the one reported:
    // what the rollback or the drop might add would only hide it.
    odbc::Diagnostic diag;
    const auto fail = [&](const std::string& message) {
        try {
            connection.Rollback();
            connection.SetAutoCommit(true);
        } catch (const odbc::DatabaseError&) {
        }
        try {
            connection.Execute("DROP TABLE " + quotedTable);
        } catch (const odbc::DatabaseError&) {
            // The table stays; the message below still says that the import failed.
        }
        result.Message = message;
        result.Rows = 0;
        return result;
    };

    // The rows go in as the job's rows do: kept for a commit group, then sent many to a statement.
    odbc::TableInsert group(table, result.Columns.size(),
                            odbc::InsertTexts{"The database did not allow the preparation of the insert.",
                                              "The database did not allow the addition of a record."});
    std::vector<odbc::Parameter> values(result.Columns.size());
    std::vector<std::size_t> lines;
    lines.reserve(CommitGroupRows);
    try {
        connection.SetAutoCommit(false);
    } catch (const odbc::DatabaseError& error) {
        return fail(Failure("The database did not allow a transaction.", error.First()));
    }
    CsvReader reader;
    std::string error;
    if (!reader.Open(path, result.Separator, error)) {
        return fail(error);
    }
    std::vector<std::string> fields;
    reader.Next(fields); // the header, checked above
    const auto flush = [&]() -> bool {
        const std::size_t rows = lines.size();
        group.HandOff(0);
        if (!group.SendHandedOff(connection, 0, diag)) {
            // Some databases give up the whole transaction on a refused statement, others keep what ran:
            // back to the last commit, then row by row, to name the line of the refused row.
            try {
                connection.Rollback();
            } catch (const odbc::DatabaseError& error) {
                fail(Failure("The database did not allow the commit.", error.First()));
                return false;
            }
            for (std::size_t r = 0; r < rows; ++r) {
                const odbc::TableInsert::Result sent = group.SendHandedOffRow(connection, 0, r, diag);
                if (sent == odbc::TableInsert::Result::PrepareFailed) {
                    fail(Failure("The database did not allow the preparation of the insert.", diag));
                    return false;
                }
                if (sent == odbc::TableInsert::Result::ExecuteFailed) {
                    fail(Failure("The database did not allow the addition of the record of line " +
                                     std::to_string(lines[r]) + ".",
                                 diag));
                    return false;
                }
            }
            // Every row went in alone: the statement of many rows is what this database refuses.
            group.SendRowsAlone();
        }
        group.ForgetHandedOff(0);
        lines.clear();
        try {
            connection.Commit();
        } catch (const odbc::DatabaseError& error) {
            fail(Failure("The database did not allow the commit.", error.First()));
            return false;
        }
        result.Rows += rows;
        return true;
    };
    while (reader.Next(fields)) {
        if (fields.size() != result.Columns.size()) {
            return fail(path + ": line " + std::to_string(reader.Line()) + " changed while it was imported");
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            values[i] = {fields[i], false, SQL_VARCHAR};
        }
        group.Keep(values);
        lines.push_back(reader.Line());
        if (lines.size() == CommitGroupRows) {
            if (!flush()) {
                return result;
            }
            if (progress && !progress(result.Rows)) {
                return fail("The import was cancelled.");
            }
        }
    }
    if (!reader.Error().empty()) {
        return fail(path + ": " + reader.Error());
    }
    if (!flush()) {
        return result;
    }
    try {
        connection.SetAutoCommit(true);
    } catch (const odbc::DatabaseError& error) {
        return fail(Failure("The database did not allow the commit.", error.First()));
    }
    if (progress) {
        progress(result.Rows);
    }
    result.Ok = true;
    return result;
}

std::string TableNameFor(const std::string& csvPath) {
    return std::filesystem::path(csvPath).stem().string();
}

std::string SqliteDatabaseBeside(const std::string& csvPath) {
    std::filesystem::path path(csvPath);
    path.replace_extension(".sqlite");
    return path.string();
}

std::string SqliteConnectionString(const std::string& databasePath) {
    // A value holding ';' or braces must be braced, a '}' doubled.
    std::string value = databasePath;
    if (databasePath.find_first_of(";{}") != std::string::npos) {
        value = "{";
        for (char c : databasePath) {
            value += c;
            if (c == '}') {
                value += '}';
            }
        }
        value += "}";
    }
    return "Driver=SQLite3;Database=" + value + ";JournalMode=WAL;SyncPragma=NORMAL";
}

} // namespace qeltraq::gis
