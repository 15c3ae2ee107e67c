/*
 * Writes a run's records to two database tables, an output table and an error table. Prepare must
 * run first: it drops the old tables that the configuration marks as existing and creates new
 * ones. WriteOutput and WriteError then each prepare one INSERT on their first call and reuse it
 * for every later record. Any database failure is reported through the run's messages and ends the
 * job, and a false result stops the caller's step.
 */
#include "batch/TableRecordSink.h"

#include "batch/BatchRun.h"
#include "batch/FunctionFacts.h"
#include "batch/SqlValue.h"

#include <algorithm>

namespace qeltraq {

namespace {

// Second line of every failure report, so the database's own text always follows the same lead-in.
constexpr const char* ReturnedLine = "Here is the error message that it returned:";

// The kinds whose column definition carries the column size.
bool IsSizedForOutput(std::int32_t type) {
    // These types get "(size)" appended in TypeDefinition; any other type, such as INTEGER, is
    // written as the driver names it.
    return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_WCHAR || type == SQL_WVARCHAR ||
           type == SQL_BINARY || type == SQL_VARBINARY;
}

// The column's type as the database names it, with its size for the sized kinds. Some drivers (SQLite's)
// already give the declared size inside the type name; it is not added twice.
std::string TypeDefinition(const odbc::ColumnInfo& column) {
    std::string text = column.TypeName;
    // For VARCHAR with ColumnSize 40 this gives "VARCHAR(40)". A name that is already
    // "VARCHAR(40)" is left as it is.
    if (IsSizedForOutput(column.DataType) && text.find('(') == std::string::npos) {
        text += "(" + std::to_string(static_cast<std::uint32_t>(column.ColumnSize)) + ")";
    }
    return text;
}

std::string Placeholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // Placeholders(3) gives "?, ?, ?", and a count of zero gives an empty string.
        text += i == 0 ? "?" : ", ?";
    }
    return text;
}

} // namespace

bool TableRecordSink::DropIfFlagged(bool exists, const std::string& name) {
    // A table that is not flagged as existing counts as dropped, so the caller goes on.
    if (!exists) {
        return true;
    }
    run_.AddMessage("Deleting old table " + name + "...");
    try {
        // The name is quoted, so names with spaces or mixed case reach the database unchanged.
        run_.Connection().Execute("DROP TABLE " + odbc::QuoteIdentifier(name));
    } catch (const odbc::DatabaseError& error) {
        run_.AddMessage("The database did not allow the deletion of the table.");
        run_.AddMessage(ReturnedLine);
        run_.AddMessage(error.what());
        // The job is ended before false is returned, so callers only need to stop.
        run_.EndJob();
        return false;
    }
    run_.AddMessage("Table deleted.");
    run_.AddMessage("");
    return true;
}

bool TableRecordSink::ExecuteCreate(const std::string& statement, bool echoStatement) {
    try {
        run_.Connection().Execute(statement);
    } catch (const odbc::DatabaseError& error) {
        run_.AddMessage("The database did not allow the creation of the table.");
        run_.AddMessage(ReturnedLine);
        run_.AddMessage(error.what());
        if (echoStatement) {
            // Echoes at most the first 400 characters, in lines of 80. A 1000-character statement
            // shows characters 0 to 399 in five lines.
            for (std::size_t at = 0; at < statement.size() && at < 400; at += 80) {
                run_.AddMessage(statement.substr(at, 80));
            }
        }
        run_.EndJob();
        return false;
    }
    run_.AddMessage("Table created.");
    run_.AddMessage("");
    return true;
}

