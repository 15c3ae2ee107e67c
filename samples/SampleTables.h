#pragma once
// The input tables of the sample database, made from the reference engine's city: mostly rows that pass,
// some that warn, some that fail, and awkward values. Every table carries the return codes the engine
// gives its rows under the default settings, so that runs on the sample can be checked row by row.

#include "samples/SqliteDatabase.h"

#include <string>
#include <vector>

namespace qeltraq::samples {

struct Column {
    std::string Name;
    std::string Type;
};

struct Table {
    std::string Name;
    std::vector<Column> Columns;
    std::vector<std::vector<Value>> Rows;
};

class SampleTables {
  public:
    static std::vector<Table> Build();
};

// Writes a table anew (dropped first) in one transaction.
void WriteTable(SqliteDatabase& db, const Table& table);

// Writes a table of count valid addresses with the columns of the sample Addresses table, for benchmarks.
void WriteAddressTable(SqliteDatabase& db, const std::string& name, long long count);

} // namespace qeltraq::samples
