#pragma once

#include "odbc/Connection.h"
#include "odbc/Diagnostic.h"
#include "odbc/Statement.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qeltraq::odbc {

// One parameter value, always given as text. SQLTYPE is the type the driver is told the value has: a
// server that types its parameters (PostgreSQL) accepts a text for a numeric or date column only when
// it is announced as a number or a date.
struct Parameter {
    std::string_view Text;
    bool IsNull = false;
    SQLSMALLINT SqlType = SQL_VARCHAR;
    // Text holds bytes written as hexadecimal digits, two per byte: they are sent as binary data (not every
    // driver turns hexadecimal characters into bytes itself). A text that is no such hexadecimal is sent as
    // character data.
    bool IsHexBinary = false;
};

// The parameter type to announce for a value bound to a column of SQL type COLUMNTYPE: the column's own
// kind for numbers, dates and times, character data for everything else.
SQLSMALLINT ParameterTypeFor(SQLSMALLINT columnType);

// A statement prepared once and executed many times with bound parameters, so that no value ever
// becomes part of the SQL text.
class PreparedStatement {
  public:
    // Throws DatabaseError, as do the executions.
    void Prepare(const Connection& connection, const std::string& sql);

    // Binds PARAMS in order as character data of their SQL types (NULL as SQL NULL) and executes. The
    // texts need to stay valid only during the call.
    void Execute(std::span<const Parameter> params) { Run(params, false); }
    // The same for a query whose rows the caller fetches (SQLFetch on Get()); they stay readable until
    // CloseCursor or the next execution.
    void ExecuteQuery(std::span<const Parameter> params) { Run(params, true); }
    // Moves to the next row of the query: true on a row, false at the end of the rows.
    bool Fetch() { return statement_.Fetch(); }
    // The rows the last execution changed.
    std::int64_t RowsAffected() const { return statement_.RowsAffected(); }
    void CloseCursor();

    explicit operator bool() const { return static_cast<bool>(statement_); }
    SQLHSTMT Get() const { return statement_.Get(); }

  private:
    void Run(std::span<const Parameter> params, bool keepRows);

    Statement statement_;
    // Each parameter's own buffer and how it is bound, kept so that a row costs no allocation and, mostly,
    // no binding.
    struct Bound {
        std::vector<char> Buffer;
        SQLLEN Indicator = 0;
        // The bytes of a hexadecimal value.
        std::string Bytes;
        bool IsBound = false;
        SQLSMALLINT CType = 0;
        SQLSMALLINT SqlType = 0;
        SQLULEN ColumnSize = 0;
        SQLSMALLINT DecimalDigits = 0;
    };
    std::vector<Bound> bound_;
};

} // namespace qeltraq::odbc
