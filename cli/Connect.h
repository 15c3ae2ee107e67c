#pragma once
// Where qeltraq-batch gets its connection string, and how it opens it without ever showing a password.

#include "odbc/Odbc.h"
#include "odbc/Secrets.h"

#include <iosfwd>
#include <string>

namespace qeltraq::cli {

// The environment variable that may hold the connection string, so that it need not stand in the process
// list.
inline constexpr const char* ConnectVariable = "QELTRAQ_CONNECT";

// Every password in a text the program shows, replaced by "***" (odbc/Secrets.h).
using odbc::MaskSecrets;

// --connect when given, else the first line of --connect-file, else QELTRAQ_CONNECT. False with one line on
// `err` when none gives one or the file cannot be read.
bool ConnectionStringFrom(const std::string& option, const std::string& file, std::string& connectionString,
                          std::ostream& err);

// Opens the connection; on failure one line on `err` naming the masked connection string and the driver's
// state and message.
bool OpenConnection(odbc::Connection& connection, const std::string& connectionString, std::ostream& err);

} // namespace qeltraq::cli
