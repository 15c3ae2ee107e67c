#pragma once
// An error text file read back for a re-run of its rejects: comma-separated records, fields in double quotes
// with a double quote inside doubled (as the run writes them), a quoted field may hold line feeds. Each
// record keeps its bytes as they stand, so a record that is not re-run goes back into the file unchanged.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qeltraq {

struct ErrorFileRecord {
    std::string Raw;                 // the record's bytes, its line feed included when it had one
    std::vector<std::string> Fields; // the values, unquoted
    std::size_t Line = 0;            // the 1-based line the record starts on
};

// Reads the records of an error file's text one at a time, so that a caller can read a large file in slices.
class ErrorFileParser {
  public:
    explicit ErrorFileParser(std::string text) : text_(std::move(text)) {}

    bool AtEnd() const { return at_ >= text_.size(); }
    // The next record; false with the problem when it is malformed.
    bool Next(ErrorFileRecord& record, std::string& problem);

  private:
    bool Quoted(std::string& field, std::size_t recordLine, std::string& problem);

    std::string text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

// The bytes of a whole file; false with a one-line problem when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& problem);

// Reads every record of the file. False with a one-line problem when the file cannot be read or a record is
// not comma-separated fields (a quote left open, text after a closing quote).
bool ReadErrorFile(const std::string& path, std::vector<ErrorFileRecord>& records, std::string& problem);

} // namespace qeltraq
