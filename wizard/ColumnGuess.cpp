#include "wizard/ColumnGuess.h"

#include <array>
#include <cctype>
#include <string_view>

namespace qeltraq::wizard {

namespace {

struct ListNames {
    std::string_view List;
    // Column names that fit, best first, as lower-case letters and digits only ("House_Number" fits
    // "housenumber").
    std::vector<std::string_view> Names;
};

// The names people give such columns. The cross streets of functions 2, 3 and 3S are the second and third
// street lists; a name that fits a later list too (street2) is listed only there.
const std::array<ListNames, 17> Lists = {{
    {"houseNumberColumn",
     {"housenumber", "housenum", "houseno", "house", "hnum", "hno", "num", "number", "addressnumber",
      "addrnum"}},
    {"streetColumn", {"streetname", "street", "stname", "streetcode"}},
    {"street1Column",
     {"onstreet", "onstreetname", "street1", "streetname", "street", "streetcode", "streetcode1", "stname"}},
    {"street2Column", {"crossstreet1", "cross1", "street2", "fromstreet", "crossstreet", "streetcode2"}},
    {"street3Column", {"crossstreet2", "cross2", "street3", "tostreet", "streetcode3"}},
    {"boroughColumn", {"borough", "boro", "boroughcode", "borocode", "boro1", "borough1"}},
    {"street1BoroughColumn", {"borough", "boro", "boroughcode", "borocode", "borough1", "boro1"}},
    {"street2BoroughColumn", {"borough2", "boro2", "boroughcode2", "borocode2"}},
    {"street3BoroughColumn", {"borough3", "boro3", "boroughcode3", "borocode3"}},
    {"taxBlockColumn", {"block", "taxblock", "blk"}},
    {"taxLotColumn", {"lot", "taxlot"}},
    {"binColumn", {"bin", "buildingid", "buildingnumber"}},
    {"unitColumn", {"unit", "apt", "apartment", "suite"}},
    {"compassColumn", {"compass", "compassdirection", "direction", "side", "dir"}},
    {"compass1Column", {"compass1", "compass", "compassdirection", "direction1", "direction", "dir"}},
    {"compass2Column", {"compass2", "compassdirection2", "direction2", "dir2"}},
    {"nodeColumn", {"node", "nodeid"}},
}};

std::string Letters(std::string_view name) {
    std::string letters;
    for (const char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return letters;
}

} // namespace

int GuessColumn(const std::string& list, const std::vector<std::string>& columns) {
    for (const ListNames& known : Lists) {
        if (known.List != list) {
            continue;
        }
        for (const std::string_view name : known.Names) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (Letters(columns[i]) == name) {
                    return static_cast<int>(i);
                }
            }
        }
    }
    return -1;
}

} // namespace qeltraq::wizard
