#pragma once
// A job's rejected rows as its error table (or error file) holds them, for a front end that shows them and
// lets the user correct them before a re-run. The rows are read a slice at a time, so that a hundred
// thousand rejects never hold up a window; corrected rows can be tried against the engine without anything
// written; the corrections are written back in one step, all or none.

#include "batch/Function.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qeltraq {

// The columns of the error records.
struct RejectLayout {
    // "GRC", "ReasonCode", and "GRC2", "ReasonCode2" for the function judged by two codes.
    std::vector<std::string> CodeNames;
    // The input columns: as the error table names them (a run may have renamed one), or as the input table
    // names them for an error file.
    std::vector<std::string> InputNames;
    std::vector<std::int32_t> InputTypes;
    // Per input column: whether the function reads it, so that a correction of it can change the answer.
    std::vector<bool> Read;
};

// One error record.
struct RejectRecord {
    std::uint32_t RecordId = 0;
    std::vector<std::string> Codes; // in the order of RejectLayout::CodeNames
    Row Values;
};

// What the engine answers a row, nothing written.
struct RejectTrial {
    std::vector<std::string> Codes; // in the order of RejectLayout::CodeNames
    std::string Text;               // the engine's message (both for the two-code function), blanks removed
    bool Accepted = false;          // judged as a run judges it
    std::vector<std::string>
        Fields; // the values of the job's selected output fields, as the output gets them
};

// The corrected values of one error record: (0-based input column, value) pairs.
struct RejectEdit {
    std::uint32_t RecordId = 0;
    std::vector<std::pair<std::size_t, std::string>> Values;
};

class Job;

// Reads the error records a slice at a time. Made by Job::ReadRejects.
class RejectReader {
  public:
    virtual ~RejectReader() = default;

    const RejectLayout& Layout() const { return layout_; }
    // Appends up to `rows` records. False once the records are over, or a read failed (Problem() then says
    // what).
    bool Read(std::size_t rows, std::vector<RejectRecord>& records);
    const std::string& Problem() const { return problem_; }
    std::uint64_t RecordsRead() const { return read_; }
    // What the engine says of each code combination met so far (from a trial of a row that still answers
    // with it): the error records keep only the codes.
    const std::map<std::vector<std::string>, std::string>& CodeTexts() const { return texts_; }

  protected:
    RejectReader(Job& job, RejectLayout layout) : job_(job), layout_(std::move(layout)) {}
    // One more record; false at the end or on a failure (with problem_ set).
    virtual bool Next(RejectRecord& record) = 0;

    std::string problem_;

  private:
    void LearnText(const RejectRecord& record);

    Job& job_;
    RejectLayout layout_;
    std::uint64_t read_ = 0;
    std::map<std::vector<std::string>, std::string> texts_;
    // Trials spent per code combination whose rows answered otherwise (edited since the run).
    std::map<std::vector<std::string>, int> misses_;
};

} // namespace qeltraq
