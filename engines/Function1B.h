#pragma once
// Function 1B: one address answered with both the address-level reply of 1E and the property-level reply
// of 1A, each with its own return code. An accepted row can write the property's address ranges as list
// rows.

#include "engines/AddressFunction.h"
#include "engines/ListSettings.h"
#include "engines/PropertyList.h"
#include "sinks/ListSink.h"

namespace qeltraq {

class Function1B : public AddressFunction {
  public:
    static constexpr std::int32_t HouseNumberDisplayKind = KindCodeOf("F1bHouseNumberKind", "address_number");
    static constexpr std::int32_t HouseNumberSortKind = KindCodeOf("F1bHouseNumberKind", "hns");
    static constexpr std::int32_t StreetNameKind = KindCodeOf("F1bStreetKind", "street_name");
    static constexpr std::int32_t ZipCodeKind = KindCodeOf("F1bBoroughKind", "zip_code");
    static constexpr std::int32_t AddressListKind = KindCodeOf("F1bExtendedListKind", "address_list");
    static constexpr std::int32_t BinListKind = KindCodeOf("F1bExtendedListKind", "bin_list");
    static constexpr std::size_t WorkArea2Bytes = FactsOf("F1B").WorkArea2Size;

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

    ListSettings listSettings_;
    ListSink list_;
};

} // namespace qeltraq
