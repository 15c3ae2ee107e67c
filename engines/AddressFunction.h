#pragma once
// The part shared by the engines whose request is an address (functions 1A, 1B and AP): house number,
// street name or code, and borough code or zip code, each read from a column chosen on the setup page.

#include "batch/Function.h"
#include "batch/FunctionFacts.h"

#include <cstdint>
#include <vector>

namespace qeltraq {

// Where one engine's settings put the address, and which radio identifiers mean what.
struct AddressSettings {
    const char* HouseNumberColumnName;
    const IntSetting& HouseNumberKind;
    const IntSetting& HouseNumberColumn;
    std::int32_t DisplayKind; // the house number goes to WA1_IN_HouseNumberDisplay
    std::int32_t SortKind;    // the house number goes to WA1_IN_HouseNumberSort; any other kind: none
    const char* StreetColumnName;
    const IntSetting& StreetKind;
    const IntSetting& StreetColumn;
    std::int32_t StreetNameKind; // any other kind is a street code
    const IntSetting& StreetCodeHasBorough;
    const char* BoroughColumnName;
    const IntSetting& BoroughKind;
    const IntSetting& BoroughColumn;
    std::int32_t ZipCodeKind; // any other kind is a borough code
};

class AddressFunction : public Function {
  public:
    using Function::Function;

  protected:
    // Writes the house number, the street and the borough or zip code of the row.
    void PutAddress(const Row& row, const AddressSettings& address);
    // The column settings PutAddress reads under the current kinds.
    static void AppendAddressColumns(std::vector<ColumnSetting>& settings, const AddressSettings& address);
    // The option bytes every address request carries: compact names, browse flag, fixed indicator.
    void PutCommonOptions();
};

} // namespace qeltraq
