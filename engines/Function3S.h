#pragma once
// The engine of the street stretch function 3S: an on-street with its borough code, up to two cross streets
// that bound the stretch and up to two compass directions. The substance of the answer is the list of
// intersections along the stretch, which this engine writes on request, one row per intersection of every
// accepted record.

#include "batch/Function.h"
#include "batch/FunctionFacts.h"
#include "engines/ListSettings.h"
#include "sinks/ListSink.h"

#include <cstddef>

namespace qeltraq {

class Function3S : public Function {
  public:
    // Work Area 2: the key street, the intersection count and the 55-byte intersection entries.
    static constexpr std::size_t WorkArea2Bytes = FactsOf("F3S").WorkArea2Size;
    static constexpr std::size_t CountOffset = 21;
    static constexpr std::size_t CountLength = 3;
    static constexpr std::size_t FirstEntryOffset = 24;
    static constexpr std::size_t EntryLength = 55;
    // 24 + 350 * 55 = 19274.
    static constexpr std::size_t MaxIntersections = 350;

    explicit Function3S(const Configuration& config);

    void OpenLists(RunContext& run) override;
    bool CloseLists(RunContext& run) override;
    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
    std::vector<ColumnSetting> ColumnSettings() const override;
    std::vector<std::string> ListNames() const override;

    // The request for one row: on-street, cross streets unless the full stretch is asked for, compass
    // directions and the option flags.
    void FillWorkArea1(const Row& row) override;
    // The number of intersections the engine returned, within the room Work Area 2 has for them.
    std::size_t IntersectionCount() const;

  private:
    void PutCompass(const Row& row, wa1::Field field, const IntSetting& use, const IntSetting& column);
    void WriteAcceptedList(RunContext& run, std::uint32_t recordId) override;

    ListSettings listSettings_;
    ListSink list_;
};

} // namespace qeltraq
