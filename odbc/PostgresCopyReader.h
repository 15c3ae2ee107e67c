#pragma once
// The rows of a query read with COPY (...) TO STDOUT on a libpq connection of its own: the server writes
// each row as one line of text, and the client only splits it, where psqlODBC converts every value of every
// row through its own machinery first, which costs more than the server's work. The text of each value is
// the server's own output text, in the session's settings (which the caller sets to those of the ODBC
// session whose reads it stands in for).

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qeltraq::odbc {

class PostgresCopyReader {
  public:
    // Connects with libpq's connection text CONNINFO and sets SETTINGS (name, value) in the session; false
    // when either fails.
    bool Connect(const std::string& connInfo,
                 const std::vector<std::pair<std::string, std::string>>& settings);
    // The types (oids) of the columns of QUERY's result, which is not run; nothing when the server refuses
    // the query.
    std::optional<std::vector<Oid>> ColumnTypes(const std::string& query);
    // The session's user; empty when it cannot be asked.
    std::string CurrentUser();
    // Starts the COPY of QUERY's rows; false when the server refuses it (nothing has been read then).
    bool Start(const std::string& query);
    // The values of the next row into VALUES, one per column, the escapes of COPY's text undone, NULLS[i]
    // true where the value is SQL NULL (its text is then empty). False at the end of the rows; a failure (the
    // server's, the connection's, a row that has not the COLUMNS values) throws DatabaseError.
    bool Next(std::size_t columns, std::vector<std::string>& values, std::vector<char>& nulls);

  private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection_{nullptr, &PQfinish};
    bool copying_ = false;
};

} // namespace qeltraq::odbc