bool TableRecordSink::CreateOutputTable() {
    const OutputConfiguration& output = run_.Output();
    run_.AddMessage("Creating new Output Table " + output.OutputTableName + "...");
    std::string statement =
        "CREATE TABLE " + odbc::QuoteIdentifier(output.OutputTableName) + " (RecordId INTEGER";
    for (const OutputFieldPtr& field : output.SelectedFields) {
        if (!run_.ContinueUnlessCancelled()) {
            return false;
        }
        statement += ", ";
        // Fields taken from an engine work area are fixed-width text, so they become CHAR of the
        // field's length.
        if (field->WorkArea != 0) {
            statement += odbc::QuoteIdentifier(field->Name) + " CHAR(" +
                         std::to_string(static_cast<std::uint32_t>(field->Length)) + ")";
            continue;
        }
        // An input column keeps the type the database gives it in the input table.
        const std::string columnName =
            field->Name.substr(field->Name.size() - std::min<std::size_t>(field->Name.size(), field->Length));
        std::vector<odbc::ColumnInfo> columns;
        odbc::Diagnostic diag;
        // The input table's columns are listed again for each input field.
        if (!odbc::ListColumns(run_.Connection(), run_.Config().InputTableName.Value, columns, diag)) {
            run_.AddMessage("Couldn't get type info for field " + columnName);
            run_.AddDiagnostic(diag, true);
            run_.EndJob();
            return false;
        }
        const auto found = std::find_if(columns.begin(), columns.end(), [&](const odbc::ColumnInfo& column) {
            return column.Name == columnName;
        });
        // A column that is no longer in the input table leaves its definition unfinished, so that the
        // creation fails with its messages instead of making a column of no type (which some databases
        // accept).
        statement += found != columns.end()
                         ? odbc::QuoteIdentifier(field->Name) + " " + TypeDefinition(*found)
                         : std::string("\"");
    }
    statement += ")";
    return ExecuteCreate(statement, true);
}

bool TableRecordSink::CreateErrorTable() {
    const std::string& name = run_.Output().ErrorTableName;
    run_.AddMessage("Creating new Error Table " + name + "...");
    std::string statement =
        "CREATE TABLE " + odbc::QuoteIdentifier(name) + " (\"GRC\" CHAR(2),\"ReasonCode\" CHAR(2)";
    const FunctionFacts* facts = FindFunction(run_.Config().FunctionId.Value);
    // An unknown function id leaves this false. WriteError uses this flag to count its
    // placeholders, so it must match the columns created here.
    errorTableHasSecondCodes_ = facts != nullptr && facts->TwoReturnCodes();
    if (errorTableHasSecondCodes_) {
        statement += ",\"GRC2\" CHAR(2),\"ReasonCode2\" CHAR(2)";
    }
    statement += ",\"BadRecordId\" INTEGER";
    std::vector<odbc::ColumnInfo> columns;
    // A false result here returns without adding a message of its own.
    if (!run_.QueryInputColumns(columns)) {
        return false;
    }
    for (const odbc::ColumnInfo& column : columns) {
        if (!run_.ContinueUnlessCancelled()) {
            return false;
        }
        statement += ", " + odbc::QuoteIdentifier(column.Name) + " " + TypeDefinition(column);
        // Records each input column's type on the run, in column order.
        run_.AddInputColumn(column.DataType);
    }
    // The user may also cancel before the fetch that finds no more columns.
    if (!run_.ContinueUnlessCancelled()) {
        return false;
    }
    statement += ")";
    return ExecuteCreate(statement, false);
}

bool TableRecordSink::Prepare() {
    // Forgetting any earlier statements makes the first write of this run prepare its INSERT
    // against the newly created tables.
    outputInsert_ = {};
    errorInsert_ = {};
    OutputConfiguration& output = run_.Output();
    const bool errorsOnly = output.OutputType == output_type::ErrorsOnly;
    // The steps run left to right and stop at the first false. The output table is dropped before
    // the error table, with a cancel check after each drop.
    if (!DropIfFlagged(output.OutputTableExists, output.OutputTableName) || !run_.ContinueUnlessCancelled() ||
        !DropIfFlagged(output.ErrorTableExists, output.ErrorTableName) || !run_.ContinueUnlessCancelled()) {
        return false;
    }
    // Errors-only output creates no output table, but the error table is always created.
    if (!errorsOnly && !CreateOutputTable()) {
        return false;
    }
    return run_.ContinueUnlessCancelled() && CreateErrorTable() && run_.ContinueUnlessCancelled();
}

