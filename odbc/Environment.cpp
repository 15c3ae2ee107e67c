#include "odbc/Environment.h"

#include "odbc/DatabaseError.h"
#include "odbc/Diagnostic.h"

#include <sqlext.h>
#include <sqlite3.h>

#include <mutex>

namespace qeltraq::odbc {

namespace {

// The embedded database's driver runs SQLite inside this process, with SQLite's default of keeping memory
// statistics: every allocation of every connection then takes one lock of the whole process. Nothing here
// reads those statistics, and the lock costs a sixth of a job's time on one thread and more when a job
// reads on one connection while it writes on another. They can only be turned off before SQLite starts,
// so this runs with the first environment, before any connection; later it would change nothing (SQLite
// refuses the setting once started, and that refusal is harmless).
void TuneEmbeddedDatabase() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

Environment::Environment() {
    TuneEmbeddedDatabase();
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

std::vector<Environment::DataSource> Environment::DataSources() const {
    std::vector<DataSource> sources;
    for (const SQLUSMALLINT first :
         {SQLUSMALLINT{SQL_FETCH_FIRST_USER}, SQLUSMALLINT{SQL_FETCH_FIRST_SYSTEM}}) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1];
        SQLCHAR description[1024];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        SQLUSMALLINT direction = first;
        // The end of the list and a driver manager without one both end it.
        while (SQL_SUCCEEDED(SQLDataSources(Get(), direction, name, sizeof name, &nameLength, description,
                                            sizeof description, &descriptionLength))) {
            sources.push_back({reinterpret_cast<const char*>(name),
                               reinterpret_cast<const char*>(description), first == SQL_FETCH_FIRST_SYSTEM});
            direction = SQL_FETCH_NEXT;
        }
    }
    return sources;
}

} // namespace qeltraq::odbc
