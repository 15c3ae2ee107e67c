#pragma once
// Rows of text values inserted into one table through prepared statements with bound parameters: several
// rows per execution ("VALUES (?, ?), (?, ?), ...") where the database takes that, else one. The SQLite3
// ODBC driver compiles its statement anew at every execution, so rows carried together cost one compilation
// between them: that makes an import several times faster there. A statement the database refuses is tried
// again row by row, to name the line of the row it refuses.

#include "odbc/Connection.h"
#include "odbc/DatabaseError.h"
#include "odbc/Diagnostic.h"
#include "odbc/Dialect.h"
#include "odbc/PreparedStatement.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qeltraq::odbc {

// How many rows one INSERT carries: a divisor of the commit group (so that a group is whole statements),
// at most 100 rows and at most as many parameters as the database binds.
constexpr std::size_t MaxTextRowsPerStatement = 100;
inline std::size_t TextRowsPerStatement(std::size_t columns, std::size_t groupRows,
                                        std::size_t maxParameters) {
    std::size_t best = 1;
    for (std::size_t rows = 1; rows <= MaxTextRowsPerStatement; ++rows) {
        if (groupRows % rows == 0 && rows * columns <= maxParameters) {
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
class TextRowInserter {
  public:
    // INSERT is the statement up to its VALUES, ROW one row's "(?, ?, ...)"; GROUPROWS the rows of a commit
    // group, of which the rows of one statement are a divisor.
    TextRowInserter(const Connection& connection, std::string insert, std::string row, std::size_t columns,
                    std::size_t groupRows)
        : connection_(connection), insert_(std::move(insert)), row_(std::move(row)), columns_(columns),
          perStatement_(TextRowsPerStatement(columns, groupRows, Dialect::Of(connection).MaxParameters())) {}

    // Prepares the statements; throws DatabaseError when not even the one-row statement can be had.
    void Prepare() {
        single_.Prepare(connection_, insert_ + row_);
        if (perStatement_ > 1) {
            std::string sql = insert_ + row_;
            for (std::size_t r = 1; r < perStatement_; ++r) {
                sql += ", " + row_;
            }
            try {
                multi_.Prepare(connection_, sql);
            } catch (const DatabaseError&) {
                perStatement_ = 1; // no multi-row VALUES on this database: the rows go one by one
            }
        }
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
    bool Flush(Diagnostic& diag, std::size_t& line) {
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
    // every execution, as PreparedStatement::Execute does, costs as much as the insert itself on the
    // SQLite3 driver.)
    struct Bound {
        std::vector<std::vector<char>> Buffers;
        std::vector<SQLLEN> Lengths;
    };

    bool Execute(PreparedStatement& statement, std::size_t first, std::size_t rows, Diagnostic& diag) {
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
                    if (!Succeeded(rc)) {
                        diag = ReadDiagnostic(SQL_HANDLE_STMT, statement.Get());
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
        if (!Succeeded(rc)) {
            diag = ReadDiagnostic(SQL_HANDLE_STMT, statement.Get());
            return false;
        }
        return true;
    }

    const Connection& connection_;
    std::string insert_;
    std::string row_;
    std::size_t columns_;
    std::size_t perStatement_;
    PreparedStatement single_;
    PreparedStatement multi_;
    Bound singleBound_;
    Bound multiBound_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<std::size_t> lines_;
    std::size_t count_ = 0;
};

} // namespace qeltraq::odbc
