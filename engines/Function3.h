#pragma once
// The engine of the street segment function 3: an on-street between two cross streets, each by name or by
// code with its borough code. On request it writes the auxiliary segment list, one row per auxiliary segment
// of every accepted record. Function 3C (Function3C.h) is built the same way and differs only in the data
// of its Variant.

#include "batch/Function.h"
#include "batch/FunctionFacts.h"
#include "engines/ListSettings.h"
#include "engines/WorkArea2Catalogue.h"
#include "sinks/ListSink.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qeltraq {

// Where one layout of Work Area 2 holds the auxiliary segment count and the first of its 7-byte entries.
struct AuxSegmentLayout {
    std::size_t CountOffset;
    std::size_t FirstEntryOffset;
};

// One row of a Work Area 2 catalogue; a row with a count stands for numbered names, "%u" replaced by
// 1..Count, each Stride bytes after the one before.
class Function3 : public Function {
  public:
    static constexpr std::size_t CountLength = 4;
    static constexpr std::size_t EntryLength = 7;
    // The key values of a list row, the same in both functions and layouts.
    static constexpr std::size_t SegmentIdentifierOffset = 133;
    static constexpr std::size_t SegmentIdentifierLength = 7;
    static constexpr std::size_t GeneratedRecordFlagOffset = 103;

    explicit Function3(const Configuration& config);

    void OpenLists(RunContext& run) override;
    bool CloseLists(RunContext& run) override;
    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
    std::vector<ColumnSetting> ColumnSettings() const override;
    std::vector<std::string> ListNames() const override;

    // The request for one row: the on-street and the two cross streets, for 3C also the compass direction.
    void FillWorkArea1(const Row& row) override;
    // The layout the extended layout option puts in force.
    AuxSegmentLayout Layout() const;
    // The number of auxiliary segments the engine returned, within the room the layout in force has for them.
    std::size_t AuxSegmentCount() const;

  protected:
    // What sets function 3C apart from function 3.
    struct Variant {
        const FunctionFacts* Facts; // the function code, Work Area 2 and list settings
        IntSetting Configuration::*ModeSwitch;
        AuxSegmentLayout Regular;
        AuxSegmentLayout Extended;
        bool SendsCompass;
    };

    Function3(const Configuration& config, const Variant& variant);

    bool ListOn() const { return listSettings_.On(); }
    bool ExtendedLayout() const { return (Config().*variant_.ModeSwitch).Value != 0; }
    // The regular fields, the extended ones when the layout is in force, and the count when the list is on.
    void AppendCatalogue(std::span<const WorkArea2Entry> regular, std::span<const WorkArea2Entry> extended,
                         OutputFieldList& fields) const;

  private:
    void WriteAcceptedList(RunContext& run, std::uint32_t recordId) override;

    Variant variant_;
    ListSettings listSettings_;
    ListSink list_;
};

} // namespace qeltraq
