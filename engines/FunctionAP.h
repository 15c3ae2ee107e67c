#pragma once
// Function AP: the address point of an address. Its reply follows the property layout of function 1A plus
// the address point identifier; it writes no list.

#include "engines/AddressFunction.h"

namespace qeltraq {

class FunctionAP : public AddressFunction {
  public:
    static constexpr std::int32_t HouseNumberDisplayKind = KindCodeOf("ApHouseNumberKind", "address_number");
    static constexpr std::int32_t HouseNumberSortKind = KindCodeOf("ApHouseNumberKind", "hns");
    static constexpr std::int32_t StreetNameKind = KindCodeOf("ApStreetKind", "street_name");
    static constexpr std::int32_t ZipCodeKind = KindCodeOf("ApBoroughKind", "zip_code");
    static constexpr std::size_t WorkArea2Bytes = FactsOf("FAP").WorkArea2Size;

    explicit FunctionAP(const Configuration& config);

    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
    std::vector<ColumnSetting> ColumnSettings() const override;

    // Blanks Work Area 1 and writes the request for the row.
    void FillWorkArea1(const Row& row) override;

  private:
    AddressSettings Address() const;
};

} // namespace qeltraq
