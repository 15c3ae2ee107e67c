// The coordinate facts name fields that the engines really offer: every pair of every function is in the
// function's Work Area 2 catalogue (with every mode switch on, which only adds fields), with the lengths of
// a latitude (9), a longitude (11) or an X/Y (7).

#include "engines/EngineFactory.h"
#include "gis/CoordinateFields.h"

#include <gtest/gtest.h>

#include <map>

namespace qeltraq::gis {
namespace {

// Builds each function with every mode switch on and maps each Work Area 2 field name to its
// length; if the factory gives no function, the map stays empty.
std::map<std::string, std::int32_t> CatalogueOf(const std::string& functionId) {
    Configuration config;
    config.FunctionId = {functionId, 1};
    // Each switch is set to {1, 1}, the same shape used for every setting in these tests.
    for (IntSetting* mode : {&config.ExtendedModeSwitch, &config.ApModeSwitch, &config.F1bModeSwitch,
                             &config.F1ModeSwitch, &config.F3ModeSwitch, &config.F3cModeSwitch}) {
        *mode = {1, 1};
    }
    const std::unique_ptr<Function> function = MakeFunction(config);
    // An EXPECT is used rather than an ASSERT, because gtest's ASSERT macros can only be used in
    // functions that return void.
    EXPECT_NE(function, nullptr) << functionId;
    std::map<std::string, std::int32_t> lengths;
    if (function != nullptr) {
        OutputFieldList fields;
        function->AppendWorkArea2Fields(fields);
        // When a name occurs twice, the later field's length replaces the earlier one.
        for (const OutputFieldPtr& field : fields) {
            lengths[field->Name] = field->Length;
        }
    }
    return lengths;
}

// Each function listed must have coordinate facts, and each named pair must exist in its catalogue
// with the expected lengths.
TEST(CoordinateFacts, EveryPairIsInItsFunctionsCatalogue) {
    for (const char* id : {"F1", "F1E", "F1A", "FBL", "FBN", "FAP", "F1B", "F2", "F3", "F3C"}) {
        SCOPED_TRACE(id);
        const FunctionFacts* facts = CoordinatesOf(id);
        ASSERT_NE(facts, nullptr);
        const std::map<std::string, std::int32_t> catalogue = CatalogueOf(id);
        for (const CoordinatePair& pair : facts->LatLong) {
            // Presence is asserted before at(), so a missing name stops the test before at() can
            // throw.
            ASSERT_TRUE(catalogue.count(std::string(pair.First))) << pair.First;
            ASSERT_TRUE(catalogue.count(std::string(pair.Second))) << pair.Second;
            EXPECT_EQ(catalogue.at(std::string(pair.First)), 9) << pair.First;
            EXPECT_EQ(catalogue.at(std::string(pair.Second)), 11) << pair.Second;
        }
        for (const CoordinatePair& pair : facts->CityXY) {
            ASSERT_TRUE(catalogue.count(std::string(pair.First))) << pair.First;
            ASSERT_TRUE(catalogue.count(std::string(pair.Second))) << pair.Second;
            EXPECT_EQ(catalogue.at(std::string(pair.First)), 7) << pair.First;
            EXPECT_EQ(catalogue.at(std::string(pair.Second)), 7) << pair.Second;
        }
    }
}

// These functions have no coordinate facts, and no field in their catalogues has "Latitude" in its
// name.
TEST(CoordinateFacts, FunctionsWithoutCoordinatesHaveNone) {
    for (const char* id : {"F1N", "F3S", "FD", "FDG", "FDN"}) {
        EXPECT_EQ(CoordinatesOf(id), nullptr) << id;
        const std::map<std::string, std::int32_t> catalogue = CatalogueOf(id);
        for (const auto& [name, length] : catalogue) {
            EXPECT_EQ(name.find("Latitude"), std::string::npos) << id << " " << name;
        }
    }
}

TEST(CoordinateFacts, LatitudeAndLongitudeComeBeforeXY) {
    const std::vector<std::string> both = {"WA1_GRC", "WA2_XCoordinate", "WA2_YCoordinate", "WA2_Latitude",
                                           "WA2_Longitude"};
    // In both, the latitude and longitude sit at positions 3 and 4, and they are chosen over the
    // X/Y pair at 1 and 2.
    CoordinateChoice choice = ChooseCoordinates("FAP", both);
    EXPECT_EQ(choice.Kind, CoordinateKind::LatLong);
    EXPECT_EQ(choice.First, 3u);
    EXPECT_EQ(choice.Second, 4u);
    // A latitude without a longitude is no pair, so the X/Y pair is chosen.
    choice = ChooseCoordinates("FAP", {"WA2_XCoordinate", "WA2_Latitude", "WA2_YCoordinate"});
    EXPECT_EQ(choice.Kind, CoordinateKind::CityXY);
    EXPECT_EQ(choice.FirstName, "WA2_XCoordinate");
    // 1B: the block face's position first, the lot's when only that is selected.
    choice = ChooseCoordinates("F1B", {"WA2_F1AX_Latitude", "WA2_F1AX_Longitude"});
    EXPECT_EQ(choice.Kind, CoordinateKind::LatLong);
    EXPECT_EQ(choice.FirstName, "WA2_F1AX_Latitude");
    // F3S has no coordinate facts, so even named latitude and longitude fields give None.
    EXPECT_EQ(ChooseCoordinates("F3S", {"WA2_Latitude", "WA2_Longitude"}).Kind, CoordinateKind::None);
}

} // namespace
} // namespace qeltraq::gis
