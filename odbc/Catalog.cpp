#include "odbc/Catalog.h"

#include "odbc/Data.h"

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

template <typename T>
bool GetNumber(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, T& value, Diagnostic& diag) {
    SQLLEN indicator = 0;
    value = 0;
    const SQLRETURN rc = SQLGetData(statement, column, cType, &value, sizeof value, &indicator);
    if (rc != SQL_SUCCESS) {
        diag = ReadDiagnostic(SQL_HANDLE_STMT, statement);
    }
    if (indicator == SQL_NULL_DATA) {
        value = 0;
    }
    return Succeeded(rc);
}

// The number of the result column named NAME (compared ignoring case) after the standard columns of the
// column query; 0 when there is none.
SQLUSMALLINT ExtraColumn(SQLHSTMT statement, std::string_view name) {
    SQLSMALLINT count = 0;
    if (!Succeeded(SQLNumResultCols(statement, &count))) {
        return 0;
    }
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
    std::vector<std::string> tables;
    Diagnostic diag;
    ListTables(connection, tables, diag);
    return tables;
}

bool ListTables(const Connection& connection, std::vector<std::string>& tables, Diagnostic& diag) {
    tables.clear();
    const Statement statement = connection.NewStatement(diag);
    if (!statement) {
        return false;
    }
    SQLRETURN rc = SQLTables(statement.Get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    if (rc != SQL_SUCCESS) {
        diag = ReadDiagnostic(SQL_HANDLE_STMT, statement.Get());
    }
    if (!Succeeded(rc)) {
        return false;
    }
    std::string name;
    bool isNull = false;
    while (Succeeded(rc = SQLFetch(statement.Get()))) {
        if (!GetText(statement.Get(), TableNameColumn, name, isNull, diag)) {
            return false;
        }
        if (!isNull) {
            tables.push_back(name);
        }
    }
    if (rc != SQL_NO_DATA) {
        diag = ReadDiagnostic(SQL_HANDLE_STMT, statement.Get());
        return false;
    }
    return true;
}

bool ListColumns(const Connection& connection, const std::string& table, std::vector<ColumnInfo>& columns,
                 Diagnostic& diag) {
    columns.clear();
    const Statement statement = connection.NewStatement(diag);
    if (!statement) {
        return false;
    }
    std::string name = table;
    SQLRETURN rc = SQLColumns(statement.Get(), nullptr, 0, nullptr, 0,
                              reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS, nullptr, 0);
    if (rc != SQL_SUCCESS) {
        diag = ReadDiagnostic(SQL_HANDLE_STMT, statement.Get());
    }
    if (!Succeeded(rc)) {
        return false;
    }
    const SQLUSMALLINT typeModifierColumn = ExtraColumn(statement.Get(), "TYPMOD");
    std::string tableName;
    bool isNull = false;
    while (Succeeded(rc = SQLFetch(statement.Get()))) {
        ColumnInfo column;
        if (!GetText(statement.Get(), TableNameColumn, tableName, isNull, diag) ||
            !GetText(statement.Get(), ColumnNameColumn, column.Name, isNull, diag) ||
            !GetNumber(statement.Get(), DataTypeColumn, SQL_C_SSHORT, column.DataType, diag) ||
            !GetText(statement.Get(), TypeNameColumn, column.TypeName, isNull, diag) ||
            !GetNumber(statement.Get(), ColumnSizeColumn, SQL_C_SLONG, column.ColumnSize, diag)) {
            return false;
        }
        if (typeModifierColumn != 0) {
            SQLINTEGER modifier = 0;
            SQLLEN indicator = 0;
            if (Succeeded(SQLGetData(statement.Get(), typeModifierColumn, SQL_C_SLONG, &modifier,
                                     sizeof modifier, &indicator)) &&
                indicator != SQL_NULL_DATA) {
                column.TypeModifier = modifier;
            }
        }
        if (tableName == table) {
            columns.push_back(std::move(column));
        }
    }
    if (rc != SQL_NO_DATA) {
        diag = ReadDiagnostic(SQL_HANDLE_STMT, statement.Get());
        return false;
    }
    return true;
}

std::optional<std::string> QueryValue(const Connection& connection, const std::string& sql,
                                      std::optional<std::string> parameter) {
    Diagnostic diag;
    Statement statement = connection.NewStatement(diag);
    if (!statement) {
        return std::nullopt;
    }
    SQLHSTMT handle = statement.Get();
    SQLLEN indicator = parameter ? static_cast<SQLLEN>(parameter->size()) : 0;
    if (!Succeeded(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)) ||
        (parameter &&
         !Succeeded(SQLBindParameter(handle, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                     std::max<SQLULEN>(parameter->size(), 1), 0, parameter->data(),
                                     static_cast<SQLLEN>(parameter->size()), &indicator))) ||
        !Succeeded(SQLExecute(handle)) || !statement.Fetch(diag)) {
        return std::nullopt;
    }
    std::string value;
    bool isNull = false;
    if (!GetText(handle, 1, value, isNull, diag) || isNull) {
        return std::nullopt;
    }
    return value;
}

} // namespace qeltraq::odbc
