/*
 * Each row goes straight to its table through the run's connection. Any result other than Written
 * is reported through ReportRefusedRow, which stops the run.
 */
#include "job/DirectWrites.h"

namespace qeltraq {

void DirectWrites::Write(odbc::TableInsert& table, std::span<const odbc::Parameter> values) {
    odbc::Diagnostic diag;
    const odbc::TableInsert::Result result = table.Send(run_.Connection(), values, diag);
    if (result != odbc::TableInsert::Result::Written) {
        ReportRefusedRow(run_, table.Texts(), result, diag);
    }
}

void ReportRefusedRow(RunContext& run, const odbc::InsertTexts& texts, odbc::TableInsert::Result result,
                      const odbc::Diagnostic& diag) {
    // PrepareFailed picks the prepare text; any other result picks the execute text.
    run.AddMessage(result == odbc::TableInsert::Result::PrepareFailed ? texts.PrepareFailure
                                                                      : texts.ExecuteFailure);
    run.AddMessage("Here is the error message that it returned:");
    run.AddDiagnostic(diag, false);
    run.Stop(StopReason::DatabaseError);
}

} // namespace qeltraq
