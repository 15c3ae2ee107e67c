#pragma once
// Rows sent to PostgreSQL with COPY ... FROM STDIN on a libpq connection to the same server as the same
// user: the server parses one line per row, where psqlODBC would convert every parameter of every row on
// the client first, which costs as much as the insert itself. The COPY of a group runs in one transaction
// of its own connection; when it fails, for whatever reason, the caller gives it up and writes the group
// through ODBC, which finds and reports the refused row as before: so nothing here keeps a failure's text.

#include "odbc/TableInsert.h"

#include <libpq-fe.h>

#include <memory>
#include <span>
#include <string>

namespace qeltraq {

class PostgresCopy {
  public:
    // Connects with libpq's connection text and the client encoding of the ODBC connection; false when the
    // server cannot be reached this way (the ODBC path then writes everything).
    bool Open(const std::string& connInfo, const std::string& clientEncoding);

    // Copies the rows of TABLE handed over in SLOT inside the open transaction (begun by the first copy of a
    // group).
    bool Send(const odbc::TableInsert& table, std::size_t slot);
    // Runs SQL with VALUES bound to $1, $2, ... (as text) inside the open transaction, beginning it if
    // needed: what has to be committed with the group's rows.
    bool Execute(const std::string& sql, std::span<const std::string> values);
    bool Commit();
    void Rollback();

  private:
    bool Run(const std::string& sql, ExecStatusType expected);
    bool Begin();

    std::unique_ptr<PGconn, decltype(&PQfinish)> connection_{nullptr, &PQfinish};
    bool inTransaction_ = false;
    std::string data_;
};

} // namespace qeltraq
