#include "sinks/PostgresCopy.h"

#include "odbc/Identifier.h"

#include <vector>

namespace qeltraq {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A value in COPY's text form: backslash, tab and line ends escaped, SQL NULL as \N.
bool IsHexDigits(const std::string& text) {
    return text.size() % 2 == 0 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

void AppendCopyValue(std::string& data, const odbc::TableInsert::KeptValue& value) {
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
    // Notices of triggers and the like are the ODBC connection's to show, not this one's.
    return Run("SET client_min_messages = warning", PGRES_COMMAND_OK);
}

bool PostgresCopy::Run(const std::string& sql, ExecStatusType expected) {
    const Result result(PQexec(connection_.get(), sql.c_str()), &PQclear);
    return PQresultStatus(result.get()) == expected;
}

bool PostgresCopy::Send(const odbc::TableInsert& table, std::size_t slot) {
    if (!connection_) {
        return false;
    }
    if (!Begin()) {
        return false;
    }
    if (!Run("COPY " + odbc::QuoteIdentifier(table.Table()) + " FROM STDIN", PGRES_COPY_IN)) {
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
            copied = false;
        }
    }
    return copied;
}

bool PostgresCopy::Begin() {
    if (!inTransaction_) {
        if (!Run("BEGIN", PGRES_COMMAND_OK)) {
            return false;
        }
        inTransaction_ = true;
    }
    return true;
}

bool PostgresCopy::Execute(const std::string& sql, std::span<const std::string> values) {
    if (!connection_ || !Begin()) {
        return false;
    }
    std::vector<const char*> texts;
    for (const std::string& value : values) {
        texts.push_back(value.c_str());
    }
    const Result result(PQexecParams(connection_.get(), sql.c_str(), static_cast<int>(texts.size()), nullptr,
                                     texts.data(), nullptr, nullptr, 0),
                        &PQclear);
    return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
}

bool PostgresCopy::Commit() {
    if (!connection_ || !inTransaction_) {
        return true;
    }
    inTransaction_ = false;
    return Run("COMMIT", PGRES_COMMAND_OK);
}

void PostgresCopy::Rollback() {
    // A rollback that fails leaves nothing behind: the server gives up an open transaction when its
    // connection ends, and the copy is not used again after a failure.
    if (connection_ && inTransaction_ && !Run("ROLLBACK", PGRES_COMMAND_OK)) {
        connection_.reset();
    }
    inTransaction_ = false;
}

} // namespace qeltraq
