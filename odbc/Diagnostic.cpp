/*
 * Reads the ODBC diagnostic records of a handle and formats them for reports. Each reader calls
 * ReadRecord with record numbers from 1 upwards. ReadRecord gives nothing for a null handle or a
 * failed call, and that failure past the last record is what ends each loop.
 */
#include "odbc/Diagnostic.h"

#include <algorithm>
#include <array>
#include <optional>

namespace qeltraq::odbc {

namespace {

// Reads one record in full: a message longer than the first buffer is read again at its real length.
std::optional<Diagnostic> ReadRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record) {
    if (handle == SQL_NULL_HANDLE) {
        return std::nullopt;
    }
    // Zero-filled: six characters hold the five-character state and its NUL, so State stays empty
    // if the driver writes none.
    std::array<SQLCHAR, SQL_SQLSTATE_SIZE + 1> state{};
    std::string message(1024, '\0');
    Diagnostic diag;
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state.data(), &diag.NativeError,
                                 reinterpret_cast<SQLCHAR*>(message.data()),
                                 static_cast<SQLSMALLINT>(message.size()), &length);
    if (!Succeeded(rc)) {
        return std::nullopt;
    }
    // LENGTH is the full message length without its NUL, so a message of 1500 characters in 1024
    // bytes reports 1500; the buffer then grows to 1501 and the record is read again.
    if (length >= static_cast<SQLSMALLINT>(message.size())) {
        message.assign(static_cast<std::size_t>(length) + 1, '\0');
        rc = SQLGetDiagRec(handleType, handle, record, state.data(), &diag.NativeError,
                           reinterpret_cast<SQLCHAR*>(message.data()),
                           static_cast<SQLSMALLINT>(message.size()), &length);
        if (!Succeeded(rc)) {
            return std::nullopt;
        }
    }
    // The min keeps the size within the buffer even if LENGTH still exceeds it, and drops the
    // terminating NUL.
    message.resize(std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1));
    diag.State = reinterpret_cast<const char*>(state.data());
    diag.Message = std::move(message);
    return diag;
}

} // namespace

bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

Diagnostic ReadDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle) {
    return ReadRecord(handleType, handle, 1).value_or(Diagnostic{});
}

std::vector<Diagnostic> ReadAllDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<Diagnostic> records;
    for (SQLSMALLINT record = 1;; ++record) {
        std::optional<Diagnostic> diag = ReadRecord(handleType, handle, record);
        if (!diag) {
            return records;
        }
        records.push_back(std::move(*diag));
    }
}

std::string ReadAllMessages(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::string messages;
    for (SQLSMALLINT record = 1;; ++record) {
        std::optional<Diagnostic> diag = ReadRecord(handleType, handle, record);
        if (!diag) {
            break;
        }
        // A line feed only between messages, so one record gives its message alone and none gives
        // an empty text.
        if (record > 1) {
            messages += '\n';
        }
        messages += diag->Message;
    }
    return messages;
}

std::string StateLine(const Diagnostic& diag, bool lineFeed) {
    return "SQLState:" + diag.State + (lineFeed ? "\n" : "");
}

std::string ErrorLine(const Diagnostic& diag, bool lineFeed) {
    return "Error:" + diag.Message + (lineFeed ? "\n" : "");
}

} // namespace qeltraq::odbc
