/*
 * Implements the steps shared by every function engine: Work Area 1 filled from row values, the
 * engine called through the run, the answer judged and the row routed to the output or the error
 * sink. The object uses its own buffers unless UseWorkAreas points area1_ and area2_ at a
 * caller's, and every Put and Field1 goes through those pointers.
 */
#include "batch/Function.h"

#include "batch/FunctionFacts.h"
#include "batch/RecordSink.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qeltraq {

void CopyToField(std::string_view source, char* destination, std::size_t width) {
    // Longer values are cut at the field width; shorter ones leave the rest of the field
    // untouched, which is blank after BlankWorkArea1. With width 5, "BROADWAY" writes "BROAD".
    const std::size_t count = std::min(source.size(), width);
    if (count > 0) {
        std::memcpy(destination, source.data(), count);
    }
}

Function::Function(const Configuration& config, std::size_t workArea2Size)
    : config_(config), functionId_(config.FunctionId.Value), workArea1_(wa1::Size, ' '),
      workArea2_(workArea2Size, ' '), area1_(workArea1_.data()),
      area2_(workArea2_.empty() ? nullptr : workArea2_.data()) {}

Function::~Function() = default;

void Function::OpenLists(RunContext&) {}

bool Function::CloseLists(RunContext&) {
    return true;
}

void Function::BlankWorkArea1() {
    std::fill(area1_, area1_ + wa1::Size, ' ');
}

char Function::BoroughCodeFromValue(std::string_view value) const {
    if (config_.AlternateBoroughCodes != 0) {
        const std::string* codes[] = {&config_.AlternateBoroughCode1, &config_.AlternateBoroughCode2,
                                      &config_.AlternateBoroughCode3, &config_.AlternateBoroughCode4,
                                      &config_.AlternateBoroughCode5};
        // With alternate codes on, a value equal to the third alternate code gives '3'; a value
        // that matches none falls through to its first character.
        for (int i = 0; i < 5; ++i) {
            if (value == *codes[i]) {
                return static_cast<char>('1' + i);
            }
        }
    }
    return value.empty() ? ' ' : value.front();
}

void Function::PutStreetValue(unsigned u, std::string_view value, bool byName, bool carriesBorough) {
    if (byName) {
        Put(wa1::StreetIn(wa1::IN_STREET1_StreetName, u), value);
    } else {
        // A code that carries its borough loses its first character, so "1234567" sends "234567",
        // and PutStreet hands the whole value to PutBorough for the '1'.
        Put(wa1::StreetIn(wa1::IN_STREET1_StreetCode, u),
            carriesBorough && !value.empty() ? value.substr(1) : value);
    }
}

void Function::PutBorough(unsigned u, std::string_view value) {
    // An empty value is replaced by one blank, so the borough byte becomes a space unless an
    // alternate code is itself a single blank.
    PutChar(wa1::StreetIn(wa1::IN_STREET1_BoroughCode, u), BoroughCodeFromValue(value.empty() ? " " : value));
}

void Function::PutStreet(const Row& row, unsigned u, bool byName, const IntSetting& column,
                         bool carriesBorough, const IntSetting& boroughColumn) {
    const std::string& value = Column(row, column);
    PutStreetValue(u, value, byName, carriesBorough);
    PutBorough(u, carriesBorough ? value : Column(row, boroughColumn));
}

void Function::AppendStreetColumns(std::vector<ColumnSetting>& settings, const char* columnName,
                                   const IntSetting& column, bool carriesBorough, const char* boroughName,
                                   const IntSetting& boroughColumn) {
    settings.push_back({columnName, column.Value});
    if (!carriesBorough) {
        settings.push_back({boroughName, boroughColumn.Value});
    }
}

const std::string& Function::Column(const Row& row, const IntSetting& setting) {
    if (setting.Value < 0 || static_cast<std::size_t>(setting.Value) >= row.size()) {
        throw std::out_of_range("column setting outside the input row");
    }
    return row[static_cast<std::size_t>(setting.Value)];
}

void Function::UseWorkAreas(char* workArea1, char* workArea2) {
    if (workArea1 == nullptr) {
        area1_ = workArea1_.data();
        area2_ = workArea2_.empty() ? nullptr : workArea2_.data();
        return;
    }
    area1_ = workArea1;
    // area2_ stays null for an engine without Work Area 2, even when the caller passes a buffer.
    area2_ = workArea2_.empty() ? nullptr : workArea2;
}

bool Function::Judge(const RunContext& run) const {
    // The rule is that of the function code the engine left in Work Area 1.
    const PassRule rule = PassRuleOfCode(Field1(wa1::IN_FunctionCode));
    return RowPasses(rule, Field1(wa1::GRC), Field1(wa1::GRC_2), run.Output().RejectWarnings != 0);
}

bool Function::Answer(RunContext& run, const Row& row) {
    FillWorkArea1(row);
    // The engine gets Work Area 2 only while passWorkArea2_ is set (see SetPassWorkArea2);
    // otherwise it gets null.
    run.CallEngine(WorkArea1(), passWorkArea2_ ? WorkArea2() : nullptr);
    return Judge(run);
}

bool Function::ProcessRecord(RunContext& run, const Row& row, std::uint32_t recordId) {
    FillWorkArea1(row);
    run.CallEngine(WorkArea1(), passWorkArea2_ ? WorkArea2() : nullptr);
    return ProcessAnswered(run, row, recordId);
}

bool Function::ProcessAnswered(RunContext& run, const Row& row, std::uint32_t recordId) {
    // The row is noted with the run before it is judged, so rejected rows are noted too.
    run.NoteRow(row, recordId);
    if (!Judge(run)) {
        run.Records().WriteError(*this, row, recordId);
        WriteRejectedList(run, recordId);
        return false;
    }
    // With no fields selected no output record is written, yet the row still counts as accepted
    // and gets its accepted list rows.
    if (!run.Output().SelectedFields.empty()) {
        run.Records().WriteOutput(*this, row, recordId);
    }
    WriteAcceptedList(run, recordId);
    return true;
}

} // namespace qeltraq
