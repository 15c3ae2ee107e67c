// The option flags of Work Area 1 change what the engine answers.

#include "EngineRequest.h"

#include <gtest/gtest.h>

namespace qelgeo_test {
namespace {

// Each case runs the same address lookup with one option field set and compares the first returned
// street name, with Option naming the failing case. The two "length 6" rows show that the same
// limit cuts "MARKET STREET" to "MARKET" and "CEDAR AVENUE" to "CEDAR".
TEST(StreetNameOptions, CompactLengthAndBrowseShapeTheReturnedName) {
    const struct {
        const char* Option;
        wa1::Field Field;
        const char* Value;
        const char* Street;
        const char* Returned;
    } cases[] = {
        {"none", wa1::IN_CompactNameFlag, " ", "MARKET STREET", "MARKET STREET"},
        {"compact", wa1::IN_CompactNameFlag, "C", "MARKET STREET", "MARKET ST"},
        {"length 6", wa1::IN_StreetNameLength, "6", "MARKET STREET", "MARKET"},
        {"length 6 drops the blank it ends on", wa1::IN_StreetNameLength, "6", "CEDAR AVENUE", "CEDAR"},
        {"browse primary", wa1::IN_BrowseFlag, "P", "MARKET STREET", "5 STREET"},
        {"browse full keeps the group", wa1::IN_BrowseFlag, "F", "MARKET ST", "MARKET STREET"},
    };
    for (const auto& c : cases) {
        EngineRequest request("1E");
        request.Address("125", c.Street, "1").Set(c.Field, c.Value).Run();
        // Both "00" and "01" count as an answer here, so an option that only adds a warning still
        // passes.
        EXPECT_TRUE(request.Grc() == "00" || request.Grc() == "01") << c.Option;
        EXPECT_EQ(Text(request.Get(wa1::STREET1_StreetName)), c.Returned) << c.Option;
    }
}

TEST(CrossStreetNames, ListTheStreetsAtBothEndsOfTheBlock) {
    EngineRequest plain("1E");
    plain.Address("125", "1 STREET", "1").Set(wa1::IN_ModeSwitch, "X").Run();
    // Without the cross-street flag, both the count field and the list in Work Area 2 stay blank.
    EXPECT_EQ(Text(plain.Get(wa1::NumberOfStreetNames)), "");
    EXPECT_EQ(Text(plain.Area2(1088, 32)), "");

    EngineRequest named("1E");
    named.Address("125", "1 STREET", "1")
        .Set(wa1::IN_ModeSwitch, "X")
        .Set(wa1::IN_CrossStreetNamesFlag, "E")
        .Run();
    // The count is compared raw, not through Text, so it must come back zero-padded to two digits.
    EXPECT_EQ(named.Get(wa1::NumberOfStreetNames), "03");
    EXPECT_EQ(Text(named.Get(wa1::StreetName1)), "ALDER AVENUE");
    // Offset + 64 reads the third 32-byte name slot, which is the last of the three names counted
    // above.
    EXPECT_EQ(Text(named.Get({wa1::StreetName1.Offset + 64, 32})), "BIRCH AVENUE");
    EXPECT_EQ(Text(named.Area2(1088, 32)), "ALDER AVENUE");
    // 1120 is the 32-byte entry right after 1088, and 1248 lies five entries past 1088. The first
    // and sixth entries match the first and third names in Work Area 1.
    EXPECT_EQ(Text(named.Area2(1120, 32)), "O'DELL PLACE");
    EXPECT_EQ(Text(named.Area2(1248, 32)), "BIRCH AVENUE");
}

TEST(CrossStreetNames, NameTheStreetsAtTheEndsOfASegmentAndAlongAStretch) {
    EngineRequest segment("3 ");
    segment.Street(1, "1 STREET", "1").Street(2, "ALDER AVENUE", "1").Street(3, "DOGWOOD AVENUE", "1");
    // Function "3 " takes three streets, and the flag then names the streets met at the ends of
    // the segment.
    segment.Set(wa1::IN_CrossStreetNamesFlag, "E").Run();
    EXPECT_EQ(segment.Get(wa1::NumberOfStreetNames), "03");
    EXPECT_EQ(Text(segment.Get({wa1::StreetName1.Offset + 64, 32})), "DOGWOOD AVENUE");

    EngineRequest stretch("3S");
    stretch.Street(1, "1 STREET", "1").Set(wa1::IN_CrossStreetNamesFlag, "E").Run();
    EXPECT_EQ(stretch.Get(wa1::NumberOfStreetNames), "10"); // eight avenues, O'DELL PLACE, SHORE LINE
    EXPECT_EQ(Text(stretch.Get({wa1::StreetName1.Offset + 32, 32})), "O'DELL PLACE");
}

TEST(RoadBed, ADividedAvenueAnswersTheRoadbedOfItsSide) {
    EngineRequest generic("1E");
    generic.Address("101", "ELM AVENUE", "1").Run();
    EngineRequest roadbed("1E");
    roadbed.Address("101", "ELM AVENUE", "1").Set(wa1::IN_RoadBedFlag, "R").Run();
    EXPECT_EQ(generic.Area2(211, 1), "G");
    EXPECT_EQ(roadbed.Area2(211, 1), "R");
    // The flag changes not just the marker byte from G to R but also the seven bytes at 292.
    EXPECT_NE(generic.Area2(292, 7), roadbed.Area2(292, 7));

    EngineRequest undivided("1E");
    undivided.Address("101", "FIR AVENUE", "1").Set(wa1::IN_RoadBedFlag, "R").Run();
    // A street that is not divided answers U even when R was asked for.
    EXPECT_EQ(undivided.Area2(211, 1), "U");
}

TEST(RealStreetsOnly, LeavesOutTheShoreLine) {
    EngineRequest all("3S");
    all.Street(1, "4 STREET", "2").Run();
    EngineRequest real("3S");
    real.Street(1, "4 STREET", "2").Set(wa1::IN_RealStreetsOnlyFlag, "R").Run();
    EXPECT_EQ(all.Area2(21, 3), "009");
    // The counts differ by exactly one entry: 9 without the flag and 8 with it.
    EXPECT_EQ(real.Area2(21, 3), "008");
}

TEST(PropertyLists, BinListWithMorvAndTheExtendedAddressList) {
    EngineRequest bins("1A");
    bins.Address("125", "1 STREET", "1")
        .Set(wa1::IN_BinListFlag, "L")
        .Set(wa1::IN_MorvRequestFlag, "Y")
        .Run();
    EXPECT_EQ(bins.Area2(246, 4), "0002");
    // The 16 bytes hold two 8-byte entries, matching the count "0002" above.
    EXPECT_EQ(bins.Area2(250, 16), "1000002A1000003A");
    EXPECT_EQ(bins.Area2(219, 1), "A");

    EngineRequest extended("BN");
    extended.Set(wa1::IN_BIN, "1000003").Set(wa1::IN_ModeSwitch, "X").Set(wa1::IN_BinListFlag, "L").Run();
    // In extended mode the normal list position at 250 holds "00", and the count moves to 360,
    // with its entries following from 364.
    EXPECT_EQ(extended.Area2(250, 2), "00");
    EXPECT_EQ(extended.Area2(360, 4), "0002");
    EXPECT_EQ(Text(extended.Area2(364 + 116 + 50, 32)), "1 STREET");
}

TEST(Units, AreReturnedInDisplayAndSortForm) {
    EngineRequest request("1A");
    // The input is lower case with doubled blanks. The display form is upper-cased with one blank,
    // and the sort form drops the blanks.
    request.Address("125", "1 STREET", "1").Set(wa1::IN_Unit, " apt  4c").Run();
    EXPECT_EQ(Text(request.Get(wa1::UNIT_DISPLAY)), "APT 4C");
    EXPECT_EQ(Text(request.Get(wa1::UNIT_SORT)), "APT4C");
}

} // namespace
} // namespace qelgeo_test
