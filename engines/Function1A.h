#pragma once
// The property functions 1A (by address), BL (by borough, tax block and tax lot) and BN (by BIN). Besides
// the output record, an accepted row can write the property's address ranges or its BINs as list rows.

#include "engines/AddressFunction.h"
#include "engines/PropertyList.h"
#include "sinks/ListSink.h"

namespace qeltraq {

class Function1A : public AddressFunction {
  public:
    static constexpr std::int32_t HouseNumberDisplayKind = 1081;
    static constexpr std::int32_t HouseNumberSortKind = 1082;
    static constexpr std::int32_t StreetNameKind = 1088;
    static constexpr std::int32_t ZipCodeKind = 1201;
    static constexpr std::int32_t AddressListKind = 1108;
    static constexpr std::int32_t BinListKind = 1110;
    static constexpr std::size_t WorkArea2Bytes = 17750;

    explicit Function1A(const Configuration& config);

    void OpenLists(RunContext& run) override;
    bool CloseLists(RunContext& run) override;
    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
    std::vector<ColumnSetting> ColumnSettings() const override;
    std::vector<std::string> ListNames() const override;

    // Blanks Work Area 1 and writes the request for the row.
    void FillWorkArea1(const Row& row) override;
    // The list layout the current options make the engine answer with.
    PropertyListLayout ListLayout() const;

  protected:
    void WriteAcceptedList(RunContext& run, std::uint32_t recordId) override;

  private:
    AddressSettings Address() const;

    ListSink list_;
};

} // namespace qeltraq
