/*
 * Sets up one input table on a chosen database so that several jobs can run against it at once.
 * Cases always offers SQLite in WAL and rollback-journal mode, and adds PostgreSQL only when its
 * connection string is found. AddSide gives each side its own connection and its own output and
 * error tables. OnThreads runs the work once per side, each on its own thread. The destructor
 * drops the input table and every side's tables through the setup connection.
 */
#include "tests/batch/SharedDatabase.h"

#include "tests/support/QueryRows.h"

#include <stdexcept>
#include <thread>

namespace qeltraq::test {

std::vector<SharedDatabase::Case> SharedDatabase::Cases() {
    std::vector<Case> cases = {{"SQLite WAL", "", ";JournalMode=WAL;SyncPragma=NORMAL"},
                               {"SQLite rollback journal", "", ""}};
    if (const auto postgres = PostgresConnectionString()) {
        cases.push_back({"PostgreSQL", *postgres, ""});
    }
    return cases;
}

SharedDatabase::SharedDatabase(const Case& c, int doublings)
    : conn_(c.Connection.empty() ? SqliteConnectionString(dir_.File("shared.sqlite")) + c.SqliteOptions
                                 : c.Connection),
      input_(UniqueName("Shared")) {
    setup_.Open(conn_);
    const std::string input = odbc::QuoteIdentifier(input_);
    setup_.Execute("CREATE TABLE " + input + " (House VARCHAR(10), Street VARCHAR(40), Boro VARCHAR(2))");
    setup_.Execute("INSERT INTO " + input + " VALUES ('1', 'MAIN STREET', '1')");
    // Each pass copies every row onto itself, so 3 doublings turn the one row into 8.
    for (int i = 0; i < doublings; ++i) {
        setup_.Execute("INSERT INTO " + input + " SELECT * FROM " + input);
    }
}

SharedDatabase::~SharedDatabase() {
    std::vector<std::string> tables = {input_};
    for (const auto& side : Sides) {
        tables.push_back(side->output.OutputTableName);
        tables.push_back(side->output.ErrorTableName);
    }
    // A table that a run never created fails to drop; the error is swallowed so the remaining
    // tables are still dropped.
    for (const std::string& table : tables) {
        try {
            setup_.Execute("DROP TABLE " + odbc::QuoteIdentifier(table));
        } catch (const odbc::DatabaseError&) {
        }
    }
}

SharedDatabase::Side& SharedDatabase::AddSide() {
    // The side is held by pointer, so the returned reference stays valid as Sides grows.
    auto side = std::make_unique<Side>(environment_);
    side->connection.Open(conn_);
    side->config.InputTableName = {input_, 1};
    side->config.FunctionId = {"F1E", 1};
    side->config.F1StreetColumn = {1, 1};
    side->config.F1BoroughColumn = {2, 1};
    side->output.OutputType = output_type::Custom;
    side->output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
    side->output.OutputTableName = UniqueName("Out");
    side->output.ErrorTableName = UniqueName("Err");
    Sides.push_back(std::move(side));
    return *Sides.back();
}

void SharedDatabase::OnThreads(const std::function<void(Side&)>& work) {
    std::vector<std::thread> threads;
    for (auto& side : Sides) {
        // Each thread holds a reference into Sides, so no side may be added until every thread is
        // joined.
        threads.emplace_back([&work, &side] { work(*side); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

std::string SharedDatabase::Count(const std::string& table) {
    return QueryRows(setup_, "SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(table)).at(0).at(0).value_or("");
}

} // namespace qeltraq::test
