/*
 * Gives the engine suites a monitor that can cancel partway through a row's list and a job on a
 * real database with uniquely named tables. Pump counts monitor pumps from the latest scripted
 * engine call and requests the cancel once a set number is reached. The job's constructor opens an
 * SQLite file in its own temporary directory or the PostgreSQL test server, and it clears the
 * reply script. Tests build the input table, run a Function through Job with the monitor as both
 * observer and cancel source, and then read tables back with trailing blanks removed.
 */
#include "tests/engines/EngineHarness.h"

#include "batch/WorkArea1.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qeltraq::test {

// Pumps before the first engine call are not counted, and each new call restarts the count. With
// CancelAtListRow 2, the first pump after a call counts 1 and the second reaches 2 and requests
// the cancel, as does every later pump until the next call.
void ListMonitor::Pump() {
    RecordingObserver::Pump();
    const int calls = Replies().Calls;
    if (CancelAtListRow == 0 || calls == 0) {
        return;
    }
    if (calls != seenCalls_) {
        seenCalls_ = calls;
        pumpsSinceCall_ = 0;
    }
    if (++pumpsSinceCall_ >= CancelAtListRow) {
        Cancel.Request();
    }
}

EngineJob::EngineJob(Database database) {
    std::string connectionString;
    if (database == Database::Sqlite) {
        connectionString = SqliteConnectionString(directory.File("engines.db"));
    } else {
        const std::optional<std::string> postgres = PostgresConnectionString();
        if (!postgres) {
            throw std::runtime_error("no PostgreSQL test server");
        }
        connectionString = *postgres;
    }
    connection.Open(connectionString);
    // Resetting the script and its call count here means a test's Calls check sees only this job's
    // engine calls.
    Replies() = {};
    InputTable = UniqueName("Input");
    ListTable = UniqueName("List");
    config.InputTableName = {InputTable, 1};
    output.OutputType = output_type::ErrorsOnly;
    output.OutputTableName = UniqueName("Out");
    output.ErrorTableName = UniqueName("Err");
}

void EngineJob::CreateInput(const std::vector<std::string>& columns,
                            const std::vector<std::vector<std::string>>& rows) {
    // Every column is VARCHAR(40), and each row goes in as one INSERT of text literals in column
    // order.
    std::string create = "CREATE TABLE " + odbc::QuoteIdentifier(InputTable) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        create += (i == 0 ? "" : ", ") + odbc::QuoteIdentifier(columns[i]) + " VARCHAR(40)";
    }
    connection.Execute(create + ")");
    for (const std::vector<std::string>& row : rows) {
        std::string insert = "INSERT INTO " + odbc::QuoteIdentifier(InputTable) + " VALUES (";
        for (std::size_t i = 0; i < row.size(); ++i) {
            insert += (i == 0 ? "'" : ", '") + row[i] + "'";
        }
        connection.Execute(insert + ")");
    }
}

bool EngineJob::Run(Function& function) {
    Job job(connection, config, output, prompter, function, Engine);
    // Only a Completed end returns true; cancelled or aborted runs give false.
    return job.Run(monitor, monitor.Cancel).End == JobEnd::Completed;
}

std::vector<std::vector<std::string>> EngineJob::TableRows(const std::string& table,
                                                           const std::string& orderBy) {
    std::vector<std::vector<std::string>> rows;
    for (const Row& row : Query("SELECT * FROM " + odbc::QuoteIdentifier(table) + " ORDER BY " + orderBy)) {
        std::vector<std::string> values;
        for (const std::optional<std::string>& value : row) {
            // NULL reads as <NULL>. An all-blank value becomes empty because find_last_not_of
            // returns npos and npos + 1 wraps to 0.
            std::string text = value.value_or("<NULL>");
            text.erase(text.find_last_not_of(' ') + 1);
            values.push_back(text);
        }
        rows.push_back(values);
    }
    return rows;
}

bool EngineJob::TableExists(const std::string& name) {
    const std::vector<std::string> tables = odbc::ListTables(connection);
    return std::find(tables.begin(), tables.end(), name) != tables.end();
}

// If the file cannot be opened, the result is an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace qeltraq::test
