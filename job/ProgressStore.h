#pragma once
// Where the progress of a job is kept between runs. Tables: one row per job (by its error table) in the
// table QeltraqResume of the output database, updated in the transaction that commits each group of rows,
// so that the rows and the record of them are committed together or not at all. Text files: a file beside
// the error file (its name with ".resume" added), replaced as a whole (written aside, put on the disk, then
// renamed over the old one) only after the lines it covers are on the disk.

#include "job/ProgressState.h"
#include "odbc/Odbc.h"
#include "odbc/PreparedStatement.h"
#include "sinks/PostgresCopy.h"

#include <optional>
#include <string>

namespace qeltraq {

inline constexpr const char* ProgressTableName = "QeltraqResume";

// The job's row; nothing when there is no such table or row, or the row is no progress record. Throws
// DatabaseError when the database cannot be asked.
std::optional<ProgressState> ReadProgressRow(const odbc::Connection& connection,
                                             const std::string& errorTable);
// Removes the job's row, before a new run replaces its tables: from then on there is nothing to resume until
// the new run records its start. Throws DatabaseError.
void ForgetProgressRow(const odbc::Connection& connection, const std::string& errorTable);
// Makes the table if there is none and puts the job's row in it. Throws DatabaseError.
void StartProgressRow(const odbc::Connection& connection, const std::string& errorTable,
                      const ProgressState& state);

// The update of the job's row, prepared once and run in each group's transaction.
class ProgressRowUpdate {
  public:
    void Prepare(const odbc::Connection& connection, const std::string& errorTable);
    // Through the run's connection; throws DatabaseError.
    void Write(const ProgressState& state);
    // Through the COPY connection, in the transaction of the rows it copied; false when it fails.
    bool Write(PostgresCopy& copy, const ProgressState& state) const;

  private:
    odbc::PreparedStatement statement_;
    std::string errorTable_;
};

std::string ProgressFilePath(const std::string& errorFile);
// Nothing when there is no such file or it holds no progress record.
std::optional<ProgressState> ReadProgressFile(const std::string& path);
// False with the platform's cause in `error`.
bool WriteProgressFile(const std::string& path, const ProgressState& state, int& error);
// Removes the file, if there is one; false with the cause when it stays.
bool ForgetProgressFile(const std::string& path, int& error);

} // namespace qeltraq
