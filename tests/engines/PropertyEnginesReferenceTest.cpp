// Functions 1A, BL, BN, 1B and AP against the reference engine on the sample tables: every rejected row is
// the one the sample expects, with its code, and the list rows belong to accepted records only.

#include "engines/Function1A.h"
#include "engines/Function1B.h"
#include "engines/FunctionAP.h"

#include "tests/engines/SampleEnginesFixture.h"

#include <gtest/gtest.h>

namespace qeltraq {
namespace {

// A return code passes when it is "00" or "01"; the Function1B test below applies this to each
// half of the sample's codes.
bool Passes(const std::string& code) {
    return code == "00" || code == "01";
}

class PropertyEnginesOnTheSample : public test::SampleEnginesFixture {
  protected:
    // Every record that wrote list rows was accepted; returns how many records wrote some.
    std::size_t ExpectListsOfAcceptedRecordsOnly() {
        // One row per distinct record that wrote list rows; none of these records may have a row
        // in the error table.
        const auto records = job.Query("SELECT DISTINCT InputTableRecord FROM " +
                                       odbc::QuoteIdentifier(job.ListTable) + " ORDER BY 1");
        for (const test::Row& record : records) {
            // An empty result means that record id has no error row.
            EXPECT_TRUE(job.Query("SELECT 1 FROM " + odbc::QuoteIdentifier(job.output.ErrorTableName) +
                                  " WHERE \"BadRecordId\" = " + record[0].value_or(""))
                            .empty())
                << "list rows of rejected record " << record[0].value_or("");
        }
        return records.size();
    }

