// The engine writes only inside the reply half of Work Area 1 and the Work Area 2 of the function, and its
// lists never hold more entries than that Work Area 2 has room for.

#include "EngineRequest.h"
#include "qelgeo/City.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qelgeo_test {
namespace {

constexpr char Guard = 0x5A;
constexpr std::size_t GuardBytes = 256;

// std::stoi throws on a field that starts with neither a digit nor a sign, so a blank count fails
// the test rather than reading as zero.
int Count(const std::string& digits) {
    return std::stoi(digits);
}

TEST(WorkArea2Bounds, NothingIsWrittenPastTheFunctionsArea) {
    const char* codes[] = {"1 ", "1E", "1N", "1A", "BL", "BN", "1B", "AP",
                           "2W", "3 ", "3C", "3S", "D ", "DG", "DN"};
    for (const char* code : codes) {
        for (const char* mode : {" ", "X"}) {
            EngineRequest request(code);
            request.Address("125", "1 STREET", "1")
                .Set(wa1::IN_ModeSwitch, mode)
                .Set(wa1::IN_AuxSegmentsFlag, "Y");
            request.Street(2, "ALDER AVENUE", "1")
                .Street(3, "JUNIPER AVENUE", "1")
                .Set(wa1::IN_BBL, "1001010003");
            request.Set(wa1::IN_BIN, "1000002")
                .Set(wa1::IN_MorvRequestFlag, "Y")
                .Set(wa1::IN_CompassDirection, "N");
            request.Code(1, "10010", "1");
            // Only the first 360 bytes, the request half, are kept, so the reply half starts blank
            // in the padded copy below.
            const std::string before = request.Get({0, 360});
            // Run on a copy of Work Area 2 that carries guard bytes behind it.
            std::vector<char> area(request.WorkArea2().size() + GuardBytes, Guard);
            std::vector<char> wa1(before.begin(), before.end());
            wa1.resize(wa1::Size, ' ');
            // A function with no Work Area 2 gets null, and then all 256 guard bytes must still be
            // untouched.
            Qelgeo(wa1.data(), request.WorkArea2().empty() ? nullptr : area.data());
            // The check starts at the function's own size, so writes inside the area are allowed
            // and only bytes past it fail.
            for (std::size_t i = request.WorkArea2().size(); i < area.size(); ++i) {
                ASSERT_EQ(area[i], Guard) << code << " wrote byte " << i;
            }
            EXPECT_EQ(std::string(wa1.data(), 360), before) << code << " changed the request half";
        }
    }
}

TEST(WorkArea2Bounds, ListCountsFitTheirArea) {
    const qelgeo::City& city = qelgeo::City::Instance();
    for (std::size_t i = 0; i < city.Lots.size(); ++i) {
        const qelgeo::Lot& lot = city.Lots[i];
        char bbl[16];
        // Borough, a five-digit block and a four-digit lot form the ten-character key, e.g.
        // borough 1, block 101, lot 3 gives "1001010003".
        std::snprintf(bbl, sizeof bbl, "%d%05d%04d", lot.Borough, lot.Block, lot.Number);
        EngineRequest normal("BL");
        normal.Set(wa1::IN_BBL, bbl).Run();
        ASSERT_EQ(normal.Grc(), "00") << bbl;
        EXPECT_EQ(Count(normal.Area2(246, 4)), static_cast<int>(lot.Ranges.size()));
        // The count must equal the lot's number of ranges and also stay under the fixed limit of
        // the normal list.
        EXPECT_LE(Count(normal.Area2(246, 4)), 330);
        EngineRequest extended("BL");
        extended.Set(wa1::IN_BBL, bbl).Set(wa1::IN_ModeSwitch, "X").Run();
        // Extended mode keeps its count at 360, with a lower ceiling than the normal list.
        EXPECT_LE(Count(extended.Area2(360, 4)), 149);
        EngineRequest bins("BL");
        bins.Set(wa1::IN_BBL, bbl).Set(wa1::IN_BinListFlag, "L").Set(wa1::IN_MorvRequestFlag, "Y").Run();
        EXPECT_EQ(Count(bins.Area2(246, 4)), static_cast<int>(lot.Buildings.size()));
    }
    for (const qelgeo::Street& street : city.Streets) {
        EngineRequest stretch("3S");
        stretch.Code(1, std::to_string(street.Code), std::to_string(street.Borough)).Run();
        ASSERT_EQ(stretch.Grc(), "00");
        EXPECT_EQ(Count(stretch.Area2(21, 3)), static_cast<int>(street.Nodes.size()));
        // A street's stretch list holds one entry per node, and there must be no more nodes than
        // that list's limit.
        EXPECT_LE(Count(stretch.Area2(21, 3)), 350);
    }
}

} // namespace
} // namespace qelgeo_test
