/*
 * Creates, trims and fills the output and error tables of a run, using the run's output
 * configuration and the columns of its input table. Prepare sets up the tables: a resumed run
 * trims the existing tables, and any other run drops the old tables and creates new ones. Both
 * paths finish by building the two TableInserts. WriteOutput and WriteError then bind one record's
 * values in the same column order that the creation used, and hand them to run_.WriteRow.
 * errorTableHasSecondCodes_ is set during creation or take-up, and it decides both the error
 * table's columns and its parameter count.
 */
#include "sinks/TableRecordSink.h"

#include "batch/FunctionFacts.h"
#include "odbc/ValueKinds.h"
#include "sinks/ColumnDefinition.h"
#include "sinks/SqlValue.h"
#include "sinks/TableMaker.h"

#include <algorithm>

namespace qeltraq {

void TableRecordSink::CreateOutputTable() {
    const OutputConfiguration& output = run_.Output();
    run_.AddMessage("Creating new Output Table " + output.OutputTableName + "...");
    // RecordId is written unquoted here, and TakeUpTables later refers to it unquoted in the same
    // way.
    std::string statement =
        "CREATE TABLE " + odbc::QuoteIdentifier(output.OutputTableName) + " (RecordId INTEGER";
    for (const OutputFieldPtr& field : output.SelectedFields) {
        run_.CheckCancel();
        statement += ", ";
        // A work-area field becomes a CHAR column as wide as the field's Length.
        if (field->WorkArea != 0) {
            statement += odbc::QuoteIdentifier(field->Name) + " CHAR(" +
                         std::to_string(static_cast<std::uint32_t>(field->Length)) + ")";
            continue;
        }
        // An input column keeps the type the database gives it in the input table.
        const std::string columnName =
            field->Name.substr(field->Name.size() - std::min<std::size_t>(field->Name.size(), field->Length));
        const std::vector<odbc::ColumnInfo>& columns = run_.InputColumns();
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
    CreateTable(run_, statement, {.EchoStatement = true});
}

void TableRecordSink::CreateErrorTable() {
    const std::string& name = run_.Output().ErrorTableName;
    run_.AddMessage("Creating new Error Table " + name + "...");
    std::string statement =
        "CREATE TABLE " + odbc::QuoteIdentifier(name) + " (\"GRC\" CHAR(2),\"ReasonCode\" CHAR(2)";
    const FunctionFacts* facts = FindFunction(run_.Config().FunctionId.Value);
    // The second pair of codes depends on the function's facts, and a function that is not found
    // has none.
    errorTableHasSecondCodes_ = facts != nullptr && facts->TwoReturnCodes();
    if (errorTableHasSecondCodes_) {
        statement += ",\"GRC2\" CHAR(2),\"ReasonCode2\" CHAR(2)";
    }
    statement += ",\"BadRecordId\" INTEGER";
    // These names are already taken by the table's own columns, so they are passed to the naming
    // of the input columns.
    std::vector<std::string> own = {"GRC", "ReasonCode", "BadRecordId"};
    if (errorTableHasSecondCodes_) {
        own.insert(own.end(), {"GRC2", "ReasonCode2"});
    }
    const std::vector<odbc::ColumnInfo>& columns = run_.InputColumns();
    // Names are indexed in the same order as columns, one for each input column.
    const std::vector<std::string> names =
        ErrorTableColumnNames(own, columns, odbc::ReadNameRules(run_.Connection()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        run_.CheckCancel();
        statement += ", " + odbc::QuoteIdentifier(names[i]) + " " + TypeDefinition(columns[i]);
    }
    // The user may also cancel before the fetch that finds no more columns.
    run_.CheckCancel();
    statement += ")";
    CreateTable(run_, statement, {});
}

void TableRecordSink::UseExistingOutputTable() {
    const OutputConfiguration& output = run_.Output();
    // The parameter count is one for the record id plus one for each selected field, which matches
    // the creation and WriteOutput.
    outputInsert_.emplace(
        output.OutputTableName, output.SelectedFields.size() + 1,
        odbc::InsertTexts{"The database did not allow the allocation of a handle for the addition "
                          "of a record.",
                          "The database did not allow the addition of a record."});
}

void TableRecordSink::TakeUpTables(const AppendPoint& point) {
    const OutputConfiguration& output = run_.Output();
    const FunctionFacts* facts = FindFunction(run_.Config().FunctionId.Value);
    // This is worked out again here because a resumed run never calls CreateErrorTable, which
    // would otherwise set it.
    errorTableHasSecondCodes_ = facts != nullptr && facts->TwoReturnCodes();
    // Both names as the creation wrote them: the output table's record id unquoted, the error table's quoted.
    if (output.OutputType != output_type::ErrorsOnly) {
        DeleteRowsAfter(run_, output.OutputTableName, "RecordId", point.RowsDone);
    }
    run_.CheckCancel();
    DeleteRowsAfter(run_, output.ErrorTableName, "\"BadRecordId\"", point.RowsDone);
    run_.CheckCancel();
}

// Any earlier inserts are dropped first, so a failure further on leaves none pointing at a table
// that was replaced.
void TableRecordSink::Prepare(const SinkPlan& plan) {
    outputInsert_.reset();
    errorInsert_.reset();
    const OutputConfiguration& output = run_.Output();
    if (plan.Append != nullptr) {
        TakeUpTables(*plan.Append);
        UseExistingOutputTable();
        UseExistingErrorTable();
        return;
    }
    // The old output table is dropped only when this run will create a new one.
    if (plan.OutputTableExists && output.OutputType != output_type::ErrorsOnly) {
        DropTable(run_, output.OutputTableName);
    }
    run_.CheckCancel();
    if (plan.ErrorTableExists) {
        DropTable(run_, output.ErrorTableName);
    }
    run_.CheckCancel();
    if (output.OutputType != output_type::ErrorsOnly) {
        CreateOutputTable();
    }
    run_.CheckCancel();
    CreateErrorTable();
    run_.CheckCancel();
    UseExistingOutputTable();
    UseExistingErrorTable();
}

void TableRecordSink::UseExistingErrorTable() {
    const std::string errorFailure = "The database did not allow the addition of an error record.";
    // The parameter count is 3 or 5 of the table's own columns plus one for each input column,
    // which matches CreateErrorTable.
    errorInsert_.emplace(run_.Output().ErrorTableName,
                         (errorTableHasSecondCodes_ ? 5 : 3) + run_.InputColumnTypes().size(),
                         odbc::InsertTexts{errorFailure, errorFailure});
}

void TableRecordSink::WriteOutput(const Function& function, const Row& row, std::uint32_t recordId) {
    const OutputConfiguration& output = run_.Output();
    recordIdText_ = std::to_string(recordId);
    parameters_.clear();
    // The record id is bound first as an integer, matching the leading RecordId column.
    parameters_.push_back({recordIdText_, false, SQL_INTEGER});
    for (const OutputFieldPtr& field : output.SelectedFields) {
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
                odbc::ParameterFor(row[static_cast<std::size_t>(field->ColumnNumber - 1)], field->SqlType));
            break;
        }
    }
    run_.WriteRow(*outputInsert_, parameters_);
}

void TableRecordSink::WriteError(const Function& function, const Row& row, std::uint32_t recordId) {
    const ColumnTypes& types = run_.InputColumnTypes();
    recordIdText_ = std::to_string(recordId);
    parameters_.clear();
    // The codes, then the record id, then the input columns are bound in the order
    // CreateErrorTable declared them.
    parameters_.push_back({function.Field1(wa1::GRC), false, SQL_VARCHAR});
    parameters_.push_back({function.Field1(wa1::ReasonCode), false, SQL_VARCHAR});
    if (errorTableHasSecondCodes_) {
        parameters_.push_back({function.Field1(wa1::GRC_2), false, SQL_VARCHAR});
        parameters_.push_back({function.Field1(wa1::ReasonCode_2), false, SQL_VARCHAR});
    }
    parameters_.push_back({recordIdText_, false, SQL_INTEGER});
    // This stops at whichever is shorter, the row or the column types, so no index goes past
    // either one.
    for (std::size_t i = 0; i < row.size() && i < types.size(); ++i) {
        parameters_.push_back(odbc::ParameterFor(row[i], types[i]));
    }
    run_.WriteRow(*errorInsert_, parameters_);
}

} // namespace qeltraq
