#include "gis/CsvImport.h"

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

// How many rows one INSERT carries: a divisor of the commit group (so that a group is whole statements),
// at most 100 rows and at most 999 parameters (SQLite's oldest limit; SQL Server allows 2,100).
constexpr std::size_t MaxRows = 100;
constexpr std::size_t MaxParams = 999;
std::size_t RowsPerStatement(std::size_t columns) {
    std::size_t best = 1;
    for (std::size_t rows = 1; rows <= MaxRows; ++rows) {
        if (CommitGroupRows % rows == 0 && rows * columns <= MaxParams) {
            best = rows;
        }
    }
    return best;
}

// The rows of one commit group, inserted through prepared statements with bound parameters: several rows
// per execution ("VALUES (?, ?), (?, ?), ...") where the database takes that, else one. The SQLite3 ODBC
// driver compiles its statement anew at every execution, so rows carried together cost one compilation
// between them: that makes the import several times faster there. A statement the database refuses is
// tried again row by row, to name the line of the row it refuses.
class GroupInserter {
  public:
    GroupInserter(const odbc::Connection& connection, std::string insert, std::string row,
                  std::size_t columns)
        : connection_(connection), insert_(std::move(insert)), row_(std::move(row)), columns_(columns),
          perStatement_(RowsPerStatement(columns)) {}

    // Prepares the statements; false with the diagnostic when not even the one-row statement can be had.
    bool Prepare(odbc::Diagnostic& diag) {
        if (!single_.Prepare(connection_, insert_ + row_, diag)) {
            return false;
        }
        if (perStatement_ > 1) {
            std::string sql = insert_ + row_;
            for (std::size_t r = 1; r < perStatement_; ++r) {
                sql += ", " + row_;
            }
            odbc::Diagnostic ignored;
            if (!multi_.Prepare(connection_, sql, ignored)) {
                perStatement_ = 1; // no multi-row VALUES on this database
            }
        }
        return true;
    }

    void Add(std::vector<std::string>& fields, std::size_t line) {
        if (rows_.size() == count_) {
            rows_.emplace_back();
            lines_.push_back(0);
        }
        rows_[count_].swap(fields);
        lines_[count_] = line;
        ++count_;
    }
    std::size_t Count() const { return count_; }

    // Inserts the rows held; false with the diagnostic and the line of the refused row.
    bool Flush(odbc::Diagnostic& diag, std::size_t& line) {
        const std::size_t n = count_;
        count_ = 0;
        std::size_t r = 0;
        for (; perStatement_ > 1 && r + perStatement_ <= n; r += perStatement_) {
            if (!Execute(multi_, r, perStatement_, diag)) {
                // Row by row, to find the one refused.
                const std::size_t end = r + perStatement_;
                for (; r < end; ++r) {
                    if (!Execute(single_, r, 1, diag)) {
                        line = lines_[r];
                        return false;
                    }
                }
                line = lines_[end - 1];
                return false;
            }
        }
        for (; r < n; ++r) {
            if (!Execute(single_, r, 1, diag)) {
                line = lines_[r];
                return false;
            }
        }
        return true;
    }

  private:
    // The parameters of one prepared statement, bound once to buffers of their own: an execution copies
    // the values in and only a value longer than its buffer binds again. (Binding every parameter before
    // every execution, as odbc::PreparedStatement::Execute does, costs as much as the insert itself on the
    // SQLite3 driver.)
    struct Bound {
        std::vector<std::vector<char>> Buffers;
        std::vector<SQLLEN> Lengths;
    };

