#include "job/WriteGroup.h"

#include "job/DirectWrites.h"
#include "job/WriteWorker.h"

#include <algorithm>
#include <utility>

namespace qeltraq {

namespace {

// The client encoding of the ODBC connection's session, so that COPY reads the bytes the way psqlODBC sends
// them; empty when it cannot be asked.
std::string ClientEncoding(const odbc::Connection& connection) {
    try {
        return odbc::QueryValue(connection, "SHOW client_encoding").value_or("");
    } catch (const odbc::DatabaseError&) {
        // COPY then reads the server's default, and a group it garbles is refused and sent through ODBC.
        return {};
    }
}

} // namespace

bool WriteGroup::Commit(odbc::Diagnostic& diag) {
    try {
        transaction_.Commit();
        return true;
    } catch (const odbc::DatabaseError& error) {
        diag = error.First();
        return false;
    }
}

bool WriteGroup::Rollback(odbc::Diagnostic& diag) {
    try {
        transaction_.Rollback();
        return true;
    } catch (const odbc::DatabaseError& error) {
        diag = error.First();
        return false;
    }
}

void WriteGroup::End() {
    transaction_.End();
}

WriteGroup::WriteGroup(RunContext& run) : run_(run), transaction_(run.Connection()) {
    const std::string& connInfo = run.Connection().PostgresConnInfo();
    if (!connInfo.empty() && transaction_.Grouping()) {
        copy_ = std::make_unique<PostgresCopy>();
        if (!copy_->Open(connInfo, ClientEncoding(run.Connection()))) {
            copy_.reset();
        }
    }
}

bool WriteGroup::Due() const {
    return odbc::TransactionGroup::Due(kept_.size(), firstKept_);
}

void WriteGroup::Write(odbc::TableInsert& table, std::span<const odbc::Parameter> values) {
    if (kept_.empty()) {
        firstKept_ = std::chrono::steady_clock::now();
    }
    if (!table.HasKept()) {
        tables_.push_back(&table);
    }
    kept_.push_back({&table, table.Keep(values)});
    if (Due()) {
        HandOver();
    }
}

void WriteGroup::HandOver() {
    WriteWorker* worker = worker_;
    if (worker != nullptr) {
        // A slot is free once at most one other group is on its way.
        worker->WaitUntilPending(odbc::TableInsert::Slots - 1);
    }
    ReportFailure();
    if (kept_.empty()) {
        return;
    }
    const std::size_t slot = nextSlot_;
    nextSlot_ = (nextSlot_ + 1) % odbc::TableInsert::Slots;
    Group& group = handedOff_[slot];
    for (odbc::TableInsert* table : tables_) {
        table->HandOff(slot);
    }
    std::swap(kept_, group.Rows);
    std::swap(tables_, group.Tables);
    group.Progress.reset();
    if (progress_ != nullptr) {
        group.Progress = progress_->Snapshot();
    }
    kept_.clear();
    tables_.clear();
    if (worker != nullptr) {
        worker->Post([this, slot] { Send(slot); });
        return;
    }
    Send(slot);
    ReportFailure();
}

void WriteGroup::Flush() {
    HandOver();
    if (WriteWorker* worker = worker_; worker != nullptr) {
        worker->Wait();
    }
    ReportFailure();
}

void WriteGroup::ReportFailure() {
    if (!failed_) {
        return;
    }
    // Nothing is on its way any more once the worker has stopped: it sends nothing after a failure.
    if (WriteWorker* worker = worker_; worker != nullptr) {
        worker->Wait();
    }
    failed_ = false;
    // The rows kept since the failed group are never written; the report comes before anything else.
    for (odbc::TableInsert* table : tables_) {
        table->DropKept();
    }
    kept_.clear();
    tables_.clear();
    // Taken first: the report's own messages flush again.
    const Failure failure = std::exchange(failure_, Failure{});
    if (failure.What == Failure::Kind::Refused) {
        ReportRefusedRow(run_, failure.Texts, failure.Result, failure.Diag);
    }
    run_.AddMessage("The database did not allow the written records to be committed.");
    run_.AddMessage("Here is the error message that it returned:");
    run_.AddDiagnostic(failure.Diag, false);
    run_.Stop(StopReason::DatabaseError);
}

void WriteGroup::ForgetHandedOff(std::size_t slot) {
    Group& group = handedOff_[slot];
    for (odbc::TableInsert* table : group.Tables) {
        table->ForgetHandedOff(slot);
    }
    group.Tables.clear();
    group.Rows.clear();
    group.Progress.reset();
}

std::size_t WriteGroup::SendOneByOne(std::size_t slot, std::size_t first, std::size_t end,
                                     odbc::TableInsert::Result& result, odbc::Diagnostic& diag) {
    const std::vector<KeptRow>& rows = handedOff_[slot].Rows;
    for (std::size_t i = first; i < end; ++i) {
        result = rows[i].Table->SendHandedOffRow(run_.Connection(), slot, rows[i].Row, diag);
        if (result != odbc::TableInsert::Result::Written) {
            return i;
        }
    }
    return end;
}

bool WriteGroup::Copied(std::size_t slot, const std::optional<ProgressState>& progress) {
    for (odbc::TableInsert* table : handedOff_[slot].Tables) {
        if (!copy_->Send(*table, slot)) {
            copy_->Rollback();
            return false;
        }
    }
    if (progress && !progress_->WriteInGroup(*copy_, *progress)) {
        copy_->Rollback();
        return false;
    }
    if (!copy_->Commit()) {
        copy_->Rollback();
        return false;
    }
    ForgetHandedOff(slot);
    return true;
}

void WriteGroup::Send(std::size_t slot) {
    // After a failure the run stops: the groups handed over behind the failed one are never written.
    if (failed_) {
        ForgetHandedOff(slot);
        return;
    }
    // Until now the group's transaction has only read: end it, so that the writes begin a transaction of
    // their own, which holds the group's rows only (giving it up gives up nothing else), and so that
    // nothing of the ODBC connection's holds a lock the copy would wait for. A transaction that began with
    // reads cannot take the write lock once another job has committed (SQLite answers "database is
    // locked" however long it waits).
    odbc::Diagnostic diag;
    if (!Commit(diag)) {
        ForgetHandedOff(slot);
        NoteCommitFailure(diag);
        return;
    }
    const std::optional<ProgressState> progress = std::move(handedOff_[slot].Progress);
    if (copy_ && Copied(slot, progress)) {
        return;
    }
    SendThroughOdbc(slot, progress);
    // The group went through ODBC where the copy failed: the copy is not used again.
    copy_.reset();
}

void WriteGroup::SendThroughOdbc(std::size_t slot, const std::optional<ProgressState>& progress) {
    const Group& group = handedOff_[slot];
    odbc::Diagnostic diag;
    odbc::TableInsert* failed = nullptr;
    for (odbc::TableInsert* table : group.Tables) {
        if (!table->SendHandedOff(run_.Connection(), slot, diag)) {
            failed = table;
            break;
        }
    }
    if (failed != nullptr) {
        // Some drivers have given up the whole transaction by now, others only the failed statement: start
        // again from the last commit on every driver, one row at a time, to find the refused row. A
        // rollback that fails could leave rows that would then be written twice: that ends the job.
        if (!Rollback(diag)) {
            ForgetHandedOff(slot);
            NoteCommitFailure(diag);
            return;
        }
        odbc::TableInsert::Result result = odbc::TableInsert::Result::Written;
        odbc::Diagnostic refusal;
        const std::size_t refused = SendOneByOne(slot, 0, group.Rows.size(), result, refusal);
        if (refused == group.Rows.size()) {
            // Every row went in alone: the statement of many rows is what this driver refuses.
            failed->SendRowsAlone();
        } else {
            const KeptRow row = group.Rows[refused];
            if (transaction_.Grouping()) {
                // The refusal may have taken the rows before it along: write them again.
                if (!Rollback(diag)) {
                    ForgetHandedOff(slot);
                    NoteCommitFailure(diag);
                    return;
                }
                odbc::TableInsert::Result again = odbc::TableInsert::Result::Written;
                const std::size_t stop = SendOneByOne(slot, 0, refused, again, diag);
                if (stop != refused) {
                    // Refused now though accepted a moment ago: report that row instead.
                    const KeptRow earlier = group.Rows[stop];
                    odbc::Diagnostic commit;
                    const bool committed = Commit(commit);
                    ForgetHandedOff(slot);
                    if (committed) {
                        NoteRefusal(earlier, again, diag);
                    } else {
                        NoteCommitFailure(commit);
                    }
                    return;
                }
            }
            odbc::Diagnostic commit;
            const bool committed = Commit(commit);
            ForgetHandedOff(slot);
            if (committed) {
                NoteRefusal(row, result, refusal);
            } else {
                NoteCommitFailure(commit);
            }
            return;
        }
    }
    ForgetHandedOff(slot);
    if (progress) {
        try {
            progress_->WriteInGroup(*progress);
        } catch (const odbc::DatabaseError& error) {
            // Rows committed without their record would be counted nowhere: neither goes in.
            odbc::Diagnostic ignored;
            Rollback(ignored);
            NoteCommitFailure(error.First());
            return;
        }
    }
    if (!Commit(diag)) {
        NoteCommitFailure(diag);
    }
}

void WriteGroup::NoteRefusal(const KeptRow& row, odbc::TableInsert::Result result,
                             const odbc::Diagnostic& diag) {
    failure_ = Failure{Failure::Kind::Refused, row.Table->Texts(), result, diag};
    failed_ = true;
}

void WriteGroup::NoteCommitFailure(const odbc::Diagnostic& diag) {
    failure_ = Failure{Failure::Kind::Commit, {}, odbc::TableInsert::Result::Written, diag};
    failed_ = true;
}

} // namespace qeltraq
