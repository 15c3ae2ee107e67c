#pragma once
// qeltraq-batch functions and describe: what a job of each function reads and can write, from the one table
// of function facts, so that a job for a new table can be written without the source code.

#include <iosfwd>
#include <string>

namespace qeltraq::cli {

// The fifteen functions, each with its description, the columns it reads and its list.
int FunctionsCommand(std::ostream& out);

// Every setting the function reads (meaning, values with kind codes by name and number, default, whether
// column numbers count from 0) and the output fields of every output type (name, work area, offset,
// length); as JSON with `json`. 2 with one line on `err` for an unknown function identifier.
int DescribeCommand(const std::string& functionId, bool json, std::ostream& out, std::ostream& err);

} // namespace qeltraq::cli
