#pragma once

#include "odbc/Connection.h"

#include <optional>
#include <string>
#include <vector>

namespace qeltraq::test {

// One row of a query result: each column as text, SQL NULL as no value.
using Row = std::vector<std::optional<std::string>>;

// Runs SQL on CONNECTION and returns every row of its result. Throws std::runtime_error with the driver's
// messages when the query fails, so that a test shows why.
std::vector<Row> QueryRows(const odbc::Connection& connection, const std::string& sql);

} // namespace qeltraq::test
