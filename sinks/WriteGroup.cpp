#include "sinks/WriteGroup.h"

#include <algorithm>

namespace qeltraq {

void ReportRefusedRow(RunContext& run, const InsertTexts& texts, TableInsert::Result result,
                      const odbc::Diagnostic& diag) {
    run.AddMessage(result == TableInsert::Result::PrepareFailed ? texts.PrepareFailure
                                                                : texts.ExecuteFailure);
    run.AddMessage("Here is the error message that it returned:");
    run.AddDiagnostic(diag, false);
    run.Stop();
}

namespace {

// The client encoding of the ODBC connection's session, so that COPY reads the bytes the way psqlODBC sends
// them; empty when it cannot be asked.
std::string ClientEncoding(const odbc::Connection& connection) {
    odbc::Diagnostic diag;
    odbc::Statement statement = connection.NewStatement(diag);
    std::string encoding;
    bool isNull = false;
    if (!statement || !statement.ExecuteDirect("SHOW client_encoding", diag) || !statement.Fetch(diag) ||
        !odbc::GetText(statement.Get(), 1, encoding, isNull, diag)) {
        return {};
    }
    return encoding;
}

} // namespace

WriteGroup::WriteGroup(RunContext& run) : run_(run), transaction_(run.Connection()) {
    const std::string& connInfo = run.Connection().PostgresConnInfo();
    if (!connInfo.empty() && transaction_.Grouping()) {
        copy_ = std::make_unique<PostgresCopy>();
        if (!copy_->Open(connInfo, ClientEncoding(run.Connection()))) {
            copy_.reset();
        }
    }
}

void WriteGroup::Add(TableInsert& table, std::span<const odbc::Parameter> values) {
    if (kept_.empty()) {
        // The group's transaction holds its own rows only, so that giving it up gives up nothing else the
        // connection did before it.
        odbc::Diagnostic diag;
        if (!transaction_.Commit(diag)) {
            ReportCommitFailure(diag);
        }
    }
    if (!table.HasKept()) {
        tables_.push_back(&table);
    }
    kept_.push_back({&table, table.Keep(values)});
    if (transaction_.RowAdded()) {
        Flush();
    }
}

void WriteGroup::Forget() {
    for (TableInsert* table : tables_) {
        table->Forget();
    }
    tables_.clear();
    kept_.clear();
}

std::size_t WriteGroup::SendOneByOne(std::size_t first, std::size_t end, TableInsert::Result& result,
                                     odbc::Diagnostic& diag) {
    for (std::size_t i = first; i < end; ++i) {
        result = kept_[i].Table->SendKeptRow(run_.Connection(), kept_[i].Row, diag);
        if (result != TableInsert::Result::Written) {
            return i;
        }
    }
    return end;
}

bool WriteGroup::Copied() {
    odbc::Diagnostic diag;
    // Nothing of the ODBC connection's may hold a lock the copy would wait for.
    if (!transaction_.Commit(diag)) {
        return false;
    }
    for (TableInsert* table : tables_) {
        if (!copy_->Send(*table, diag)) {
            copy_->Rollback();
            return false;
        }
    }
    if (!copy_->Commit(diag)) {
        copy_->Rollback();
        return false;
    }
    Forget();
    return true;
}

void WriteGroup::Flush() {
    // Until now the group's transaction has only read (the rows were kept here): end it, so that the
    // writes begin a transaction of their own. One that began with reads cannot take the write lock once
    // another job has committed (SQLite answers "database is locked" however long it waits).
    odbc::Diagnostic diag;
    if (!transaction_.Commit(diag)) {
        ReportCommitFailure(diag);
    }
    if (copy_ && Copied()) {
        return;
    }
    SendThroughOdbc();
    // The group went through ODBC where the copy failed: the copy is not used again.
    copy_.reset();
}

void WriteGroup::SendThroughOdbc() {
    odbc::Diagnostic diag;
    TableInsert* failed = nullptr;
    for (TableInsert* table : tables_) {
        if (!table->SendKept(run_.Connection(), diag)) {
            failed = table;
            break;
        }
    }
    if (failed != nullptr) {
        // Some drivers have given up the whole transaction by now, others only the failed statement: start
        // again from the last commit on every driver, one row at a time, to find the refused row.
        odbc::Diagnostic ignored;
        transaction_.Rollback(ignored);
        TableInsert::Result result = TableInsert::Result::Written;
        odbc::Diagnostic refusal;
        const std::size_t refused = SendOneByOne(0, kept_.size(), result, refusal);
        if (refused == kept_.size()) {
            // Every row went in alone: the statement of many rows is what this driver refuses.
            failed->SendRowsAlone();
        } else {
            const KeptRow row = kept_[refused];
            if (transaction_.Grouping()) {
                // The refusal may have taken the rows before it along: write them again.
                transaction_.Rollback(ignored);
                TableInsert::Result again = TableInsert::Result::Written;
                const std::size_t stop = SendOneByOne(0, refused, again, diag);
                if (stop != refused) {
                    // Refused now though accepted a moment ago: report that row instead.
                    transaction_.Commit(ignored);
                    const KeptRow earlier = kept_[stop];
                    Forget();
                    ReportRefusal(earlier, again, diag);
                }
            }
            odbc::Diagnostic commit;
            const bool committed = transaction_.Commit(commit);
            Forget();
            if (!committed) {
                ReportCommitFailure(commit);
            }
            ReportRefusal(row, result, refusal);
        }
    }
    Forget();
    if (!transaction_.Commit(diag)) {
        ReportCommitFailure(diag);
    }
}

void WriteGroup::ReportRefusal(const KeptRow& row, TableInsert::Result result, const odbc::Diagnostic& diag) {
    ReportRefusedRow(run_, row.Table->Texts(), result, diag);
}

void WriteGroup::ReportCommitFailure(const odbc::Diagnostic& diag) {
    run_.AddMessage("The database did not allow the written records to be committed.");
    run_.AddMessage("Here is the error message that it returned:");
    run_.AddDiagnostic(diag, false);
    run_.Stop();
}

} // namespace qeltraq
