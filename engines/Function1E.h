#pragma once
// The address functions 1, 1E and 1N: a house number and a street (name or code) with a borough or zip code.
// No secondary lists.

#include "engines/AddressFunction.h"

namespace qeltraq {

class Function1E : public AddressFunction {
  public:
    static constexpr std::int32_t HouseNumberDisplayKind = 1033;
    static constexpr std::int32_t HouseNumberSortKind = 1035;
    static constexpr std::int32_t StreetNameKind = 1042;
    static constexpr std::int32_t ZipCodeKind = 1176;

    explicit Function1E(const Configuration& config);

    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
    std::vector<ColumnSetting> ColumnSettings() const override;

    // Blanks Work Area 1 and writes the request for the row.
    void FillWorkArea1(const Row& row) override;
};

} // namespace qeltraq