    // Sets the three kind settings to the given codes and points the house, street and borough
    // columns at input columns 1, 2 and 3, in that order.
    void AddressColumns(IntSetting& house, IntSetting& houseColumn, std::int32_t display, IntSetting& street,
                        IntSetting& streetColumn, std::int32_t name, IntSetting& borough,
                        IntSetting& boroughColumn, std::int32_t code) {
        house = {display, 1};
        houseColumn = {1, 1};
        street = {name, 1};
        streetColumn = {2, 1};
        borough = {code, 1};
        boroughColumn = {3, 1};
    }
};

TEST_F(PropertyEnginesOnTheSample, Function1AWritesAddressRangesOfAcceptedRecords) {
    Use("F1A", "Addresses");
    Configuration& c = job.config;
    AddressColumns(c.F1aHouseNumberKind, c.F1aHouseNumberColumn, 1081, c.F1aStreetKind, c.F1aStreetColumn,
                   1088, c.F1aBoroughKind, c.F1aBoroughColumn, 1197);
    c.OutputCompleteList = {1, 1};
    c.ExtendedListKind = {1108, 1};
    c.ExtendedListTable = {job.ListTable, 1};
    Function1A engine(job.config);

    ASSERT_TRUE(job.Run(engine)) << ::testing::PrintToString(job.monitor.Messages);

    ExpectRejectsAsTheSampleSays("Grc1A");
    EXPECT_GT(ExpectListsOfAcceptedRecordsOnly(), 0u);
}

TEST_F(PropertyEnginesOnTheSample, Function1AModeSwitchBinListMorv) {
    Use("F1A", "Addresses");
    Configuration& c = job.config;
    AddressColumns(c.F1aHouseNumberKind, c.F1aHouseNumberColumn, 1081, c.F1aStreetKind, c.F1aStreetColumn,
                   1088, c.F1aBoroughKind, c.F1aBoroughColumn, 1197);
    c.OutputCompleteList = {1, 1};
    c.ExtendedListKind = {1110, 1};
    c.ExtendedModeSwitch = {1, 1};
    c.MorvDataRequest = {1, 1};
    c.ExtendedListTable = {job.ListTable, 1};
    Function1A engine(job.config);

    ASSERT_TRUE(job.Run(engine)) << ::testing::PrintToString(job.monitor.Messages);

    ExpectRejectsAsTheSampleSays("Grc1A");
    EXPECT_GT(ExpectListsOfAcceptedRecordsOnly(), 0u);
}

// One configuration serves three runs: block and lot by parts, then the same settings with
// BlFullBbl on against LotsWhole, then FBN. Each later run keeps the earlier settings and changes
// only the ones it names.
TEST_F(PropertyEnginesOnTheSample, FunctionBLByPartsAndWholeAndBNWithBinLists) {
    Use("FBL", "Lots");
    job.config.BlBoroughColumn = {1, 1};
    job.config.BlTaxBlockColumn = {2, 1};
    job.config.BlTaxLotColumn = {3, 1};
    job.config.OutputCompleteList = {1, 1};
    job.config.ExtendedListKind = {1110, 1};
    job.config.ExtendedListTable = {job.ListTable, 1};
    {
        Function1A engine(job.config);
        ASSERT_TRUE(job.Run(engine)) << ::testing::PrintToString(job.monitor.Messages);
        ExpectRejectsAsTheSampleSays("GrcBL");
        EXPECT_GT(ExpectListsOfAcceptedRecordsOnly(), 0u);
    }
    {
        SCOPED_TRACE("whole BBL");
        Use("FBL", "LotsWhole");
        job.config.BlFullBbl = {1, 1};
        // A separate error table name for each run keeps each run's rejects in its own table.
        job.output.ErrorTableName = "ErrWhole";
        Function1A engine(job.config);
        ASSERT_TRUE(job.Run(engine)) << ::testing::PrintToString(job.monitor.Messages);
        ExpectRejectsAsTheSampleSays("GrcBL");
    }
    {
        SCOPED_TRACE("BN");
        Use("FBN", "Buildings");
        job.config.BnBinColumn = {1, 1};
        job.output.ErrorTableName = "ErrBN";
        Function1A engine(job.config);
        ASSERT_TRUE(job.Run(engine)) << ::testing::PrintToString(job.monitor.Messages);
        ExpectRejectsAsTheSampleSays("GrcBN");
        EXPECT_GT(ExpectListsOfAcceptedRecordsOnly(), 0u);
    }
}

TEST_F(PropertyEnginesOnTheSample, Function1BRejectsOnlyWhenBothHalvesFail) {
    Use("F1B", "Addresses");
    Configuration& c = job.config;
    AddressColumns(c.F1bHouseNumberKind, c.F1bHouseNumberColumn, 1081, c.F1bStreetKind, c.F1bStreetColumn,
                   1088, c.F1bBoroughKind, c.F1bBoroughColumn, 1197);
    c.F1bOutputCompleteList = {1, 1};
    c.F1bExtendedListKind = {1108, 1};
    c.F1bExtendedListTable = {job.ListTable, 1};
    Function1B engine(job.config);

    ASSERT_TRUE(job.Run(engine)) << ::testing::PrintToString(job.monitor.Messages);

    // "GRC/GRC_2" in the sample; a row passes when either half does.
    std::vector<test::Row> expected;
    // Sample codes read as "GRC/GRC_2": characters 0-1 are the first code and 3-4 the second. For
    // example, "42/00" gives "42" and "00", and that row passes; a value shorter than five
    // characters uses the first code for both.
    for (const test::Row& row : job.Query("SELECT \"Id\", \"Grc1B\" FROM \"Addresses\" ORDER BY 1")) {
        const std::string codes = row[1].value_or("");
        const std::string first = codes.substr(0, 2);
        const std::string second = codes.size() >= 5 ? codes.substr(3, 2) : first;
        // Only rows where neither code passes are expected in the error table, each with both
        // codes, in Id order.
        if (!Passes(first) && !Passes(second)) {
            expected.push_back({row[0], first, second});
        }
    }
    // The sample must hold at least one such row, or the comparison would prove nothing.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(job.Query("SELECT \"BadRecordId\", \"GRC\", \"GRC2\" FROM " +
                        odbc::QuoteIdentifier(job.output.ErrorTableName) + " ORDER BY 1"),
              expected);
    EXPECT_GT(ExpectListsOfAcceptedRecordsOnly(), 0u);
}

TEST_F(PropertyEnginesOnTheSample, FunctionAPWithAndWithoutModeSwitch) {
    Use("FAP", "Addresses");
    Configuration& c = job.config;
    AddressColumns(c.ApHouseNumberKind, c.ApHouseNumberColumn, 1204, c.ApStreetKind, c.ApStreetColumn, 1210,
                   c.ApBoroughKind, c.ApBoroughColumn, 1216);
    // Runs the engine with the mode switch off and then on, each time into its own error table,
    // ErrAP0 or ErrAP1.
    for (const std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        c.ApModeSwitch = {mode, 1};
        job.output.ErrorTableName = "ErrAP" + std::to_string(mode);
        FunctionAP engine(job.config);
        ASSERT_TRUE(job.Run(engine)) << ::testing::PrintToString(job.monitor.Messages);
        ExpectRejectsAsTheSampleSays("GrcAP");
    }
}

} // namespace
} // namespace qeltraq
