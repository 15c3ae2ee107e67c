#pragma once
// House numbers: a number of up to six digits with an optional one-letter suffix ("123", "123A", "123 A").
// The sort form (HNS) is eleven digits: the number in six, three zeros, and the suffix letter's place in
// the alphabet in two (00 for none).

#include <string>
#include <string_view>

namespace qelgeo {

struct HouseNumber {
    int Number = 0;
    int Suffix = 0; // 0 none, 1 = A ... 26 = Z

    static bool ParseDisplay(std::string_view text, HouseNumber& out);
    static bool ParseSort(std::string_view text, HouseNumber& out);

    std::string Display() const;
    std::string Sort() const;
    static std::string SortOf(int number) { return HouseNumber{number, 0}.Sort(); }
};

} // namespace qelgeo
