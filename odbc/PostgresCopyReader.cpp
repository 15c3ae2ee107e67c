/*
 * Reads a query's rows through libpq's COPY TO STDOUT and turns each line into column values.
 * Connect opens the session and applies the settings, and ColumnTypes and CurrentUser query that
 * same session. Start issues the COPY, and Next then takes one line per call and splits it with
 * SplitRow. At the end of the data, Next drains the COPY's results so that a server failure
 * reaches the caller as a DatabaseError built by Failure. copying_ is set only by a successful
 * Start, and it is cleared at the end of the data, on a bad row, or on a failure.
 */
#include "odbc/PostgresCopyReader.h"

#include "odbc/DatabaseError.h"
#include "odbc/HexDigits.h"

#include <string_view>

namespace qeltraq::odbc {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Strips trailing newlines and carriage returns, which libpq's error texts may carry.
std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The server's failure as the ODBC layer reports one: its message and its SQLSTATE.
DatabaseError Failure(const PGresult* result, PGconn* connection) {
    Diagnostic diagnostic;
    if (result != nullptr) {
        diagnostic.Message = WithoutLineEnd(PQresultErrorMessage(result));
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        diagnostic.State = state != nullptr ? state : "";
    }
    // When there is no result, or it has no message, the connection's last error stands in, and a
    // fixed text is used when both are empty.
    if (diagnostic.Message.empty()) {
        diagnostic.Message = WithoutLineEnd(PQerrorMessage(connection));
    }
    if (diagnostic.Message.empty()) {
        diagnostic.Message = "the copy of the rows failed";
    }
    return DatabaseError(std::vector<Diagnostic>{std::move(diagnostic)});
}

// Splits LINE, one row of COPY's text form, into COLUMNS values: tab between values, \N for NULL, the
// backslash escapes of the server's output (and the octal and hexadecimal ones COPY also reads) undone.
bool SplitRow(std::string_view line, std::size_t columns, std::vector<std::string>& values,
              std::vector<char>& nulls) {
    // PQgetCopyData hands over each row with its terminating newline, which is dropped here so it
    // does not become part of the last value.
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    values.resize(columns);
    nulls.assign(columns, 0);
    std::size_t column = 0;
    // resize keeps the previous row's strings and their capacity, so each column is cleared when
    // it begins: this one now, the others at their tab. Next refuses a columns of 0, so values[0]
    // exists.
    values[0].clear();
    for (std::size_t at = 0; at < line.size(); ++at) {
        // The text up to the next tab or backslash goes in one piece.
        const std::size_t special = line.find_first_of("\t\\", at);
        // special == at means a tab or backslash sits at at. Otherwise the run before it is copied
        // in one piece, and at moves to the special character or to the end of the line.
        if (special != at) {
            const std::size_t end = special == std::string_view::npos ? line.size() : special;
            values[column].append(line.data() + at, end - at);
            at = end;
            if (at == line.size()) {
                break;
            }
        }
        const char c = line[at];
        if (c == '\t') {
            // A tab past the last column means too many values: with columns 2, "a\tb\tc" fails at
            // its second tab.
            if (++column == columns) {
                return false;
            }
            values[column].clear();
            continue;
        }
        // A backslash as the line's last character has nothing to escape and is kept.
        if (c != '\\' || at + 1 == line.size()) {
            values[column] += c;
            continue;
        }
        const char next = line[++at];
        switch (next) {
        // The value's text stays empty, as the server writes \N alone.
        case 'N':
            nulls[column] = 1;
            break;
        case 'b':
            values[column] += '\b';
            break;
        case 'f':
            values[column] += '\f';
            break;
        case 'n':
            values[column] += '\n';
            break;
        case 'r':
            values[column] += '\r';
            break;
        case 't':
            values[column] += '\t';
            break;
        case 'v':
            values[column] += '\v';
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // Up to two hex digits follow \x: "\x41" gives 'A'. With no digit, "\xg" gives 'x' and
            // then 'g'.
            while (digits < 2 && at + 1 < line.size() && HexDigit(line[at + 1]) >= 0) {
                value = value * 16 + HexDigit(line[++at]);
                ++digits;
            }
            values[column] += digits == 0 ? 'x' : static_cast<char>(value);
            break;
        }
        default:
            // One to three octal digits: "\101" gives 'A', and "\12x" gives a newline and then
            // 'x'.
            if (next >= '0' && next <= '7') {
                int value = next - '0';
                for (int digits = 1;
                     digits < 3 && at + 1 < line.size() && line[at + 1] >= '0' && line[at + 1] <= '7';
                     ++digits) {
                    value = value * 8 + (line[++at] - '0');
                }
                values[column] += static_cast<char>(value);
            } else {
                // Any other escaped character stands for itself, so a doubled backslash gives one
                // backslash.
                values[column] += next;
            }
            break;
        }
    }
    // Too few values also fail, since the line must hold exactly columns - 1 tabs. With columns 1,
    // an empty line gives one empty value.
    return column + 1 == columns;
}

} // namespace

