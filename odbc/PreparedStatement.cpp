#include "odbc/PreparedStatement.h"

#include "odbc/DatabaseError.h"
#include "odbc/HexDigits.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qeltraq::odbc {

namespace {

struct Precision {
    SQLULEN ColumnSize;
    SQLSMALLINT DecimalDigits;
    // The size is the value's length (character and binary data), not a property of its kind.
    bool ByLength = false;
};

// Digits after the decimal point of a number written as text.
SQLSMALLINT Scale(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) {
        return 0;
    }
    const std::size_t end = text.find_first_not_of("0123456789", point + 1);
    const std::size_t digits = (end == std::string_view::npos ? text.size() : end) - point - 1;
    return static_cast<SQLSMALLINT>(std::min<std::size_t>(digits, 38));
}

// The column size and decimal digits announced with a parameter; drivers reject a zero size for character
// data, and for decimal numbers use the digits to keep the fraction.
Precision PrecisionFor(const Parameter& param) {
    switch (param.SqlType) {
    case SQL_BIT:
        return {1, 0};
    case SQL_TINYINT:
        return {3, 0};
    case SQL_SMALLINT:
        return {5, 0};
    case SQL_INTEGER:
        return {10, 0};
    case SQL_BIGINT:
        return {19, 0};
    case SQL_REAL:
        return {7, 0};
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return {15, 0};
    case SQL_NUMERIC:
    case SQL_DECIMAL: {
        const SQLSMALLINT scale = param.IsNull ? 0 : Scale(param.Text);
        return {38, scale};
    }
    case SQL_TYPE_DATE:
        return {10, 0};
    case SQL_TYPE_TIME:
        return {8, 0};
    case SQL_TYPE_TIMESTAMP:
        return {26, 6};
    default:
        return {std::max<SQLULEN>(param.Text.size(), 1), 0, true};
    }
}

} // namespace

SQLSMALLINT ParameterTypeFor(SQLSMALLINT columnType) {
    switch (columnType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        return columnType;
    case SQL_DATE:
        return SQL_TYPE_DATE;
    case SQL_TIME:
        return SQL_TYPE_TIME;
    case SQL_TIMESTAMP:
        return SQL_TYPE_TIMESTAMP;
    default:
        return SQL_VARCHAR;
    }
}

void PreparedStatement::Prepare(const Connection& connection, const std::string& sql) {
    statement_ = connection.NewStatement();
    try {
        statement_.Prepare(sql);
    } catch (const DatabaseError&) {
        statement_.Release();
        throw;
    }
}

void PreparedStatement::CloseCursor() {
    if (statement_) {
        SQLFreeStmt(statement_.Get(), SQL_CLOSE);
    }
}

void PreparedStatement::Run(std::span<const Parameter> params, bool keepRows) {
    if (!statement_) {
        throw DatabaseError("The statement has not been prepared.",
                            Diagnostic{"HY010", 0, "The statement has not been prepared."});
    }
    if (keepRows) {
        // The rows of an earlier execution that were not all fetched.
        CloseCursor();
    }
    if (bound_.size() < params.size()) {
        bound_.resize(params.size());
    }
    SQLHSTMT statement = statement_.Get();
    for (std::size_t i = 0; i < params.size(); ++i) {
        Parameter param = params[i];
        Bound& bound = bound_[i];
        SQLSMALLINT cType = SQL_C_CHAR;
        if (param.IsHexBinary && !param.IsNull) {
            if (DecodeHex(param.Text, bound.Bytes)) {
                cType = SQL_C_BINARY;
                param.Text = bound.Bytes;
            } else {
                param.SqlType = SQL_VARCHAR;
            }
        }
        const Precision precision = PrecisionFor(param);
        // The value is copied into the parameter's own buffer, bound once: binding every parameter before
        // every execution costs as much as the insert itself on the SQLite3 driver. The binding is renewed
        // only when the buffer grows or the value's kind or precision changes.
        const std::size_t size = param.IsNull ? 0 : param.Text.size();
        const bool grows = bound.Buffer.size() < size + 1;
        if (grows) {
            bound.Buffer.resize(std::max<std::size_t>(size + 1, 64));
        }
        std::memcpy(bound.Buffer.data(), param.IsNull ? "" : param.Text.data(), size);
        bound.Buffer[size] = '\0';
        bound.Indicator = param.IsNull ? SQL_NULL_DATA : static_cast<SQLLEN>(size);
        // Data sized by its length is announced with the buffer's room, so that a longer value within it
        // needs no new binding; other kinds with their own precision.
        const SQLULEN columnSize = precision.ByLength ? bound.Buffer.size() - 1 : precision.ColumnSize;
        if (grows || !bound.IsBound || bound.CType != cType || bound.SqlType != param.SqlType ||
            bound.ColumnSize != columnSize || bound.DecimalDigits != precision.DecimalDigits) {
            const SQLRETURN rc =
                SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType,
                                 param.SqlType, columnSize, precision.DecimalDigits, bound.Buffer.data(),
                                 static_cast<SQLLEN>(bound.Buffer.size()), &bound.Indicator);
            if (!Succeeded(rc)) {
                bound.IsBound = false;
                throw DatabaseError::FromHandle(SQL_HANDLE_STMT, statement);
            }
            bound.IsBound = true;
            bound.CType = cType;
            bound.SqlType = param.SqlType;
            bound.ColumnSize = columnSize;
            bound.DecimalDigits = precision.DecimalDigits;
        }
    }
    SQLRETURN rc = SQL_STILL_EXECUTING;
    while (rc == SQL_STILL_EXECUTING) {
        rc = SQLExecute(statement);
    }
    // No data: the statement ran and touched no rows.
    if (rc == SQL_NO_DATA) {
        return;
    }
    if (!Succeeded(rc)) {
        throw DatabaseError::FromHandle(SQL_HANDLE_STMT, statement);
    }
    // A statement that returns rows must have its cursor closed before it runs again.
    SQLSMALLINT columns = 0;
    if (!keepRows && Succeeded(SQLNumResultCols(statement, &columns)) && columns > 0) {
        SQLFreeStmt(statement, SQL_CLOSE);
    }
}

} // namespace qeltraq::odbc
