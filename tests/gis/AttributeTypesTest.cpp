// The types of exported attributes: which fields may be numbers, and which texts are the numbers they say.

#include "gis/AttributeTypes.h"
#include "gis/CoordinateFields.h"

#include <sql.h>

#include <gtest/gtest.h>

namespace qeltraq::gis {
namespace {

// Coordinates map to Real and counts to Integer, while codes made of digits, such as a ZIP code or
// a BBL, stay String.
TEST(AttributeTypes, QuantitiesOfTheEngineAreNumbersAndCodesStayText) {
    struct Case {
        const char* Name;
        AttributeKind Kind;
    } cases[] = {
        {"WA2_Latitude", AttributeKind::Real},
        {"WA2_F1EX_Longitude", AttributeKind::Real},
        {"WA2_XCoordinate", AttributeKind::Real},
        {"WA2_FromYCoordinate", AttributeKind::Real},
        {"WA2_F1AX_NumberOfBuildings", AttributeKind::Integer},
        {"WA2_F1EX_NBR_Total_Lanes", AttributeKind::Integer},
        {"WA2_AuxSeg_Count", AttributeKind::Integer},
        {"WA1_GRC", AttributeKind::String},
        {"WA2_BBL", AttributeKind::String},
        {"WA2_ZipCode", AttributeKind::String},
        {"WA2_FireCompanyNumber", AttributeKind::String},
        {"WA1_HouseNumberSort", AttributeKind::String},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineFieldKind(c.Name), c.Kind) << c.Name;
    }
    // Columns of the input keep their database type; a DOUBLE column becomes InputReal, not Real.
    EXPECT_EQ(ColumnKind({"n", SQL_INTEGER, "INTEGER", 10, std::nullopt}), AttributeKind::Integer);
    EXPECT_EQ(ColumnKind({"n", SQL_DOUBLE, "DOUBLE", 15, std::nullopt}), AttributeKind::InputReal);
    EXPECT_EQ(ColumnKind({"n", SQL_VARCHAR, "TEXT", 0, std::nullopt}), AttributeKind::String);
}

// ParseDecimal accepts blanks around the number, a sign and leading zeros, and refuses exponents,
// hexadecimal, inf, nan, empty text and a decimal comma.
TEST(AttributeTypes, ADecimalNumberHasNoExponentNoHexadecimalAndIsFinite) {
    EXPECT_EQ(ParseDecimal(" 40.7128 "), 40.7128);
    EXPECT_EQ(ParseDecimal("-74.0060"), -74.006);
    EXPECT_EQ(ParseDecimal("+1234567"), 1234567);
    // A leading zero still gives a number: "0987654" parses as 987654.
    EXPECT_EQ(ParseDecimal("0987654"), 987654);
    for (const char* text :
         {"", "   ", "1e30", "0x10", "inf", "nan", "1.2.3", "-", ".", "12a", "1 2", "1,5"}) {
        EXPECT_FALSE(ParseDecimal(text).has_value()) << text;
    }
    // Numbers of the input's own kinds: what the database writes, exponents included.
    EXPECT_TRUE(Parses(AttributeKind::InputReal, "1.5e+20"));
    EXPECT_FALSE(Parses(AttributeKind::InputReal, "12345678901234567890.5")); // more than a double keeps
    EXPECT_TRUE(Parses(AttributeKind::Integer, " -42 "));
    EXPECT_FALSE(Parses(AttributeKind::Integer, "4.2"));
    // Twenty nines exceed the largest 64-bit integer, so the text is refused rather than wrapped.
    EXPECT_FALSE(Parses(AttributeKind::Integer, "99999999999999999999"));
    // A leap day is a valid date.
    EXPECT_TRUE(Parses(AttributeKind::Date, "2024-02-29"));
    EXPECT_FALSE(Parses(AttributeKind::Date, "soon"));
    EXPECT_TRUE(Parses(AttributeKind::Real, "   ")); // blank: null
}

// See can only narrow a column to String: blank and absent values leave its kind alone, and the
// one "N/A" turns column 2 to text while columns 1 and 3 keep their kinds.
TEST(AttributeTypes, OneValueThatIsNoNumberMakesTheColumnText) {
    AttributeTypes types({AttributeKind::Integer, AttributeKind::Real, AttributeKind::Real});
    types.See({"1", "40.5", "-74.2"});
    types.See({"2", "     ", std::nullopt});
    EXPECT_EQ(types.Kinds(),
              (std::vector<AttributeKind>{AttributeKind::Integer, AttributeKind::Real, AttributeKind::Real}));
    types.See({"3", "N/A", "-74.1"});
    EXPECT_EQ(types.Kinds(), (std::vector<AttributeKind>{AttributeKind::Integer, AttributeKind::String,
                                                         AttributeKind::Real}));
}

// Two-byte and four-byte sequences must pass; each refused text is checked on its own and printed
// if it passes.
TEST(AttributeTypes, Utf8IsCheckedByteForByte) {
    EXPECT_TRUE(IsUtf8("plain"));
    EXPECT_TRUE(IsUtf8("NU\xC3\x91"
                       "EZ"));
    EXPECT_TRUE(IsUtf8("\xF0\x9F\x97\xBA"));
    for (const char* text : {"NU\xD1"
                             "EZ",
                             "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80"}) {
        EXPECT_FALSE(IsUtf8(text)) << text;
    }
}

// PointOf refuses a latitude of 91, and refuses X/Y texts with an exponent, hexadecimal or eleven
// digits, while a leading zero is allowed.
TEST(CoordinatesOfARow, OffTheGlobeOrThePlaneIsNoPoint) {
    CoordinateChoice latLong{CoordinateKind::LatLong, 0, 1, "WA2_Latitude", "WA2_Longitude"};
    CoordinateChoice xy{CoordinateKind::CityXY, 0, 1, "WA2_XCoordinate", "WA2_YCoordinate"};
    double x = 0;
    double y = 0;
    EXPECT_TRUE(PointOf({"1", "40.7", "-74.0"}, latLong, x, y));
    EXPECT_FALSE(PointOf({"1", "91", "-74.0"}, latLong, x, y));
    EXPECT_TRUE(PointOf({"1", "0987654", "0201234"}, xy, x, y));
    // x takes the first coordinate field, "0987654" read as 987654.
    EXPECT_EQ(x, 987654);
    EXPECT_FALSE(PointOf({"1", "1e30", "201234"}, xy, x, y));
    EXPECT_FALSE(PointOf({"1", "0x10", "201234"}, xy, x, y));
    EXPECT_FALSE(PointOf({"1", "99999999999", "201234"}, xy, x, y));
}

} // namespace
} // namespace qeltraq::gis
