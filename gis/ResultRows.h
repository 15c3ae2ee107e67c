#pragma once
// The rows of a finished job's output or error sink, read one at a time: a table of the job's database
// (in the order the rows were written) or one of its text files (CSV, ',' between fields that
// are all quoted, no header).

#include "gis/CsvReader.h"
#include "odbc/Connection.h"
#include "odbc/Statement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qeltraq::gis {

using Value = std::optional<std::string>; // no value: SQL NULL

class RowSource {
  public:
    virtual ~RowSource() = default;
    // The names of the columns (a table) or empty (a file: its lines name nothing).
    virtual const std::vector<std::string>& Columns() const = 0;
    // The next row; false at the end or on a fault (then Error() says which).
    virtual bool Next(std::vector<Value>& row) = 0;
    virtual const std::string& Error() const = 0;
};

// The rows of TABLE in the order they were written, read in pages (or through a server cursor) so that
// memory does not grow with the table. Null with ERROR when the table cannot be read.
std::unique_ptr<RowSource> OpenTableRows(const odbc::Connection& connection, const std::string& table,
                                         std::string& error);

// The lines of a text file of the job. Null with ERROR when the file cannot be read.
std::unique_ptr<RowSource> OpenFileRows(const std::string& path, std::string& error);

} // namespace qeltraq::gis
