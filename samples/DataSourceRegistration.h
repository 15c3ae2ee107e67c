#pragma once
// Registers the sample database as the user data source QeltraqSample, as scripts/register-sample-dsn does
// with odbcinst: through the driver manager's own configuration library, so an installed program needs no
// script and no odbcinst tool.

#include <string>

namespace qeltraq::samples {

// The name the wizard lists first and the demo job connects to.
inline constexpr const char* SampleDataSourceName = "QeltraqSample";

// ${XDG_DATA_HOME:-$HOME/.local/share}/qeltraq/sample.sqlite: where the sample database lives for a user.
std::string DefaultSampleFile();

// Writes (or replaces) the QeltraqSample entry of the user's ~/.odbc.ini for the SQLite file `file` (made
// absolute). On failure returns false with the driver manager's message in `error`.
bool RegisterSampleDataSource(const std::string& file, std::string& error);

} // namespace qeltraq::samples
