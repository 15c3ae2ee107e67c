#pragma once
// The engine of the intersection function 2, requested as "2W": two streets by name or by code, each with
// its borough code, and a compass direction, or a node identifier. On request it writes the auxiliary node
// list, four rows per auxiliary node, for the records the engine answers with return code "03".

#include "batch/Function.h"
#include "batch/FunctionFacts.h"
#include "engines/ListSettings.h"
#include "sinks/ListSink.h"

#include <cstddef>

namespace qeltraq {

class Function2 : public Function {
  public:
    // Work Area 2: the auxiliary node count, the node identifiers and the node blocks of 160 bytes, five
    // groups of four 8-byte codes each.
    static constexpr std::size_t WorkArea2Bytes = FactsOf("F2").WorkArea2Size;
    static constexpr std::size_t AuxNodeCountOffset = 258;
    static constexpr std::size_t AuxNodeCountLength = 2;
    static constexpr std::size_t FirstNodeIdOffset = 260;
    static constexpr std::size_t NodeIdLength = 7;
    static constexpr std::size_t FirstNodeBlockOffset = 400;
    static constexpr std::size_t NodeBlockLength = 160;
    static constexpr std::size_t CodeGroupLength = 32;
    static constexpr std::size_t CodeLength = 8;
    static constexpr std::size_t CodeGroups = 5;
    static constexpr std::size_t LgcIndexes = 4;
    // The node blocks end at 3600: room for 20 nodes.
    static constexpr std::size_t MaxAuxNodes = 20;

    explicit Function2(const Configuration& config);

    void OpenLists(RunContext& run) override;
    bool CloseLists(RunContext& run) override;
    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
    std::vector<ColumnSetting> ColumnSettings() const override;
    std::vector<std::string> ListNames() const override;

    // The request for one row: the two streets and the compass direction, or the node identifier.
    void FillWorkArea1(const Row& row) override;
    // The number of auxiliary nodes the engine returned, within the room Work Area 2 has for them.
    std::size_t AuxNodeCount() const;

  private:
    void WriteRejectedList(RunContext& run, std::uint32_t recordId) override;

    ListSettings listSettings_;
    ListSink list_;
};

} // namespace qeltraq
