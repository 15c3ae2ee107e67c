#pragma once
// What the engine suites share: a geocoding engine that answers from a script, a prompter with a fixed
// answer, a monitor that can cancel inside a row's list, and a job on a real database.

#include "batch/EngineCall.h"
#include "batch/Prompter.h"
#include "job/Job.h"
#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordingObserver.h"
#include "tests/support/ReplyScript.h"
#include "tests/support/TestDatabases.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qeltraq::test {

class AnsweringPrompter : public Prompter {
  public:
    std::optional<std::string> Answer; // nothing: the user cancels
    std::vector<std::string> Suggested;
    std::string Filter;
    std::string DefaultExtension;

    std::optional<std::string> ChooseSaveFile(const std::string& filter, const std::string& defaultExtension,
                                              const std::string& suggested) override {
        Filter = filter;
        DefaultExtension = defaultExtension;
        Suggested.push_back(suggested);
        return Answer;
    }
};

// Cancels at the n-th pump after an engine call, that is before the n-th list row of that row.
class ListMonitor : public RecordingObserver {
  public:
    int CancelAtListRow = 0; // 0 never

    void Pump() override;

  private:
    int seenCalls_ = 0;
    int pumpsSinceCall_ = 0;
};

// A job on an embedded SQLite database of its own, or on the test PostgreSQL server. Table names are
// unique per job, so jobs on the shared server do not meet.
class EngineJob {
  public:
    enum class Database { Sqlite, Postgres };
    explicit EngineJob(Database database = Database::Sqlite);

    // Creates the input table with text columns and the given rows.
    void CreateInput(const std::vector<std::string>& columns,
                     const std::vector<std::vector<std::string>>& rows);
    // Runs the engine with EngineCall; true when the job completed.
    bool Run(Function& function);
    std::vector<Row> Query(const std::string& sql) { return QueryRows(connection, sql); }
    // A table's rows in insertion order, trailing blanks of CHAR columns removed (drivers differ there).
    std::vector<std::vector<std::string>> TableRows(const std::string& table, const std::string& orderBy);
    bool TableExists(const std::string& name);

    TempDir directory;
    odbc::Environment environment;
    odbc::Connection connection{environment};
    Configuration config;
    OutputConfiguration output;
    ListMonitor monitor;
    AnsweringPrompter prompter;
    EngineCall Engine = &ScriptedEngine;
    std::string InputTable;
    std::string ListTable;
};

std::string ReadFile(const std::string& path);

} // namespace qeltraq::test
