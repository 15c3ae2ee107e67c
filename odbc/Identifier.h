#pragma once

#include <string>
#include <string_view>

namespace qeltraq::odbc {

// NAME as a quoted SQL identifier: between double quotes, every double quote inside doubled, so that no
// name can end the identifier early and change the statement.
std::string QuoteIdentifier(std::string_view name);

} // namespace qeltraq::odbc
