/*
 * Tests CheckSelectedFields, which matches output fields loaded from a saved configuration against
 * the fields offered now and reports whether any were dropped. It also tests the message texts
 * used around loading and saving such files. Each fixture test builds a loaded list with Field and
 * compares the result's Selected list with entries of `available`. The vectors hold shared
 * pointers, so equality means the very objects of `available`, not equal copies.
 */
#include "config/SelectedFieldsCheck.h"

#include <gtest/gtest.h>

namespace qeltraq {
namespace {

// Column defaults to 0, which the work-area fields keep; only input-table fields get a column
// number here.
OutputFieldPtr Field(std::string name, std::int32_t workArea, std::int32_t offset, std::int32_t length,
                     std::int32_t column = 0) {
    auto field = std::make_shared<OutputField>(std::move(name), workArea, offset, length);
    field->ColumnNumber = column;
    return field;
}

// The fields offered for output for the table "Addresses" with function 1E.
class SelectedFieldsCheckTest : public ::testing::Test {
  protected:
    // Indexes 0 to 4 are used by the tests. HouseNo and Street share work area 0 and offset 10 and
    // differ only in name and length (7 against 6).
    OutputFieldList available{Field("Addresses_HouseNo", 0, 10, 7, 1), Field("Addresses_Street", 0, 10, 6, 2),
                              Field("WA1_BBL", 1, 300, 10), Field("WA1_BIN", 1, 320, 7),
                              Field("WA2_ZipCode", 2, 15, 5)};
};

// Copy 99 of HouseNo still matches available[0], so the column is not compared. Both uses of zip
// map to available[4], and the result follows the loaded order: 4, 0, 2, 4.
TEST_F(SelectedFieldsCheckTest, AllMatchKeepsFileOrderWithTheAvailableObjects) {
    // Loaded copies, in another order, one of them twice; column numbers and SQL types are not compared.
    const OutputFieldPtr zip = Field("WA2_ZipCode", 2, 15, 5);
    const OutputFieldList loaded{zip, Field("Addresses_HouseNo", 0, 10, 7, 99), Field("WA1_BBL", 1, 300, 10),
                                 zip};
    const auto result = CheckSelectedFields(loaded, available);
    EXPECT_FALSE(result.AnyDropped);
    EXPECT_EQ(result.Selected, (OutputFieldList{available[4], available[0], available[2], available[4]}));
}

TEST_F(SelectedFieldsCheckTest, AnotherTablesInputFieldsAreDropped) {
    // The Parcels fields differ in name and offset. "addresses_HouseNo" differs from available[0]
    // only in the case of one letter and is still expected to be dropped.
    const OutputFieldList loaded{Field("Parcels_HouseNo", 0, 8, 7, 1), Field("WA1_BBL", 1, 300, 10),
                                 Field("Parcels_Street", 0, 8, 6, 2),
                                 Field("addresses_HouseNo", 0, 10, 7, 1)};
    const auto result = CheckSelectedFields(loaded, available);
    EXPECT_TRUE(result.AnyDropped);
    EXPECT_EQ(result.Selected, (OutputFieldList{available[2]}));
}

TEST_F(SelectedFieldsCheckTest, EachComparedMemberMustMatch) {
    // Each entry differs from available[2] in exactly one compared member: work area 2, offset
    // 301, length 11.
    const OutputFieldList loaded{Field("WA1_BBL", 2, 300, 10), Field("WA1_BBL", 1, 301, 10),
                                 Field("WA1_BBL", 1, 300, 11)};
    const auto result = CheckSelectedFields(loaded, available);
    EXPECT_TRUE(result.AnyDropped);
    EXPECT_TRUE(result.Selected.empty());
}

TEST_F(SelectedFieldsCheckTest, FirstMatchingAvailableFieldWins) {
    // The copy lands at index 5 with column 5; the expectation below requires index 2, the earlier
    // one.
    available.push_back(Field("WA1_BBL", 1, 300, 10, 5)); // a second field with the same compared members
    const auto result = CheckSelectedFields({Field("WA1_BBL", 1, 300, 10)}, available);
    EXPECT_FALSE(result.AnyDropped);
    ASSERT_EQ(result.Selected.size(), 1u);
    EXPECT_EQ(result.Selected[0], available[2]);
}

TEST_F(SelectedFieldsCheckTest, EmptyEntriesAreDropped) {
    // A null entry counts as dropped, just like a mismatch.
    const auto result = CheckSelectedFields({nullptr, Field("WA1_BIN", 1, 320, 7)}, available);
    EXPECT_TRUE(result.AnyDropped);
    EXPECT_EQ(result.Selected, (OutputFieldList{available[3]}));
    // An empty loaded list drops nothing, so AnyDropped stays false.
    EXPECT_FALSE(CheckSelectedFields({}, available).AnyDropped);
}

TEST(SelectedFieldsMessages, Texts) {
    // The path is inserted verbatim, with no quoting.
    EXPECT_EQ(
        SelectedFieldsWarning("/jobs/a.TQO"),
        "The saved configuration in file /jobs/a.TQO was created with a different function or input table in "
        "mind than that with which you are currently working. As a result, some or all of the output fields "
        "specified by this file can not be used and will not appear in the Selected Fields list.");
    EXPECT_EQ(LoadFailedMessage("x.TQI"), "Could not load configuration file x.TQI.");
    EXPECT_EQ(SaveFailedMessage("x.TQI"), "Could not save configuration file x.TQI.");
    EXPECT_EQ(SaveSucceededMessage("x.TQO"), "File x.TQO successfully saved.");
    EXPECT_EQ(LoadSucceededMessage("x.TQO"), "File x.TQO successfully loaded.");
}

} // namespace
} // namespace qeltraq
