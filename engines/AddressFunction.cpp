#include "engines/AddressFunction.h"

#include <string_view>

namespace qeltraq {

void AddressFunction::PutAddress(const Row& row, const AddressSettings& address) {
    if (address.HouseNumberKind.Value == address.DisplayKind) {
        Put(wa1::IN_HouseNumberDisplay, Column(row, address.HouseNumberColumn));
    } else if (address.HouseNumberKind.Value == address.SortKind) {
        Put(wa1::IN_HouseNumberSort, Column(row, address.HouseNumberColumn));
    }

    const std::string& street = Column(row, address.StreetColumn);
    const bool boroughInStreet = address.StreetCodeHasBorough.Value == 1;
    if (address.StreetKind.Value == address.StreetNameKind) {
        Put(wa1::IN_STREET1_StreetName, street);
    } else {
        Put(wa1::IN_STREET1_StreetCode, boroughInStreet && !street.empty()
                                            ? std::string_view(street).substr(1)
                                            : std::string_view(street));
    }

    if (address.BoroughKind.Value == address.ZipCodeKind) {
        Put(wa1::IN_ZipCode, Column(row, address.BoroughColumn));
        return;
    }
    // The whole street value, borough character included, is what the alternate codes are compared with.
    const std::string& source = boroughInStreet ? street : Column(row, address.BoroughColumn);
    PutChar(wa1::IN_STREET1_BoroughCode, BoroughCodeFromValue(source.empty() ? " " : source));
}

void AddressFunction::AppendAddressColumns(std::vector<ColumnSetting>& settings,
                                           const AddressSettings& address) {
    const std::int32_t houseKind = address.HouseNumberKind.Value;
    if (houseKind == address.DisplayKind || houseKind == address.SortKind) {
        settings.push_back({address.HouseNumberColumnName, address.HouseNumberColumn.Value});
    }
    settings.push_back({address.StreetColumnName, address.StreetColumn.Value});
    if (address.BoroughKind.Value == address.ZipCodeKind || address.StreetCodeHasBorough.Value != 1) {
        settings.push_back({address.BoroughColumnName, address.BoroughColumn.Value});
    }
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
