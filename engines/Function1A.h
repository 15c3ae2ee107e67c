#pragma once
// The property functions 1A (by address), BL (by borough, tax block and tax lot) and BN (by BIN). Besides
// the output record, an accepted row can write the property's address ranges or its BINs as list rows.

#include "engines/AddressFunction.h"
#include "engines/ListSettings.h"
#include "engines/PropertyList.h"
#include "sinks/ListSink.h"

namespace qeltraq {

class Function1A : public AddressFunction {
  public:
    static constexpr std::int32_t HouseNumberDisplayKind = KindCodeOf("F1aHouseNumberKind", "address_number");
    static constexpr std::int32_t HouseNumberSortKind = KindCodeOf("F1aHouseNumberKind", "hns");
    static constexpr std::int32_t StreetNameKind = KindCodeOf("F1aStreetKind", "street_name");
    static constexpr std::int32_t ZipCodeKind = KindCodeOf("F1aBoroughKind", "zip_code");
    static constexpr std::int32_t AddressListKind = KindCodeOf("ExtendedListKind", "address_list");
    static constexpr std::int32_t BinListKind = KindCodeOf("ExtendedListKind", "bin_list");
    static constexpr std::size_t WorkArea2Bytes = FactsOf("F1A").WorkArea2Size;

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

    // The function asked for: 1A, BL or BN; any other identifier is answered as BN.
    const FunctionFacts& facts_;
    ListSettings listSettings_;
    ListSink list_;
};

} // namespace qeltraq
