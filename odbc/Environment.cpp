#include "odbc/Environment.h"

#include "odbc/DatabaseError.h"
#include "odbc/Diagnostic.h"

#include <sqlext.h>

namespace qeltraq::odbc {

Environment::Environment() {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
        throw DatabaseError("The ODBC driver manager did not allocate an environment.");
    }
    handle_ = Handle<SQL_HANDLE_ENV>(handle);
    const SQLRETURN rc =
        SQLSetEnvAttr(Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Succeeded(rc)) {
        throw DatabaseError::FromHandle(SQL_HANDLE_ENV, handle_.Get());
    }
}

} // namespace qeltraq::odbc
