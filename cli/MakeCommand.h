#pragma once
// `qeltraq-batch make`: a job file from JSON, its column and field names resolved against the job's table
// when the JSON names them.

#include <iosfwd>
#include <string>

namespace qeltraq::cli {

struct MakeOptions {
    std::string Json;
    std::string Out;
    std::string Connect;     // --connect
    std::string ConnectFile; // --connect-file
    std::string Tqi;         // --tqi: the job's input configuration, for the field names of a .TQO
};

// 0 when OUT is written; 2 with one line on `err`. The connection (--connect, --connect-file, then
// QELTRAQ_CONNECT) is opened only when the JSON names columns or fields.
int MakeCommand(const MakeOptions& options, std::ostream& err);

} // namespace qeltraq::cli