bool PostgresCopyReader::Connect(const std::string& connInfo,
                                 const std::vector<std::pair<std::string, std::string>>& settings) {
    connection_.reset(PQconnectdb(connInfo.c_str()));
    if (PQstatus(connection_.get()) != CONNECTION_OK) {
        // Freeing the failed connection object here makes every later call return at once.
        connection_.reset();
        return false;
    }
    for (const auto& [name, value] : settings) {
        const char* values[] = {name.c_str(), value.c_str()};
        // With false, set_config keeps the setting for the whole session. Passing the name and the
        // value as parameters keeps them out of the statement's text.
        const Result result(PQexecParams(connection_.get(), "SELECT pg_catalog.set_config($1, $2, false)", 2,
                                         nullptr, values, nullptr, nullptr, 0),
                            &PQclear);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
            connection_.reset();
            return false;
        }
    }
    return true;
}

std::optional<std::vector<Oid>> PostgresCopyReader::ColumnTypes(const std::string& query) {
    if (!connection_) {
        return std::nullopt;
    }
    // The empty name is the unnamed prepared statement, which this replaces. Describing it gives
    // the column types without running the query.
    const Result prepared(PQprepare(connection_.get(), "", query.c_str(), 0, nullptr), &PQclear);
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        return std::nullopt;
    }
    const Result described(PQdescribePrepared(connection_.get(), ""), &PQclear);
    if (PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
        return std::nullopt;
    }
    std::vector<Oid> types;
    for (int column = 0; column < PQnfields(described.get()); ++column) {
        types.push_back(PQftype(described.get(), column));
    }
    return types;
}

std::string PostgresCopyReader::CurrentUser() {
    if (!connection_) {
        return {};
    }
    const Result result(PQexec(connection_.get(), "SELECT current_user"), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
        return {};
    }
    return PQgetvalue(result.get(), 0, 0);
}

bool PostgresCopyReader::Start(const std::string& query) {
    if (!connection_) {
        return false;
    }
    // QUERY goes into the COPY as it stands, so it must be a statement the server accepts inside
    // the parentheses.
    const std::string copy = "COPY (" + query + ") TO STDOUT";
    const Result result(PQexec(connection_.get(), copy.c_str()), &PQclear);
    // PGRES_COPY_OUT means the server is streaming rows. Any other status leaves copying_ false,
    // so Next returns false at once.
    copying_ = PQresultStatus(result.get()) == PGRES_COPY_OUT;
    return copying_;
}

bool PostgresCopyReader::Next(std::size_t columns, std::vector<std::string>& values,
                              std::vector<char>& nulls) {
    if (!copying_ || columns == 0) {
        return false;
    }
    char* buffer = nullptr;
    // The last argument 0 makes the call wait for a whole row. It returns the row's length, -1 at
    // the end of the data, or -2 on an error.
    const int length = PQgetCopyData(connection_.get(), &buffer, 0);
    if (length >= 0) {
        // The buffer belongs to libpq and is freed with PQfreemem when this scope ends, including
        // when the throw below leaves it.
        const std::unique_ptr<char, decltype(&PQfreemem)> line(buffer, &PQfreemem);
        if (!SplitRow(std::string_view(buffer, static_cast<std::size_t>(length)), columns, values, nulls)) {
            copying_ = false;
            throw DatabaseError("a row of the copy does not have " + std::to_string(columns) + " values");
        }
        return true;
    }
    copying_ = false;
    if (length == -2) {
        throw Failure(nullptr, connection_.get());
    }
    // The end of the data: the COPY's own result says whether the server read every row.
    std::optional<DatabaseError> failure;
    // Every pending result must be read until PQgetResult gives null before the connection is
    // usable again. Only the first failure is kept and thrown afterwards.
    for (;;) {
        const Result result(PQgetResult(connection_.get()), &PQclear);
        if (!result) {
            break;
        }
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && !failure) {
            failure.emplace(Failure(result.get(), connection_.get()));
        }
    }
    if (failure) {
        throw *failure;
    }
    return false;
}

} // namespace qeltraq::odbc
