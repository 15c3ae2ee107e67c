/*
 * Runs the DDL and DELETE statements that prepare a run's tables and turns database errors into
 * the run's messages. DropTable and CreateTable add progress and refusal lines, and they stop the
 * run on a DatabaseError. DeleteRowsAfter trims a table for a resumed run. TableWriteRefusal tries
 * one statement inside a transaction that it then rolls back, and returns the refusal text without
 * stopping anything.
 */
#include "sinks/TableMaker.h"

#include "odbc/DatabaseError.h"
#include "odbc/Dialect.h"
#include "odbc/Identifier.h"

namespace qeltraq {

namespace {

constexpr const char* ReturnedLine = "Here is the error message that it returned:";
constexpr const char* DropRefused = "The database did not allow the deletion of the table.";
constexpr const char* CreateRefused = "The database did not allow the creation of the table.";

} // namespace

void DropTable(RunContext& run, const std::string& name) {
    run.AddMessage("Deleting old table " + name + "...");
    // The closing "Table deleted." lines are added only after Execute returns without throwing.
    try {
        run.Connection().Execute("DROP TABLE " + odbc::QuoteIdentifier(name));
    } catch (const odbc::DatabaseError& error) {
        run.AddMessage(DropRefused);
        run.AddMessage(ReturnedLine);
        run.AddMessage(error.what());
        run.Stop(StopReason::DatabaseError);
    }
    run.AddMessage("Table deleted.");
    run.AddMessage("");
}

void CreateTable(RunContext& run, const std::string& statement, const CreateTexts& texts) {
    try {
        run.Connection().Execute(statement);
    } catch (const odbc::DatabaseError& error) {
        run.AddMessage(CreateRefused);
        run.AddMessage(ReturnedLine);
        run.AddMessage(error.what());
        if (texts.EchoStatement) {
            // The statement is cut into 80-character lines, with at most 400 characters shown. A
            // 430-character statement gives five lines that start at 0, 80, 160, 240 and 320.
            for (std::size_t at = 0; at < statement.size() && at < 400; at += 80) {
                run.AddMessage(statement.substr(at, 80));
            }
        }
        run.Stop(StopReason::DatabaseError);
    }
    run.AddMessage(texts.Created);
    run.AddMessage("");
}

void DeleteRowsAfter(RunContext& run, const std::string& table, const std::string& column,
                     std::uint32_t rowsDone) {
    try {
        // The column is inserted as given, so the caller supplies any quoting. With rowsDone 120,
        // every row whose id is 121 or higher is deleted.
        run.Connection().Execute("DELETE FROM " + odbc::QuoteIdentifier(table) + " WHERE " + column + " > " +
                                 std::to_string(rowsDone));
    } catch (const odbc::DatabaseError& error) {
        run.StopOnDatabaseError("The database did not allow the rows after the last recorded progress to be "
                                "removed from table " +
                                    table + ".",
                                error);
    }
}

std::string TableWriteRefusal(const odbc::Connection& connection, const std::string& toDrop,
                              const std::string& toCreate) {
    // Without transactional DDL the trial could not be undone, so nothing is tried and the result
    // means "no refusal found".
    if (!odbc::Dialect::Of(connection).TransactionalDdl()) {
        return {};
    }
    const std::string statement =
        toDrop.empty() ? "CREATE TABLE " + odbc::QuoteIdentifier(toCreate) + " (\"RecordId\" INTEGER)"
                       : "DROP TABLE " + odbc::QuoteIdentifier(toDrop);
    std::string refusal;
    try {
        // Turning off auto-commit opens the transaction that the trial statement runs in.
        connection.SetAutoCommit(false);
    } catch (const odbc::DatabaseError&) {
        // Without a transaction the statement would stay: the run finds out instead.
        return {};
    }
    try {
        connection.Execute(statement);
    } catch (const odbc::DatabaseError& error) {
        // Builds the same three lines that DropTable or CreateTable would show, joined into one
        // string by single spaces.
        refusal = std::string(toDrop.empty() ? CreateRefused : DropRefused) + " " + ReturnedLine + " " +
                  error.what();
    }
    // Given up in every case; a rollback that fails leaves nothing either, since the connection's end
    // gives up what is not committed, and the job goes on to report what it found.
    try {
        // The rollback runs whether the statement succeeded or failed, and auto-commit is then
        // switched back on.
        connection.Rollback();
        connection.SetAutoCommit(true);
    } catch (const odbc::DatabaseError&) {
    }
    return refusal;
}

} // namespace qeltraq
