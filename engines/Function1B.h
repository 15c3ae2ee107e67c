#pragma once
// Function 1B: one address answered with both the address-level reply of 1E and the property-level reply
// of 1A, each with its own return code. An accepted row can write the property's address ranges as list
// rows.

#include "engines/AddressFunction.h"
#include "engines/PropertyList.h"
#include "sinks/ListSink.h"

namespace qeltraq {

class Function1B : public AddressFunction {
  public:
    static constexpr std::int32_t HouseNumberDisplayKind = 1081;
    static constexpr std::int32_t HouseNumberSortKind = 1082;
    static constexpr std::int32_t StreetNameKind = 1088;
    static constexpr std::int32_t ZipCodeKind = 1202;
    static constexpr std::int32_t AddressListKind = 1108;
    static constexpr std::int32_t BinListKind = 1110;
    static constexpr std::size_t WorkArea2Bytes = 4300;

    explicit Function1B(const Configuration& config);

    void OpenLists(RunContext& run) override;
    bool CloseLists(RunContext& run) override;
    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
    std::vector<ColumnSetting> ColumnSettings() const override;
    std::vector<std::string> ListNames() const override;

    // Blanks Work Area 1 and writes the request for the row.
    void FillWorkArea1(const Row& row) override;

  protected:
    void WriteAcceptedList(RunContext& run, std::uint32_t recordId) override;

  private:
    AddressSettings Address() const;

    ListSink list_;
};

} // namespace qeltraq
