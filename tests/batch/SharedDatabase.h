#pragma once
// Two jobs at once on one database, each on a connection of its own: the databases this is tried on (SQLite
// in WAL and in rollback journal mode, and PostgreSQL when its server runs), an input table of one address
// repeated, and a side per job with an F1E configuration that writes tables of its own.

#include "batch/Prompter.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "odbc/Odbc.h"
#include "tests/support/RecordingObserver.h"
#include "tests/support/TestDatabases.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qeltraq::test {

class SharedDatabase {
  public:
    struct Case {
        const char* Name;
        std::string Connection; // empty: a SQLite file of the test's own with these options
        std::string SqliteOptions;
    };
    static std::vector<Case> Cases();

    struct Side {
        explicit Side(const odbc::Environment& environment) : connection(environment) {}
        odbc::Connection connection;
        Configuration config;
        OutputConfiguration output;
        FixedPrompter prompter;
        RecordingObserver observer;
        JobOutcome outcome;
    };

    // Opens the database of CASE and makes the input table of 2 to the power DOUBLINGS rows; throws when
    // the database cannot be opened.
    SharedDatabase(const Case& c, int doublings);
    // Drops the input table and the tables of every side.
    ~SharedDatabase();
    SharedDatabase(const SharedDatabase&) = delete;
    SharedDatabase& operator=(const SharedDatabase&) = delete;

    // A side on a connection of its own.
    Side& AddSide();
    // Runs WORK for every side, each on a thread of its own, and waits for them all.
    void OnThreads(const std::function<void(Side&)>& work);
    // The number of rows of TABLE, as text.
    std::string Count(const std::string& table);

    std::vector<std::unique_ptr<Side>> Sides;

  private:
    TempDir dir_;
    std::string conn_;
    std::string input_;
    odbc::Environment environment_;
    odbc::Connection setup_{environment_};
};

} // namespace qeltraq::test
