// Whether a stopped run can be taken up exactly: the record it left, checked against the job, the input
// table and the tables or files it wrote. Nothing here writes.

#include "batch/Fingerprint.h"
#include "job/Job.h"
#include "job/JobProgress.h"
#include "job/ProgressStore.h"
#include "odbc/FetchValue.h"
#include "odbc/Odbc.h"
#include "odbc/TableReader.h"

#include <sys/stat.h>

#include <algorithm>

namespace qeltraq {

namespace {

using Status = ResumeCheck::Status;

// Bundles one answer; the progress defaults to empty, which is what the answers given before any
// record is found carry, such as database failures.
ResumeCheck Answer(Status status, std::string text, ProgressState progress = {}) {
    return ResumeCheck{status, std::move(text), std::move(progress)};
}

// The condition text is appended as given, and the WHERE clause is left out when it is empty; a
// query that yields no value counts as 0.
std::uint64_t CountWhere(const odbc::Connection& connection, const std::string& table,
                         const std::string& where) {
    const std::optional<std::string> count =
        odbc::QueryValue(connection, "SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(table) +
                                         (where.empty() ? "" : " WHERE " + where));
    return count ? std::stoull(*count) : 0;
}

// The fingerprint of input row PLACE (0-based) as the run reads it; empty when the table has fewer rows.
std::string RowFingerprintAt(const odbc::Connection& connection, const std::string& table,
                             const std::vector<odbc::ColumnInfo>& columns, std::uint64_t place) {
    // Reads from the table's start and fetches past PLACE rows one at a time, so the cost grows
    // with the place: for place 4, four rows are fetched and dropped and the fifth is the one
    // fingerprinted.
    odbc::TableReader reader;
    reader.Open(connection, table, columns.size(), false);
    for (std::uint64_t skipped = 0; skipped < place; ++skipped) {
        if (!reader.Fetch()) {
            return {};
        }
    }
    if (!reader.Fetch()) {
        return {};
    }
    // Each column is fetched by its 1-based position and its recorded data type into text. The
    // text then goes through RowFingerprint and Fingerprint::Text, which gives the same form as
    // the LastRow the stopped run kept.
    std::vector<std::string> row(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        odbc::FetchValue(reader.Get(), static_cast<SQLUSMALLINT>(i + 1), columns[i].DataType, row[i]);
    }
    return Fingerprint::Text(RowFingerprint(row));
}

} // namespace

// Any database error raised by the checks becomes a Refused answer with a readable text instead of
// an exception; other exceptions pass on to the caller.
ResumeCheck Job::CheckResume(const JobCheck& plan) {
    try {
        return CheckResumeOnDatabase(plan);
    } catch (const odbc::DatabaseError& error) {
        return Answer(Status::Refused, UnreadableDatabaseText(error));
    }
}

ResumeCheck Job::CheckResumeOnDatabase(const JobCheck& plan) {
    // The output mode decides where the stopped run's record is kept: in a progress file whose
    // path comes from the error table name, or in a progress row of the database.
    const bool text = output_.WriteToTextFiles != 0;
    const std::optional<ProgressState> found =
        text ? ReadProgressFile(ProgressFilePath(output_.ErrorTableName))
             : ReadProgressRow(connection_, output_.ErrorTableName);
    if (!found) {
        return Answer(Status::NothingToResume, "No stopped run of this job is recorded for " +
                                                   output_.ErrorTableName + ": there is nothing to resume.");
    }
    const ProgressState& progress = *found;
    if (progress.Complete) {
        return Answer(Status::Completed,
                      "The job's last run completed (" + std::to_string(progress.RowsDone) +
                          " rows): there is nothing to resume.",
                      progress);
    }
    // Every setting that goes into the job fingerprint must match the recorded one, or the answer
    // is Refused.
    if (progress.Job != JobFingerprint(config_, output_, csvHeaders_)) {
        return Answer(Status::Refused,
                      "The job's settings changed since the stopped run (only the maximum of rejects may "
                      "change): resuming would not give the rows of one run. Run the job again instead.",
                      progress);
    }
    const std::uint32_t done = progress.RowsDone;
    if (text) {
        // Each recorded file must still exist. When it is a regular file it must be at least as
        // long as recorded, so a file that has grown passes. Anything that is not a regular file
        // is checked only for existence.
        for (const auto& [path, length] : progress.FileLengths) {
            struct stat status {};
            if (::stat(path.c_str(), &status) != 0) {
                return Answer(Status::Refused, "The file " + path + " of the stopped run is missing.",
                              progress);
            }
            if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) < length) {
                return Answer(Status::Refused,
                              "The file " + path +
                                  " is shorter than the stopped run recorded: it was changed since, and the "
                                  "job cannot be resumed.",
                              progress);
            }
        }
    } else {
        // The table names are listed once and matched exactly, without regard to quoting or case
        // rules.
        const std::vector<std::string> tables = odbc::ListTables(connection_);
        const auto exists = [&tables](const std::string& name) {
            return std::find(tables.begin(), tables.end(), name) != tables.end();
        };
        const bool writesOutput = output_.OutputType != output_type::ErrorsOnly;
        std::vector<std::string> needed = plan.ListNames;
        needed.push_back(output_.ErrorTableName);
        if (writesOutput) {
            needed.push_back(output_.OutputTableName);
        }
        for (const std::string& name : needed) {
            if (!exists(name)) {
                return Answer(Status::Refused, "The table " + name + " of the stopped run is missing.",
                              progress);
            }
        }
        // Every rejected row of the rows done left one error record, every accepted one an output record.
        const std::uint64_t errors =
            CountWhere(connection_, output_.ErrorTableName, "\"BadRecordId\" <= " + std::to_string(done));
        if (errors != progress.RowsRejected) {
            return Answer(Status::Refused,
                          "The error table " + output_.ErrorTableName + " holds " + std::to_string(errors) +
                              " records of the first " + std::to_string(done) +
                              " rows; the stopped run wrote " + std::to_string(progress.RowsRejected) +
                              ". It was changed since, and the job cannot be resumed.",
                          progress);
        }
        if (writesOutput && !output_.SelectedFields.empty()) {
            const std::uint64_t accepted = done - progress.RowsRejected;
            const std::uint64_t outputs =
                CountWhere(connection_, output_.OutputTableName, "RecordId <= " + std::to_string(done));
            if (outputs != accepted) {
                return Answer(Status::Refused,
                              "The output table " + output_.OutputTableName + " holds " +
                                  std::to_string(outputs) + " records of the first " + std::to_string(done) +
                                  " rows; the stopped run wrote " + std::to_string(accepted) +
                                  ". It was changed since, and the job cannot be resumed.",
                              progress);
            }
        }
    }
    // The input is counted even when no count was recorded, because the Ready text reports it; a
    // recorded InputRows of 0 skips the comparison.
    const std::string& input = config_.InputTableName.Value;
    const std::uint64_t rows = CountWhere(connection_, input, "");
    if (progress.InputRows != 0 && rows != progress.InputRows) {
        return Answer(Status::Refused,
                      "The input table " + input + " has " + std::to_string(rows) +
                          " rows; the stopped run counted " + std::to_string(progress.InputRows) +
                          ". It changed since, and the job cannot be resumed.",
                      progress);
    }
    // Place done - 1 is 0-based, so it names row done counting from 1, the last row the stopped
    // run did. When the table is now shorter, RowFingerprintAt gives an empty text, which never
    // equals the non-empty LastRow, so the answer is Refused.
    if (done > 0 && !progress.LastRow.empty() &&
        RowFingerprintAt(connection_, input, plan.InputColumns, done - 1) != progress.LastRow) {
        return Answer(Status::Refused,
                      "Row " + std::to_string(done) + " of the input table " + input +
                          ", the last one the stopped run did, is not the row it was. The table changed "
                          "since, and the job cannot be resumed.",
                      progress);
    }
    // The progress travels with Ready so that the caller can take the run up after row done.
    return Answer(Status::Ready,
                  "Resuming after row " + std::to_string(done) + " of " + std::to_string(rows) + ".",
                  progress);
}

} // namespace qeltraq
