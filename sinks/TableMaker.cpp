#include "sinks/TableMaker.h"

#include "odbc/DatabaseError.h"
#include "odbc/Identifier.h"

namespace qeltraq {

namespace {

constexpr const char* ReturnedLine = "Here is the error message that it returned:";

} // namespace

void DropTable(RunContext& run, const std::string& name) {
    run.AddMessage("Deleting old table " + name + "...");
    try {
        run.Connection().Execute("DROP TABLE " + odbc::QuoteIdentifier(name));
    } catch (const odbc::DatabaseError& error) {
        run.AddMessage("The database did not allow the deletion of the table.");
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
        run.AddMessage("The database did not allow the creation of the table.");
        run.AddMessage(ReturnedLine);
        run.AddMessage(error.what());
        if (texts.EchoStatement) {
            for (std::size_t at = 0; at < statement.size() && at < 400; at += 80) {
                run.AddMessage(statement.substr(at, 80));
            }
        }
        run.Stop(StopReason::DatabaseError);
    }
    run.AddMessage(texts.Created);
    run.AddMessage("");
}

} // namespace qeltraq
