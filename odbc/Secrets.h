#pragma once
// Passwords out of every text the program shows: connection strings and the messages that quote them.

#include <string>

namespace qeltraq::odbc {

// TEXT with the value of every password replaced by "***", in each form a connection text may hold one:
//   ODBC pairs                 PWD=secret;  Password={se;cret}  (any case; braces may hold ';' and "}}")
//   libpq options              password=secret  password='a b\'c'  sslpassword=...  (also inside an ODBC
//                              value in braces, such as psqlODBC's pqopt={password=secret}, and after GDAL's
//                              "PG:" prefix)
//   URIs                       postgresql://user:secret@host/db
// A key counts as a password when it is "pwd", "passwd" or ends in "password", in any case. An unquoted
// value ends at ';' in an ODBC connection string and at white space in libpq's form (a text beginning with
// "PG:", one without ';', and every value in braces); so a password is never shown, at worst more is hidden.
std::string MaskSecrets(const std::string& text);

} // namespace qeltraq::odbc
