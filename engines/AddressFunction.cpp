#include "engines/AddressFunction.h"

#include <string_view>

namespace qeltraq {

void AddressFunction::PutAddress(const Row& row, const AddressSettings& address) {
    if (address.HouseNumberKind.Value == address.DisplayKind) {
        Put(wa1::IN_HouseNumberDisplay, Column(row, address.HouseNumberColumn));
    } else if (address.HouseNumberKind.Value == address.SortKind) {
        Put(wa1::IN_HouseNumberSort, Column(row, address.HouseNumberColumn));
    }

    const bool boroughInStreet = address.StreetCodeHasBorough.Value == 1;
    const bool byName = address.StreetKind.Value == address.StreetNameKind;
    if (address.BoroughKind.Value == address.ZipCodeKind) {
        PutStreetValue(1, Column(row, address.StreetColumn), byName, boroughInStreet);
        Put(wa1::IN_ZipCode, Column(row, address.BoroughColumn));
        return;
    }
    // The whole street value, borough character included, is what the alternate codes are compared with.
    PutStreet(row, 1, byName, address.StreetColumn, boroughInStreet, address.BoroughColumn);
}

void AddressFunction::AppendAddressColumns(std::vector<ColumnSetting>& settings,
                                           const AddressSettings& address) {
    const std::int32_t houseKind = address.HouseNumberKind.Value;
    if (houseKind == address.DisplayKind || houseKind == address.SortKind) {
        settings.push_back({address.HouseNumberColumnName, address.HouseNumberColumn.Value});
    }
    // A zip code comes from the borough column whatever the street code carries.
    AppendStreetColumns(settings, address.StreetColumnName, address.StreetColumn,
                        address.BoroughKind.Value != address.ZipCodeKind &&
                            address.StreetCodeHasBorough.Value == 1,
                        address.BoroughColumnName, address.BoroughColumn);
}

void AddressFunction::PutCommonOptions() {
    const Configuration& c = Config();
    if (c.CompactStreetNames.Value == 1) {
        PutChar(wa1::IN_CompactNameFlag, 'C');
    }
    // A set but empty browse flag has no first character to send.
    if (c.BrowseFlag.IsSet != 0 && !c.BrowseFlag.Value.empty()) {
        PutChar(wa1::IN_BrowseFlag, c.BrowseFlag.Value.front());
    }
    PutChar(wa1::IN_FixedIndicator, 'P');
}

} // namespace qeltraq
