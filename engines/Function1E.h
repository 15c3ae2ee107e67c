#pragma once
// The address functions 1, 1E and 1N: a house number and a street (name or code) with a borough or zip code.
// No secondary lists.

#include "engines/AddressFunction.h"

#include <string_view>

namespace qeltraq {

class Function1E : public AddressFunction {
  public:
    static constexpr std::int32_t HouseNumberDisplayKind = KindCodeOf("F1HouseNumberKind", "address_number");
    static constexpr std::int32_t HouseNumberSortKind = KindCodeOf("F1HouseNumberKind", "hns");
    static constexpr std::int32_t StreetNameKind = KindCodeOf("F1StreetKind", "street_name");
    static constexpr std::int32_t ZipCodeKind = KindCodeOf("F1BoroughKind", "zip_code");

    explicit Function1E(const Configuration& config);

    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
    std::vector<ColumnSetting> ColumnSettings() const override;

    // Blanks Work Area 1 and writes the request for the row.
    void FillWorkArea1(const Row& row) override;

  private:
    // 1, 1E or 1N; any other identifier is answered as 1N.
    std::string_view functionCode_;
};

} // namespace qeltraq
