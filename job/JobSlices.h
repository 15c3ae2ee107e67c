#pragma once
// One job run as slices, on a cluster's scheduler, into one server database. `prepare` makes the job's
// output, error and list tables once and records the job with the input's row count; each slice then answers
// its share of the rows and adds them to those tables; `summary` reads how the slices stand.
//
// A slice writes into staging tables of its own (the job's table names with "_slice<K>"), made anew by an
// ordinary run, and moves them into the job's tables at its end in one transaction: its earlier rows are
// deleted by their record ids, the staging rows inserted, the staging tables dropped and the slice marked
// done. So the job's tables only ever hold whole slices, and a slice run again (after its node failed)
// replaces its own rows and no other slice's. The rows themselves still reach the database in the run's
// groups, on every connection the run uses, rather than in one transaction as long as the slice.
//
// The records live in three tables of the database, shared by every sliced job there and keyed by the job's
// error table (the one table every job writes):
//   qeltraq_slice_jobs   one row per prepared job: input table, job files, row count, when prepared;
//   qeltraq_slices       one row per slice that has started: its share, state, rows, times, host;
//   qeltraq_slice_codes  per done slice, its rows by return and reason code, for the whole job's summary.

#include "batch/JobOutcome.h"
#include "config/OutputConfiguration.h"
#include "job/RowRange.h"
#include "odbc/Odbc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qeltraq {

// The K-th of N contiguous shares of ROWS rows: rows [K*ROWS/N, (K+1)*ROWS/N), so that the N shares hold
// every row exactly once. Requires K < N.
RowRange SliceShare(std::uint64_t rows, std::uint32_t k, std::uint32_t n);

// "K/N" with 0 <= K < N; false for anything else.
bool ParseSlice(const std::string& text, std::uint32_t& k, std::uint32_t& n);

// The staging table of slice K for one of the job's tables.
std::string StagingName(const std::string& table, std::uint32_t k);

enum class SliceState { NotStarted, Running, Done, Failed };
const char* SliceStateName(SliceState state);

struct PreparedJob {
    std::string InputTable;
    std::string Tqi;
    std::string Tqo;
    std::uint64_t Rows = 0;
    std::string Prepared; // UTC, ISO 8601
};

struct SliceRecord {
    std::uint32_t Index = 0;
    std::uint32_t Count = 0;
    SliceState State = SliceState::NotStarted;
    RowRange Rows;
    std::uint64_t Processed = 0;
    std::uint64_t Rejected = 0;
    std::string Started;
    std::string Ended;
    std::string Host;
    std::string Note; // why a failed slice stopped
};

// One of the job's tables and the staging table of a slice that fills it, with the column of record ids.
struct SliceTable {
    std::string Table;
    std::string Staging;
    // The record-id column's name as the table has it; empty: the table's first column.
    std::string RecordIdColumn;
};

// The job's records in the database. Every call throws odbc::DatabaseError when the database refuses it.
class JobSlices {
  public:
    // The job of OUTPUT's error table on CONNECTION.
    JobSlices(const odbc::Connection& connection, const OutputConfiguration& output);

    // Records the job as prepared, forgetting its earlier slices and dropping the staging tables that those
    // which never finished left of the job's TABLES. Makes the record tables where they are missing.
    void RecordPrepared(const PreparedJob& job, const std::vector<std::string>& tables);
    // The job as prepared; nothing when it was not (or the record tables do not exist).
    std::optional<PreparedJob> Prepared() const;
    // The slices that have started, by index.
    std::vector<SliceRecord> Slices() const;

    // Marks SLICE running on this host from now, replacing an earlier record of it.
    void Begin(const SliceRecord& slice);
    // Marks slice K failed with NOTE and the figures of OUTCOME.
    void Fail(std::uint32_t k, const JobOutcome& outcome, const std::string& note);
    // In one transaction: the rows of slice K's share are deleted from each table, the staging rows moved in
    // and the staging tables dropped, the slice marked done with OUTCOME's figures and codes.
    void Finish(std::uint32_t k, const RowRange& rows, const std::vector<SliceTable>& tables,
                const JobOutcome& outcome);

    // The whole job's rows by code, summed over its done slices.
    JobOutcome Totals() const;

    static constexpr const char* JobsTable = "qeltraq_slice_jobs";
    static constexpr const char* SlicesTable = "qeltraq_slices";
    static constexpr const char* CodesTable = "qeltraq_slice_codes";

  private:
    bool RecordTablesExist() const;
    void MakeRecordTables();
    // Runs WORK in one transaction on the connection: committed when it returns, rolled back when it throws.
    template <typename Work> void InTransaction(Work work);
    void Execute(const std::string& sql, const std::vector<std::string>& values) const;

    const odbc::Connection& connection_;
    std::string job_;
};

// The time now, UTC, as "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcNow();
// This machine's host name.
std::string HostName();

} // namespace qeltraq