void TableRecordSink::ReportInsertFailure(const std::string& firstLine, const odbc::Diagnostic& diag) {
    run_.AddMessage(firstLine);
    run_.AddMessage(ReturnedLine);
    run_.AddDiagnostic(diag, false);
    run_.EndJob();
}

bool TableRecordSink::WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) {
    const OutputConfiguration& output = run_.Output();
    odbc::Diagnostic diag;
    // Prepared once on the first record. The placeholder count is the selected fields plus one for
    // RecordId.
    if (!outputInsert_) {
        const std::string sql = "INSERT INTO " + odbc::QuoteIdentifier(output.OutputTableName) + " VALUES (" +
                                Placeholders(output.SelectedFields.size() + 1) + ")";
        if (!outputInsert_.Prepare(run_.Connection(), sql, diag)) {
            ReportInsertFailure(
                "The database did not allow the allocation of a handle for the addition of a record.", diag);
            return false;
        }
    }
    recordIdText_ = std::to_string(recordId);
    parameters_.clear();
    parameters_.push_back({recordIdText_, false, SQL_INTEGER});
    for (const OutputFieldPtr& field : output.SelectedFields) {
        // Work-area fields are cut from the engine's reply by offset and length and bound as
        // VARCHAR. Every other field is taken from the input row.
        switch (field->WorkArea) {
        case 1:
            parameters_.push_back(
                {WorkAreaText(function.WorkArea1(), field->Offset, field->Length), false, SQL_VARCHAR});
            break;
        case 2:
            parameters_.push_back(
                {WorkAreaText(function.WorkArea2(), field->Offset, field->Length), false, SQL_VARCHAR});
            break;
        default:
            parameters_.push_back(
                ParameterFor(row[static_cast<std::size_t>(field->ColumnNumber - 1)], field->SqlType));
            break;
        }
    }
    if (!outputInsert_.Execute(parameters_, diag)) {
        ReportInsertFailure("The database did not allow the addition of a record.", diag);
        return false;
    }
    // After the record is added, the result is whatever the run answers once the row is written.
    return run_.RowWritten();
}

bool TableRecordSink::WriteError(const Function& function, const Row& row, std::uint32_t recordId) {
    odbc::Diagnostic diag;
    const ColumnTypes& types = run_.InputColumnTypes();
    if (!errorInsert_) {
        // The count is GRC, ReasonCode and BadRecordId, plus GRC2 and ReasonCode2 when two codes
        // are kept, plus one per input type. With two codes and 4 input columns this gives 9.
        const std::size_t count = (errorTableHasSecondCodes_ ? 5 : 3) + types.size();
        const std::string sql = "INSERT INTO " + odbc::QuoteIdentifier(run_.Output().ErrorTableName) +
                                " VALUES (" + Placeholders(count) + ")";
        if (!errorInsert_.Prepare(run_.Connection(), sql, diag)) {
            ReportInsertFailure("The database did not allow the addition of an error record.", diag);
            return false;
        }
    }
    recordIdText_ = std::to_string(recordId);
    parameters_.clear();
    // These values are bound in the same order as the columns that CreateErrorTable defines.
    parameters_.push_back({function.Field1(wa1::GRC), false, SQL_VARCHAR});
    parameters_.push_back({function.Field1(wa1::ReasonCode), false, SQL_VARCHAR});
    if (errorTableHasSecondCodes_) {
        parameters_.push_back({function.Field1(wa1::GRC_2), false, SQL_VARCHAR});
        parameters_.push_back({function.Field1(wa1::ReasonCode_2), false, SQL_VARCHAR});
    }
    parameters_.push_back({recordIdText_, false, SQL_INTEGER});
    // Each input value is bound with the type the run holds for its column.
    for (std::size_t i = 0; i < row.size() && i < types.size(); ++i) {
        parameters_.push_back(ParameterFor(row[i], types[i]));
    }
    if (!errorInsert_.Execute(parameters_, diag)) {
        ReportInsertFailure("The database did not allow the addition of an error record.", diag);
        return false;
    }
    return run_.RowWritten();
}

} // namespace qeltraq
