#include "sinks/PostgresCopy.h"

#include "odbc/Identifier.h"

namespace qeltraq {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A value in COPY's text form: backslash, tab and line ends escaped, SQL NULL as \N.
bool IsHexDigits(const std::string& text) {
    return text.size() % 2 == 0 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

void AppendCopyValue(std::string& data, const TableInsert::KeptValue& value) {
    if (value.IsNull) {
        data += "\\N";
        return;
    }
    // Bytes given as hexadecimal digits: bytea's hex form, its backslash escaped for COPY. Other text that
    // was to be binary goes as text, as on the ODBC path.
    if (value.IsHexBinary && IsHexDigits(value.Text)) {
        data += "\\\\x";
        data += value.Text;
        return;
    }
    for (char c : value.Text) {
        switch (c) {
        case '\\':
            data += "\\\\";
            break;
        case '\t':
            data += "\\t";
            break;
        case '\n':
            data += "\\n";
            break;
        case '\r':
            data += "\\r";
            break;
        default:
            data += c;
            break;
        }
    }
}

} // namespace

bool PostgresCopy::Open(const std::string& connInfo, const std::string& clientEncoding) {
    connection_.reset(PQconnectdb(connInfo.c_str()));
    if (PQstatus(connection_.get()) != CONNECTION_OK ||
        (!clientEncoding.empty() && PQsetClientEncoding(connection_.get(), clientEncoding.c_str()) != 0)) {
        connection_.reset();
        return false;
    }
    odbc::Diagnostic ignored;
    // Notices of triggers and the like are the ODBC connection's to show, not this one's.
    return Run("SET client_min_messages = warning", PGRES_COMMAND_OK, ignored);
}

odbc::Diagnostic PostgresCopy::LastError(const PGresult* result) const {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return {state != nullptr ? state : "08000", 0, PQerrorMessage(connection_.get())};
}

bool PostgresCopy::Run(const std::string& sql, ExecStatusType expected, odbc::Diagnostic& diag) {
    const Result result(PQexec(connection_.get(), sql.c_str()), &PQclear);
    if (PQresultStatus(result.get()) != expected) {
        diag = LastError(result.get());
        return false;
    }
    return true;
}

bool PostgresCopy::Send(const TableInsert& table, std::size_t slot, odbc::Diagnostic& diag) {
    if (!connection_) {
        return false;
    }
    if (!inTransaction_) {
        if (!Run("BEGIN", PGRES_COMMAND_OK, diag)) {
            return false;
        }
        inTransaction_ = true;
    }
    if (!Run("COPY " + odbc::QuoteIdentifier(table.Table()) + " FROM STDIN", PGRES_COPY_IN, diag)) {
        return false;
    }
    data_.clear();
    for (std::size_t row = 0; row < table.HandedOffRows(slot); ++row) {
        for (std::size_t column = 0; column < table.Columns(); ++column) {
            if (column > 0) {
                data_ += '\t';
            }
            AppendCopyValue(data_, table.HandedOff(slot, row, column));
        }
        data_ += '\n';
    }
    const bool sent = PQputCopyData(connection_.get(), data_.data(), static_cast<int>(data_.size())) == 1;
    // The end of the data is sent also after a failure, so that the connection leaves the COPY state.
    const bool ended = PQputCopyEnd(connection_.get(), sent ? nullptr : "the rows could not be sent") == 1;
    bool copied = sent && ended;
    for (;;) {
        const Result result(PQgetResult(connection_.get()), &PQclear);
        if (!result) {
            break;
        }
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
            diag = LastError(result.get());
            copied = false;
        }
    }
    return copied;
}

bool PostgresCopy::Commit(odbc::Diagnostic& diag) {
    if (!connection_ || !inTransaction_) {
        return true;
    }
    inTransaction_ = false;
    return Run("COMMIT", PGRES_COMMAND_OK, diag);
}

void PostgresCopy::Rollback() {
    if (connection_ && inTransaction_) {
        odbc::Diagnostic ignored;
        Run("ROLLBACK", PGRES_COMMAND_OK, ignored);
    }
    inTransaction_ = false;
}

} // namespace qeltraq
