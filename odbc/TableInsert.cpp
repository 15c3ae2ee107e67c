#include "odbc/TableInsert.h"

#include "odbc/DatabaseError.h"
#include "odbc/Dialect.h"
#include "odbc/Identifier.h"

#include <algorithm>
#include <bit>

namespace qeltraq::odbc {

namespace {

std::string InsertText(const std::string& table, std::size_t columns, std::size_t rows) {
    std::string row = "(";
    for (std::size_t i = 0; i < columns; ++i) {
        row += i == 0 ? "?" : ", ?";
    }
    row += ")";
    std::string text = "INSERT INTO " + QuoteIdentifier(table) + " VALUES ";
    text.reserve(text.size() + rows * (row.size() + 2));
    for (std::size_t r = 0; r < rows; ++r) {
        if (r > 0) {
            text += ", ";
        }
        text += row;
    }
    return text;
}

} // namespace

TableInsert::TableInsert(std::string table, std::size_t columns, InsertTexts texts)
    : table_(std::move(table)), columns_(columns), texts_(std::move(texts)) {
    // A power of two, so that any number of rows is sent with a few statements of a few sizes.
    const std::size_t byParameters =
        std::max<std::size_t>(1, MaxParametersPerStatement / std::max<std::size_t>(columns_, 1));
    rowsPerStatement_ = std::bit_floor(std::min(MaxRowsPerStatement, byParameters));
}

PreparedStatement* TableInsert::StatementFor(const Connection& connection, std::size_t rows,
                                             Diagnostic& diag) {
    auto found = statements_.find(rows);
    if (found == statements_.end()) {
        PreparedStatement statement;
        try {
            statement.Prepare(connection, InsertText(table_, columns_, rows));
        } catch (const DatabaseError& error) {
            diag = error.First();
            return nullptr;
        }
        found = statements_.emplace(rows, std::move(statement)).first;
    }
    return &found->second;
}

bool TableInsert::Execute(PreparedStatement& statement, std::span<const Parameter> values, Diagnostic& diag) {
    try {
        statement.Execute(values);
        return true;
    } catch (const DatabaseError& error) {
        diag = error.First();
        return false;
    }
}

TableInsert::Result TableInsert::Send(const Connection& connection, std::span<const Parameter> values,
                                      Diagnostic& diag) {
    PreparedStatement* statement = StatementFor(connection, 1, diag);
    if (statement == nullptr) {
        return Result::PrepareFailed;
    }
    return Execute(*statement, values, diag) ? Result::Written : Result::ExecuteFailed;
}

std::size_t TableInsert::Keep(std::span<const Parameter> values) {
    const std::size_t first = keptRows_ * columns_;
    if (kept_.size() < first + columns_) {
        kept_.resize(first + columns_);
    }
    for (std::size_t i = 0; i < columns_; ++i) {
        KeptValue& kept = kept_[first + i];
        if (i < values.size()) {
            kept.Text.assign(values[i].Text);
            kept.IsNull = values[i].IsNull;
            kept.SqlType = values[i].SqlType;
            kept.IsHexBinary = values[i].IsHexBinary;
        } else {
            kept = KeptValue{{}, true, SQL_VARCHAR, false};
        }
    }
    return keptRows_++;
}

void TableInsert::HandOff(std::size_t slot) {
    std::swap(kept_, handedOff_[slot].Values);
    handedOff_[slot].Rows = keptRows_;
    keptRows_ = 0;
}

std::span<const Parameter> TableInsert::HandedOffParameters(std::size_t slot, std::size_t first,
                                                            std::size_t rows) {
    const std::vector<KeptValue>& values = handedOff_[slot].Values;
    parameters_.clear();
    for (std::size_t i = first * columns_; i < (first + rows) * columns_; ++i) {
        parameters_.push_back({values[i].Text, values[i].IsNull, values[i].SqlType, values[i].IsHexBinary});
    }
    return parameters_;
}

bool TableInsert::SendHandedOff(const Connection& connection, std::size_t slot, Diagnostic& diag) {
    const std::size_t handedOff = handedOff_[slot].Rows;
    const std::size_t byDatabase = std::max<std::size_t>(1, Dialect::Of(connection).MaxParameters() /
                                                                std::max<std::size_t>(columns_, 1));
    const std::size_t perStatement = std::min(rowsPerStatement_, byDatabase);
    std::size_t row = 0;
    while (row < handedOff) {
        std::size_t rows = oneRowOnly_ ? 1 : std::bit_floor(std::min(perStatement, handedOff - row));
        PreparedStatement* statement = StatementFor(connection, rows, diag);
        if (statement == nullptr && rows > 1) {
            // A driver that does not know the form of many rows still takes them one by one.
            oneRowOnly_ = true;
            continue;
        }
        if (statement == nullptr || !Execute(*statement, HandedOffParameters(slot, row, rows), diag)) {
            return false;
        }
        row += rows;
    }
    return true;
}

TableInsert::Result TableInsert::SendHandedOffRow(const Connection& connection, std::size_t slot,
                                                  std::size_t row, Diagnostic& diag) {
    PreparedStatement* statement = StatementFor(connection, 1, diag);
    if (statement == nullptr) {
        return Result::PrepareFailed;
    }
    return Execute(*statement, HandedOffParameters(slot, row, 1), diag) ? Result::Written
                                                                        : Result::ExecuteFailed;
}

} // namespace qeltraq::odbc
