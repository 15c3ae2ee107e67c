/*
 * QueryRows runs one SQL text on an ODBC connection and returns every fetched row as a vector of
 * optional strings, with SQL NULL becoming an empty optional.
 */
#include "tests/support/QueryRows.h"

#include "odbc/Data.h"

#include <sqlext.h>

#include <stdexcept>

namespace qeltraq::test {

std::vector<Row> QueryRows(const odbc::Connection& connection, const std::string& sql) {
    odbc::Statement statement = connection.NewStatement();
    statement.ExecuteDirect(sql);
    const std::size_t columns = statement.ColumnNames().size();
    std::vector<Row> rows;
    while (statement.Fetch()) {
        Row& row = rows.emplace_back();
        // ODBC numbers result columns from 1, so the loop runs from 1 through the column count
        // taken once from the result set.
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column) {
            std::string value;
            bool isNull = false;
            odbc::GetText(statement.Get(), column, value, isNull);
            row.push_back(isNull ? std::nullopt : std::optional<std::string>(std::move(value)));
        }
    }
    return rows;
}

} // namespace qeltraq::test
