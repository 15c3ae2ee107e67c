/*
 * Reads what the driver knows of the database through ODBC. ListTables and ListColumns call the
 * catalogue functions SQLTables and SQLColumns and read their standard result columns by number.
 * QueryValue runs one prepared query, with an optional text parameter, and returns its first value
 * as text. Each opens a statement of its own on the given connection and throws DatabaseError from
 * that statement's diagnostics when a call fails.
 */
#include "odbc/Catalog.h"

#include "odbc/Data.h"
#include "odbc/DatabaseError.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace qeltraq::odbc {

namespace {

// Catalogue result set column numbers.
constexpr SQLUSMALLINT TableNameColumn = 3;
constexpr SQLUSMALLINT ColumnNameColumn = 4;
constexpr SQLUSMALLINT DataTypeColumn = 5;
constexpr SQLUSMALLINT TypeNameColumn = 6;
constexpr SQLUSMALLINT ColumnSizeColumn = 7;

// Reads a numeric column as CTYPE into a T of matching size; a NULL value reads as 0, so a column
// size the driver leaves NULL shows as 0.
template <typename T> T GetNumber(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType) {
    SQLLEN indicator = 0;
    T value = 0;
    if (!Succeeded(SQLGetData(statement, column, cType, &value, sizeof value, &indicator))) {
        throw DatabaseError::FromHandle(SQL_HANDLE_STMT, statement);
    }
    return indicator == SQL_NULL_DATA ? T{0} : value;
}

// The number of the result column named NAME (compared ignoring case) after the standard columns of the
// column query; 0 when there is none.
SQLUSMALLINT ExtraColumn(SQLHSTMT statement, std::string_view name) {
    SQLSMALLINT count = 0;
    if (!Succeeded(SQLNumResultCols(statement, &count))) {
        return 0;
    }
    // SQLColumns defines columns 1 to 18 in ODBC 3, so a driver's own columns start at 19.
    for (SQLSMALLINT column = 19; column <= count; ++column) {
        char label[128] = {};
        SQLSMALLINT length = 0;
        if (!Succeeded(SQLColAttribute(statement, static_cast<SQLUSMALLINT>(column), SQL_DESC_NAME, label,
                                       sizeof label, &length, nullptr))) {
            continue;
        }
        const std::string_view found(label);
        if (found.size() == name.size() &&
            std::equal(found.begin(), found.end(), name.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            })) {
            return static_cast<SQLUSMALLINT>(column);
        }
    }
    return 0;
}

} // namespace

std::vector<std::string> ListTables(const Connection& connection) {
    Statement statement = connection.NewStatement();
    // Null pointers with length 0 leave catalogue, schema, name and table type unrestricted, so
    // every kind of table the driver reports is listed.
    if (!Succeeded(SQLTables(statement.Get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0))) {
        throw DatabaseError::FromHandle(SQL_HANDLE_STMT, statement.Get());
    }
    std::vector<std::string> tables;
    std::string name;
    bool isNull = false;
    while (statement.Fetch()) {
        GetText(statement.Get(), TableNameColumn, name, isNull);
        if (!isNull) {
            tables.push_back(name);
        }
    }
    return tables;
}

std::vector<ColumnInfo> ListColumns(const Connection& connection, const std::string& table) {
    Statement statement = connection.NewStatement();
    // Copied because SQLColumns takes a non-const SQLCHAR pointer.
    std::string name = table;
    if (!Succeeded(SQLColumns(statement.Get(), nullptr, 0, nullptr, 0,
                              reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS, nullptr, 0))) {
        throw DatabaseError::FromHandle(SQL_HANDLE_STMT, statement.Get());
    }
    // Looked up once, before the rows, since column numbers hold for the whole result; 0 leaves
    // every column's modifier unset.
    const SQLUSMALLINT typeModifierColumn = ExtraColumn(statement.Get(), "TYPMOD");
    std::vector<ColumnInfo> columns;
    std::string tableName;
    bool isNull = false;
    while (statement.Fetch()) {
        ColumnInfo column;
        GetText(statement.Get(), TableNameColumn, tableName, isNull);
        GetText(statement.Get(), ColumnNameColumn, column.Name, isNull);
        column.DataType = GetNumber<SQLSMALLINT>(statement.Get(), DataTypeColumn, SQL_C_SSHORT);
        GetText(statement.Get(), TypeNameColumn, column.TypeName, isNull);
        column.ColumnSize = GetNumber<SQLINTEGER>(statement.Get(), ColumnSizeColumn, SQL_C_SLONG);
        if (typeModifierColumn != 0) {
            SQLINTEGER modifier = 0;
            SQLLEN indicator = 0;
            // Only psqlODBC has the column; a driver that cannot deliver it leaves the modifier unknown.
            if (Succeeded(SQLGetData(statement.Get(), typeModifierColumn, SQL_C_SLONG, &modifier,
                                     sizeof modifier, &indicator)) &&
                indicator != SQL_NULL_DATA) {
                column.TypeModifier = modifier;
            }
        }
        // With table 'a_b', the pattern also matches a table 'axb'; such rows are read and then
        // dropped here.
        if (tableName == table) {
            columns.push_back(std::move(column));
        }
    }
    return columns;
}

std::optional<std::string> QueryValue(const Connection& connection, const std::string& sql,
                                      std::optional<std::string> parameter) {
    Statement statement = connection.NewStatement();
    SQLHSTMT handle = statement.Get();
    // The driver reads the length through this indicator when the statement executes, so it has to
    // live until Execute.
    SQLLEN indicator = parameter ? static_cast<SQLLEN>(parameter->size()) : 0;
    statement.Prepare(sql);
    // An empty parameter is bound with column size 1 and length 0, so it is sent as an empty text
    // rather than NULL.
    if (parameter &&
        !Succeeded(SQLBindParameter(handle, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                    std::max<SQLULEN>(parameter->size(), 1), 0, parameter->data(),
                                    static_cast<SQLLEN>(parameter->size()), &indicator))) {
        throw DatabaseError::FromHandle(SQL_HANDLE_STMT, handle);
    }
    statement.Execute();
    // No row gives nothing, the same as a NULL value; the caller cannot tell the two apart.
    if (!statement.Fetch()) {
        return std::nullopt;
    }
    std::string value;
    bool isNull = false;
    GetText(handle, 1, value, isNull);
    if (isNull) {
        return std::nullopt;
    }
    return value;
}

} // namespace qeltraq::odbc
