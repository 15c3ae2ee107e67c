#pragma once
// Dropping and creating the tables a run writes (output, error and list tables), with the messages the run
// shows around them. Every failure is reported and stops the run.

#include "batch/RunContext.h"

#include <cstdint>
#include <string>

namespace qeltraq {

struct CreateTexts {
    // The line after a successful creation ("Table created." or, for the lists, "Table Created.").
    std::string Created = "Table created.";
    // Whether a failure echoes the statement (its first 400 characters, 80 per line).
    bool EchoStatement = false;
};

// "Deleting old table NAME...", DROP TABLE, "Table deleted." and an empty line.
void DropTable(RunContext& run, const std::string& name);
// CREATE TABLE, then the creation line and an empty line.
void CreateTable(RunContext& run, const std::string& statement, const CreateTexts& texts);

// Removes the rows of TABLE whose record id (COLUMN, written as the table's creation wrote it, quoted or not)
// is above ROWSDONE: what a stopped run wrote beyond its recorded progress, before a resumed run adds its
// rows.
void DeleteRowsAfter(RunContext& run, const std::string& table, const std::string& column,
                     std::uint32_t rowsDone);

// Whether the database lets a run make its tables, asked before the run without changing anything: the
// run's first table statement (dropping TODROP when it names a table, else creating TOCREATE) is tried in a
// transaction and given up. The lines the run would show for its refusal, joined by spaces; empty when the
// database takes it, or cannot try it without keeping it.
std::string TableWriteRefusal(const odbc::Connection& connection, const std::string& toDrop,
                              const std::string& toCreate);

} // namespace qeltraq
