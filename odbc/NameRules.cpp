/*
 * Reads a connection's name rules from the driver's SQLGetInfo answers and the dialect, and
 * compares names by them. Same compares byte for byte, or with std::tolower on each byte when case
 * is ignored.
 */
#include "odbc/NameRules.h"

#include "odbc/Dialect.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>

namespace qeltraq::odbc {

namespace {

// Asks for a 16-bit info item. A failed call gives 0, which ReadNameRules takes as no length limit
// and as no stated case rule.
SQLUSMALLINT SmallInfo(const Connection& connection, SQLUSMALLINT item) {
    SQLUSMALLINT value = 0;
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfo(connection.Get(), item, &value, sizeof value, &length))) {
        return 0;
    }
    return value;
}

} // namespace

bool NameRules::Same(const std::string& a, const std::string& b) const {
    if (!IgnoreCase) {
        return a == b;
    }
    // The four-iterator form returns false when the lengths differ, so "ab" and "abc" never match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

NameRules ReadNameRules(const Connection& connection) {
    NameRules rules;
    const SQLUSMALLINT quotedCase = SmallInfo(connection, SQL_QUOTED_IDENTIFIER_CASE);
    rules.IgnoreCase =
        Dialect::Of(connection).NamesIgnoreCase() || (quotedCase != 0 && quotedCase != SQL_IC_SENSITIVE);
    rules.MaxTableName = SmallInfo(connection, SQL_MAX_TABLE_NAME_LEN);
    rules.MaxColumnName = SmallInfo(connection, SQL_MAX_COLUMN_NAME_LEN);
    return rules;
}

} // namespace qeltraq::odbc
