#pragma once
// The INSERT of one table of a run (output, error or a list table), and the rows kept for it until their
// group is sent. Rows are sent many to a statement ("VALUES (?, ?), (?, ?), ..."), which saves a round trip
// and a parse per row; a driver that refuses that form gets one statement per row. Values are always bound
// parameters. Nothing here reports: the caller learns what failed (record 1 of the database's diagnostics,
// and which of the two steps failed) and says it with the texts the table was given.

#include "odbc/Connection.h"
#include "odbc/Diagnostic.h"
#include "odbc/PreparedStatement.h"

#include <array>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace qeltraq::odbc {

// The first line of the report when the table's INSERT cannot be prepared, and when a row is refused.
struct InsertTexts {
    std::string PrepareFailure;
    std::string ExecuteFailure;
};

class TableInsert {
  public:
    // At most this many rows in one statement, and at most this many parameters: enough to make the round
    // trip and the parse cheap beside the rows, within the parameter limits of common databases.
    static constexpr std::size_t MaxRowsPerStatement = 64;
    static constexpr std::size_t MaxParametersPerStatement = 4000;

    enum class Result { Written, PrepareFailed, ExecuteFailed };

    struct KeptValue {
        std::string Text;
        bool IsNull = false;
        SQLSMALLINT SqlType = SQL_VARCHAR;
        bool IsHexBinary = false;
    };

    TableInsert(std::string table, std::size_t columns, InsertTexts texts);

    const InsertTexts& Texts() const { return texts_; }
    std::size_t Columns() const { return columns_; }

    // Writes one row now.
    Result Send(const Connection& connection, std::span<const Parameter> values, Diagnostic& diag);

    // Keeps a copy of a row (COLUMNS values) until the kept rows are handed over or dropped; returns its
    // place among the kept rows.
    std::size_t Keep(std::span<const Parameter> values);
    bool HasKept() const { return keptRows_ > 0; }
    // The kept rows become the rows to send of SLOT, and keeping starts anew. The rows of a slot are read
    // only by the functions below, which may run on the worker thread while new rows are kept; the slot
    // must have been sent or forgotten before it is handed rows again.
    static constexpr std::size_t Slots = 2;
    void HandOff(std::size_t slot);
    // Drops the kept rows (rows after a refused one).
    void DropKept() { keptRows_ = 0; }

    // Sends every row of SLOT, many to a statement; false when a statement failed (which row is not known).
    bool SendHandedOff(const Connection& connection, std::size_t slot, Diagnostic& diag);
    // Sends row ROW of SLOT alone.
    Result SendHandedOffRow(const Connection& connection, std::size_t slot, std::size_t row,
                            Diagnostic& diag);
    // Forgets the rows of SLOT (after they were sent, or given up).
    void ForgetHandedOff(std::size_t slot) { handedOff_[slot].Rows = 0; }
    // From now on every row goes alone: statements of many rows failed where single rows did not.
    void SendRowsAlone() { oneRowOnly_ = true; }

    const std::string& Table() const { return table_; }
    std::size_t HandedOffRows(std::size_t slot) const { return handedOff_[slot].Rows; }
    // Value COLUMN (0-based) of row ROW of SLOT.
    const KeptValue& HandedOff(std::size_t slot, std::size_t row, std::size_t column) const {
        return handedOff_[slot].Values[row * columns_ + column];
    }

  private:
    // The statement for ROWS rows, prepared on first use; null when the driver refuses it.
    PreparedStatement* StatementFor(const Connection& connection, std::size_t rows, Diagnostic& diag);
    // Runs STATEMENT; false with record 1 of the failure.
    static bool Execute(PreparedStatement& statement, std::span<const Parameter> values, Diagnostic& diag);
    std::span<const Parameter> HandedOffParameters(std::size_t slot, std::size_t first, std::size_t rows);

    std::string table_;
    std::size_t columns_;
    InsertTexts texts_;
    std::size_t rowsPerStatement_;
    std::map<std::size_t, PreparedStatement> statements_;
    // Set when the driver refused a statement of many rows; every row then goes alone.
    bool oneRowOnly_ = false;
    struct Rows {
        std::vector<KeptValue> Values;
        std::size_t Rows = 0;
    };
    // The rows being kept, and the rows handed over to be sent; the buffers swap, keeping their memory.
    std::vector<KeptValue> kept_;
    std::size_t keptRows_ = 0;
    std::array<Rows, Slots> handedOff_;
    std::vector<Parameter> parameters_;
};

} // namespace qeltraq::odbc
