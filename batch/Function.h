#pragma once
// The abstract function engine: fills Work Area 1 from a row, calls the geocoding engine once, judges its
// return codes and routes the row to the output or the error sink, then writes its secondary list. One
// engine class serves each family of geocoding functions; each says how it fills Work Area 1 and what its
// list holds, and ProcessRecord runs the same steps for all of them.

#include "batch/RunContext.h"
#include "batch/WorkArea1.h"
#include "config/Configuration.h"
#include "config/OutputField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qeltraq {

// One input row's column values as text, in the column order of the input table.
using Row = std::vector<std::string>;

// A column setting that an engine reads for the current configuration, so that a run can check it against
// the input table before the first row.
struct ColumnSetting {
    std::string Name;   // the setting's name, such as "F1StreetColumn"
    std::int32_t Value; // 0-based column position
};

// Copies the first min(source length, width) bytes of source to destination; writes nothing else.
void CopyToField(std::string_view source, char* destination, std::size_t width);

class Function {
  public:
    Function(const Configuration& config, std::size_t workArea2Size);
    virtual ~Function();
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    // Prepares the engine's secondary list once per run, after the output and error sinks. A failure is
    // reported and stops the run.
    virtual void OpenLists(RunContext& run);
    // Closes the list at the end of a run, also of an aborted one; false after reporting a list file whose
    // last lines could not be written.
    virtual bool CloseLists(RunContext& run);
    // Appends the Work Area 2 fields this engine offers for output, in catalogue order.
    virtual void AppendWorkArea2Fields(OutputFieldList& fields) const = 0;
    // Blanks Work Area 1 and writes the request for the row.
    virtual void FillWorkArea1(const Row& row) = 0;
    // Fills Work Area 1 from the row, calls the engine, writes the output or the error record and the
    // row's list. True when the row was accepted, false when it was rejected.
    bool ProcessRecord(RunContext& run, const Row& row, std::uint32_t recordId);
    // The same for a row whose request was filled and answered elsewhere (by a worker process), with the
    // answer in the work areas now in use.
    bool ProcessAnswered(RunContext& run, const Row& row, std::uint32_t recordId);
    // Fills Work Area 1 from the row, calls the engine and judges its answer, writing nothing: true when the
    // row passes. A run and a re-run of the rejects judge by this one rule.
    bool Answer(RunContext& run, const Row& row);
    // Judges the answer in the work areas now in use.
    bool Judge(const RunContext& run) const;

    // Points the work areas at a caller's buffers of wa1::Size and WorkArea2Size() bytes (a slot shared with
    // a worker process), so that a request is filled in place and its answer read in place; null for
    // WORKAREA1 goes back to the function's own buffers.
    void UseWorkAreas(char* workArea1, char* workArea2);
    // The column settings the current configuration makes this engine read.
    virtual std::vector<ColumnSetting> ColumnSettings() const = 0;
    // The names of the list tables (or list files) a run with the current configuration writes, so that a
    // caller can check them before the run. None by default.
    virtual std::vector<std::string> ListNames() const { return {}; }

    const std::string& FunctionId() const { return functionId_; }
    const Configuration& Config() const { return config_; }
    char* WorkArea1() { return area1_; }
    const char* WorkArea1() const { return area1_; }
    // Null for an engine without Work Area 2.
    char* WorkArea2() { return area2_; }
    const char* WorkArea2() const { return area2_; }
    std::size_t WorkArea2Size() const { return workArea2_.size(); }
    bool PassWorkArea2() const { return passWorkArea2_; }

    // The bytes of a Work Area 1 field, and the two-character code the engine answered.
    std::string_view Field1(wa1::Field field) const { return {area1_ + field.Offset, field.Length}; }

  protected:
    // The list rows of an accepted row, and of a rejected one (only function 2 writes any).
    virtual void WriteAcceptedList(RunContext& /*run*/, std::uint32_t /*recordId*/) {}
    virtual void WriteRejectedList(RunContext& /*run*/, std::uint32_t /*recordId*/) {}

    void BlankWorkArea1();
    void Put(wa1::Field field, std::string_view value) {
        CopyToField(value, WorkArea1() + field.Offset, field.Length);
    }
    void PutChar(wa1::Field field, char value) { area1_[field.Offset] = value; }
    // '1' to '5' through the alternate borough codes when they are in use, else the value's first character.
    char BoroughCodeFromValue(std::string_view value) const;
    // Street u (1 to 3) of the request: a name, or a code that gives up its first character when that
    // character is its borough.
    void PutStreetValue(unsigned u, std::string_view value, bool byName, bool carriesBorough);
    // The borough code of street u from a value; an empty value counts as a single blank.
    void PutBorough(unsigned u, std::string_view value);
    // Street u from its column, and its borough from the street's own value when the code carries it, else
    // from the borough column.
    void PutStreet(const Row& row, unsigned u, bool byName, const IntSetting& column, bool carriesBorough,
                   const IntSetting& boroughColumn);
    // The column settings PutStreet reads.
    static void AppendStreetColumns(std::vector<ColumnSetting>& settings, const char* columnName,
                                    const IntSetting& column, bool carriesBorough, const char* boroughName,
                                    const IntSetting& boroughColumn);
    // The row's value at a column setting; a position outside the row is refused (std::out_of_range).
    static const std::string& Column(const Row& row, const IntSetting& setting);
    void SetPassWorkArea2(bool pass) { passWorkArea2_ = pass; }

  private:
    const Configuration& config_;
    std::string functionId_;
    std::vector<char> workArea1_;
    std::vector<char> workArea2_;
    // The work areas in use: the function's own, or a caller's.
    char* area1_;
    char* area2_;
    bool passWorkArea2_ = true;
};

} // namespace qeltraq