    bool Execute(odbc::PreparedStatement& statement, std::size_t first, std::size_t rows,
                 odbc::Diagnostic& diag) {
        Bound& bound = &statement == &multi_ ? multiBound_ : singleBound_;
        const std::size_t count = rows * columns_;
        if (bound.Buffers.size() < count) {
            bound.Buffers.resize(count);
            bound.Lengths.resize(count);
        }
        std::size_t p = 0;
        for (std::size_t r = first; r < first + rows; ++r) {
            for (const std::string& field : rows_[r]) {
                std::vector<char>& buffer = bound.Buffers[p];
                if (buffer.size() < field.size() + 1 || buffer.empty()) {
                    buffer.resize(std::max<std::size_t>(field.size() + 1, 64));
                    const SQLRETURN rc =
                        SQLBindParameter(statement.Get(), static_cast<SQLUSMALLINT>(p + 1), SQL_PARAM_INPUT,
                                         SQL_C_CHAR, SQL_VARCHAR, buffer.size() - 1, 0, buffer.data(),
                                         static_cast<SQLLEN>(buffer.size()), &bound.Lengths[p]);
                    if (!odbc::Succeeded(rc)) {
                        diag = odbc::ReadDiagnostic(SQL_HANDLE_STMT, statement.Get());
                        return false;
                    }
                }
                std::memcpy(buffer.data(), field.data(), field.size());
                buffer[field.size()] = '\0';
                bound.Lengths[p] = static_cast<SQLLEN>(field.size());
                ++p;
            }
        }
        const SQLRETURN rc = SQLExecute(statement.Get());
        if (!odbc::Succeeded(rc)) {
            diag = odbc::ReadDiagnostic(SQL_HANDLE_STMT, statement.Get());
            return false;
        }
        return true;
    }

    const odbc::Connection& connection_;
    std::string insert_;
    std::string row_;
    std::size_t columns_;
    std::size_t perStatement_;
    odbc::PreparedStatement single_;
    odbc::PreparedStatement multi_;
    Bound singleBound_;
    Bound multiBound_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<std::size_t> lines_;
    std::size_t count_ = 0;
};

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

    const std::vector<std::string> tables = odbc::ListTables(connection);
    const bool exists = std::find(tables.begin(), tables.end(), table) != tables.end();
    if (exists && !replace) {
        result.Message = "the table " + table + " already exists; use --replace to replace it";
        return result;
    }
    const std::string quotedTable = odbc::QuoteIdentifier(table);
    std::string create = "CREATE TABLE " + quotedTable + " (";
    std::string insert = "INSERT INTO " + quotedTable + " (";
    std::string marks;
    for (std::size_t i = 0; i < result.Columns.size(); ++i) {
        const std::string separator = i == 0 ? "" : ", ";
        create += separator + odbc::QuoteIdentifier(result.Columns[i]) + " TEXT";
        insert += separator + odbc::QuoteIdentifier(result.Columns[i]);
        marks += i == 0 ? "?" : ", ?";
    }
    create += ")";
    insert += ") VALUES ";
    const std::string row = "(" + marks + ")";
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

    // From here on a failure drops the new table again.
    odbc::Diagnostic diag;
    const auto fail = [&](const std::string& message) {
        odbc::Diagnostic ignored;
        connection.Rollback(ignored);
        connection.SetAutoCommit(true, ignored);
        try {
            connection.Execute("DROP TABLE " + quotedTable);
        } catch (const odbc::DatabaseError&) {
            // The table stays; the message below still says that the import failed.
        }
        result.Message = message;
        result.Rows = 0;
        return result;
    };

    GroupInserter group(connection, insert, row, result.Columns.size());
    if (!group.Prepare(diag)) {
        return fail(Failure("The database did not allow the preparation of the insert.", diag));
    }
    if (!connection.SetAutoCommit(false, diag)) {
        return fail(Failure("The database did not allow a transaction.", diag));
    }
    CsvReader reader;
    std::string error;
    if (!reader.Open(path, result.Separator, error)) {
        return fail(error);
    }
    std::vector<std::string> fields;
    reader.Next(fields); // the header, checked above
    const auto flush = [&]() -> bool {
        const std::size_t rows = group.Count();
        std::size_t line = 0;
        if (!group.Flush(diag, line)) {
            fail(Failure(line != 0 ? "The database did not allow the addition of the record of line " +
                                         std::to_string(line) + "."
                                   : "The database did not allow the addition of a record.",
                         diag));
            return false;
        }
        if (!connection.Commit(diag)) {
            fail(Failure("The database did not allow the commit.", diag));
            return false;
        }
        result.Rows += rows;
        return true;
    };
    while (reader.Next(fields)) {
        if (fields.size() != result.Columns.size()) {
            return fail(path + ": line " + std::to_string(reader.Line()) + " changed while it was imported");
        }
        group.Add(fields, reader.Line());
        if (group.Count() == CommitGroupRows) {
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
    connection.SetAutoCommit(true, diag);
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
