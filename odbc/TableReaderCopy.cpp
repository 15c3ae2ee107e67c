// The reads of a TableReader that go through PostgreSQL's COPY, and the row-at-a-time read that uses them.

#include "odbc/TableReader.h"

#include "odbc/Dialect.h"
#include "odbc/FetchValue.h"
#include "odbc/Identifier.h"

namespace qeltraq::odbc {

bool TableReader::OpenCopy(const Connection& connection, const std::string& table) {
    // Only a table that a second connection sees as the caller's does: the copy's is one more.
    if (Dialect::Of(connection).Kind() != DatabaseKind::Postgres || !OpenOwnConnection(connection, table)) {
        return false;
    }
    try {
        copy_ = PostgresTableCopy::Open(*own_, table, columns_);
    } catch (const DatabaseError&) {
        // The driver reads, and reports what fails there.
        copy_.reset();
    }
    return copy_ != nullptr;
}

void TableReader::SelectInstead() {
    copy_.reset();
    // The reader's own connection stays: the caller may be writing on its own one on another thread.
    statement_ = own_->NewStatement();
    statement_.RequestStaticCursor();
    Dialect::Of(*own_).ReadInTableOrder(*own_);
    statement_.ExecuteDirect("SELECT * FROM " + QuoteIdentifier(table_));
}

bool TableReader::FetchRow(const std::vector<std::int32_t>& types, std::vector<std::string>& row) {
    if (copy_ && !copy_->Started() && !copy_->Start(types)) {
        SelectInstead();
    }
    if (copy_) {
        return copy_->FetchRow(types, row);
    }
    if (!Fetch()) {
        return false;
    }
    row.resize(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        FetchValue(Get(), static_cast<SQLUSMALLINT>(i + 1), types[i], row[i]);
    }
    return true;
}

} // namespace qeltraq::odbc
