#include "odbc/Statement.h"

#include <sqlext.h>

namespace qeltraq::odbc {

void Statement::RequestStaticCursor() {
    SQLSetStmtAttr(Get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
}

bool Statement::ExecuteDirect(const std::string& sql, Diagnostic& diag) {
    std::string text = sql;
    if (Succeeded(SQLExecDirect(Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
        return true;
    }
    diag = ReadDiagnostic(SQL_HANDLE_STMT, Get());
    return false;
}

bool Statement::Fetch(Diagnostic& diag) {
    const SQLRETURN rc = SQLFetch(Get());
    if (Succeeded(rc)) {
        return true;
    }
    diag = rc == SQL_NO_DATA ? Diagnostic{} : ReadDiagnostic(SQL_HANDLE_STMT, Get());
    return false;
}

std::uint32_t Statement::UnsignedValue(SQLUSMALLINT column) {
    SQLUINTEGER value = 0;
    SQLLEN indicator = 0;
    SQLGetData(Get(), column, SQL_C_ULONG, &value, 0, &indicator);
    return value;
}

} // namespace qeltraq::odbc
