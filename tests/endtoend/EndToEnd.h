#pragma once
// Runs the qeltraq-batch program: job files made from JSON with `make`, jobs run with `run`, on a fresh copy
// of the sample database.

#include "tests/support/TestDatabases.h"

#include <string>

namespace qeltraq::test {

struct ProgramResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs a command line through the shell, with an optional environment prefix such as "LD_LIBRARY_PATH=x".
ProgramResult RunProgram(const std::string& commandLine);

class SampleJob {
  public:
    SampleJob(); // writes the sample database into a temporary directory

    std::string ConnectionString() const { return SqliteConnectionString(database_); }
    std::string File(const std::string& name) const { return dir_.File(name); }

    // Writes JSON text to a file and turns it into a job file with `qeltraq-batch make`.
    void Make(const std::string& json, const std::string& jobFile) const;
    // `qeltraq-batch run` with the job files made as "job.TQI" and "job.TQO".
    ProgramResult Run(const std::string& extraArguments = "", const std::string& environment = "") const;
    // `qeltraq-batch rerun` with the same job files.
    ProgramResult Rerun() const;

  private:
    TempDir dir_;
    std::string database_;
};

// The count of lines of the text, or of rows a query returns.
std::size_t CountLines(const std::string& text);

} // namespace qeltraq::test
