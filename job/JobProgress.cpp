#include "job/JobProgress.h"

#include "batch/Fingerprint.h"
#include "sinks/TextFile.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace qeltraq {

namespace {

std::uint32_t Total(const std::map<ProgressState::Codes, std::uint32_t>& codes) {
    return std::accumulate(codes.begin(), codes.end(), std::uint32_t{0},
                           [](std::uint32_t sum, const auto& entry) { return sum + entry.second; });
}

} // namespace

std::string JobFingerprint(const Configuration& config, const OutputConfiguration& output, bool csvHeaders) {
    OutputConfiguration decisive = output;
    decisive.EnableMaxRejects = 0;
    decisive.MaxRejects = 0;
    Fingerprint fingerprint;
    fingerprint.Add(config.SaveBytes());
    fingerprint.Add(decisive.SaveBytes());
    fingerprint.Add(csvHeaders ? "headers" : "no headers");
    return fingerprint.Text();
}

JobProgress::JobProgress(RunContext& run, const JobOutcome& outcome, ProgressState base)
    : run_(run), outcome_(outcome), base_(std::move(base)),
      errorSink_(run.TextMode() ? ProgressFilePath(run.Output().ErrorTableName)
                                : run.Output().ErrorTableName),
      lastCheckpoint_(std::chrono::steady_clock::now()) {}

bool JobProgress::BetweenRows() const {
    // The row count goes up before a row is answered, its codes once it is written.
    return outcome_.RowsProcessed == Total(outcome_.RowsByCode);
}

ProgressState JobProgress::Snapshot() const {
    ProgressState state;
    state.Job = base_.Job;
    state.InputRows = outcome_.RowsCounted != 0 ? outcome_.RowsCounted : base_.InputRows;
    state.RowsByCode = outcome_.RowsByCode;
    state.RejectedByCode = outcome_.RejectedByCode;
    state.ReasonTexts = outcome_.ReasonTexts;
    state.RowsDone = Total(state.RowsByCode);
    state.RowsRejected = Total(state.RejectedByCode);
    state.LastRow =
        state.RowsDone == base_.RowsDone ? base_.LastRow : run_.NotedRowFingerprint(state.RowsDone);
    return state;
}

void JobProgress::Forget() {
    if (run_.TextMode()) {
        int error = 0;
        if (!ForgetProgressFile(errorSink_, error)) {
            run_.AddMessage("Could not remove the progress file " + errorSink_ + " of the job's last run.");
            run_.AddMessage(std::string("Error:") + std::strerror(error));
            run_.Stop(StopReason::FileError);
        }
        return;
    }
    try {
        ForgetProgressRow(run_.Connection(), errorSink_);
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError(
            "The database did not allow the progress of the job's last run to be removed.", error);
    }
}

void JobProgress::Begin(bool resuming) {
    begun_ = true;
    if (run_.TextMode()) {
        if (!resuming) {
            Checkpoint(false);
        }
        return;
    }
    try {
        if (!resuming) {
            StartProgressRow(run_.Connection(), errorSink_, base_);
        }
        update_.Prepare(run_.Connection(), errorSink_);
    } catch (const odbc::DatabaseError& error) {
        run_.StopOnDatabaseError("The database did not allow the progress of the job to be recorded.", error);
    }
}

void JobProgress::KillIfAsked() {
    // Set by the tests only: kill the process after the Nth record is written and before it is committed
    // (or, for text files, before the record is replaced), to show that the commit alone decides.
    static const int killAt = [] {
        const char* text = std::getenv("QELTRAQ_TEST_KILL_IN_COMMIT");
        return text != nullptr ? std::atoi(text) : 0;
    }();
    if (killAt > 0 && ++commits_ == killAt) {
        std::raise(SIGKILL);
    }
}

void JobProgress::WriteInGroup(const ProgressState& state) {
    update_.Write(state);
    KillIfAsked();
}

bool JobProgress::WriteInGroup(PostgresCopy& copy, const ProgressState& state) {
    if (!update_.Write(copy, state)) {
        return false;
    }
    KillIfAsked();
    return true;
}

void JobProgress::Checkpoint(bool complete) {
    if (!begun_) {
        // A run that stops while its files are being opened or cut back has no state of its own to record:
        // the record stays the one it started from.
        return;
    }
    ProgressState state = Snapshot();
    state.Complete = complete;
    for (const KeptFile& file : run_.KeptFiles()) {
        int error = 0;
        if (!file.Sync(error)) {
            run_.AddMessage("Could not write to file " + file.Path + ".");
            run_.AddMessage(std::string("Error:") + std::strerror(error));
            run_.Stop(StopReason::FileError);
        }
        struct stat status {};
        state.FileLengths[file.Path] =
            ::stat(file.Path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    }
    KillIfAsked();
    int error = 0;
    if (!WriteProgressFile(errorSink_, state, error)) {
        run_.AddMessage("Could not write the progress file " + errorSink_ + ".");
        run_.AddMessage(std::string("Error:") + std::strerror(error));
        run_.Stop(StopReason::FileError);
    }
    lastCheckpoint_ = std::chrono::steady_clock::now();
}

void JobProgress::CheckpointIfDue() {
    if (std::chrono::steady_clock::now() - lastCheckpoint_ >= TextFile::MaxTimePerWrite && BetweenRows()) {
        Checkpoint(false);
    }
}

void JobProgress::CheckpointNow() {
    if (run_.TextMode()) {
        Checkpoint(false);
    }
}

void JobProgress::CheckpointQuietly() {
    if (!run_.TextMode() || !BetweenRows()) {
        return;
    }
    try {
        Checkpoint(false);
    } catch (const JobStopped&) {
        // The lines of the failure are in the message list; the last record stays as it was.
    }
}

void JobProgress::Complete() {
    if (run_.TextMode()) {
        try {
            Checkpoint(true);
        } catch (const JobStopped&) {
        }
        return;
    }
    ProgressState state = Snapshot();
    state.Complete = true;
    try {
        update_.Write(state);
    } catch (const odbc::DatabaseError&) {
        // The rows are all committed: a resumption of this record reads past them and writes nothing.
    }
}

} // namespace qeltraq
