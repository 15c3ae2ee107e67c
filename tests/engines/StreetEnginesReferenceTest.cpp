// Functions 2, 3, 3C, 3S and D against the reference engine on the sample tables: every rejected row is the
// one the sample expects, with its code, and the lists belong to the records that produce them.

#include "engines/Function2.h"
#include "engines/Function3.h"
#include "engines/Function3C.h"
#include "engines/Function3S.h"
#include "engines/FunctionD.h"

#include "tests/engines/SampleEnginesFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace qeltraq {
namespace {

class StreetEnginesOnTheSample : public test::SampleEnginesFixture {
  protected:
    // The record ids the list rows carry.
    std::vector<test::Row> ListRecords() {
        return job.Query("SELECT DISTINCT InputTableRecord FROM " + odbc::QuoteIdentifier(job.ListTable) +
                         " ORDER BY 1");
    }
};

// Accepted records must write no list rows: only the ids whose sample code is '03' may own
// auxiliary nodes, so records answered '00' or '01' produce none.
TEST_F(StreetEnginesOnTheSample, Function2ByNamesWritesAuxiliaryNodesFor03Only) {
    Use("F2", "Intersections");
    // Columns 1 to 5 of the Intersections table carry the two streets, their boroughs and the
    // compass value; the auxiliary nodes go to the job's list table.
    job.config.F2StreetKind = {1125, 1};
    job.config.F2Street1Column = {1, 1};
    job.config.F2Street1BoroughColumn = {2, 1};
    job.config.F2Street2Column = {3, 1};
    job.config.F2Street2BoroughColumn = {4, 1};
    job.config.F2UseCompassDirection = {1, 1};
    job.config.F2CompassColumn = {5, 1};
    job.config.F2OutputAuxNodes = {1, 1};
    job.config.F2AuxNodesTable = {job.ListTable, 1};
    Function2 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    ExpectRejectsAsTheSampleSays("Grc2");
    // ListRecords is distinct and ordered, so it is compared row for row with the ordered ids
    // coded '03'.
    EXPECT_EQ(ListRecords(),
              job.Query("SELECT \"Id\" FROM \"Intersections\" WHERE \"Grc2\" = '03' ORDER BY 1"));
    // Two auxiliary nodes, four rows each.
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(job.ListTable))[0][0], "8");
}

// The street codes carry their own borough, so no borough column is set for either street.
TEST_F(StreetEnginesOnTheSample, Function2ByCodesCarryingTheirBorough) {
    Use("F2", "IntersectionCodes");
    job.config.F2StreetKind = {1129, 1};
    job.config.F2Street1Column = {2, 1};
    job.config.F2Street1CodeHasBorough = {1, 1};
    job.config.F2Street2Column = {5, 1};
    job.config.F2Street2CodeHasBorough = {1, 1};
    job.config.F2UseCompassDirection = {1, 1};
    job.config.F2CompassColumn = {7, 1};
    Function2 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    ExpectRejectsAsTheSampleSays("Grc2");
}

// A node lookup needs only the first street column; the rejects are still checked against Grc2.
TEST_F(StreetEnginesOnTheSample, Function2ByNode) {
    Use("F2", "Nodes");
    job.config.F2StreetKind = {1130, 1};
    job.config.F2Street1Column = {1, 1};
    Function2 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    ExpectRejectsAsTheSampleSays("Grc2");
}

// The F3 and F3C tests share this setup; all three streets read their borough from column 4, and
// the compass value from column 5.
void ConfigureSegments(Configuration& config) {
    config.F3StreetKind = {1163, 1};
    config.F3OnStreetColumn = {1, 1};
    config.F3OnStreetBoroughColumn = {4, 1};
    config.F3CrossStreet1Column = {2, 1};
    config.F3CrossStreet1BoroughColumn = {4, 1};
    config.F3CrossStreet2Column = {3, 1};
    config.F3CrossStreet2BoroughColumn = {4, 1};
    config.F3cCompassColumn = {5, 1};
}

// Besides the reject check, no record that owns list rows may also be in the error table, so
// rejected records write no auxiliary segments.
TEST_F(StreetEnginesOnTheSample, Function3WritesAuxiliarySegmentsForAcceptedRecords) {
    Use("F3", "Segments");
    ConfigureSegments(job.config);
    job.config.F3OutputAuxSegments = {1, 1};
    job.config.F3AuxSegmentsTable = {job.ListTable, 1};
    Function3 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    ExpectRejectsAsTheSampleSays("Grc3");
    const auto records = ListRecords();
    ASSERT_FALSE(records.empty());
    // Each record id from the list table is looked up in the error table, and the lookup must
    // return no row.
    for (const test::Row& record : records) {
        EXPECT_TRUE(job.Query("SELECT 1 FROM " + odbc::QuoteIdentifier(job.output.ErrorTableName) +
                              " WHERE \"BadRecordId\" = " + record[0].value_or(""))
                        .empty());
    }
}

// F3C reuses the segment columns with its mode switch on; it must still write some auxiliary
// segments.
TEST_F(StreetEnginesOnTheSample, Function3CExtendedLayout) {
    Use("F3C", "Segments");
    ConfigureSegments(job.config);
    job.config.F3cModeSwitch = {1, 1};
    job.config.F3cOutputAuxSegments = {1, 1};
    job.config.F3cAuxSegmentsTable = {job.ListTable, 1};
    Function3C engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    ExpectRejectsAsTheSampleSays("Grc3C");
    EXPECT_FALSE(ListRecords().empty());
}

// Only the on-street has a borough column here; the two cross streets are given without one.
TEST_F(StreetEnginesOnTheSample, Function3SWritesIntersections) {
    Use("F3S", "Stretches");
    job.config.F3StreetKind = {1163, 1};
    job.config.F3OnStreetColumn = {1, 1};
    job.config.F3OnStreetBoroughColumn = {4, 1};
    job.config.F3CrossStreet1Column = {2, 1};
    job.config.F3CrossStreet2Column = {3, 1};
    job.config.F3sOutputIntersections = {1, 1};
    job.config.F3sIntersectionsTable = {job.ListTable, 1};
    Function3S engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    ExpectRejectsAsTheSampleSays("Grc3S");
    // Each accepted record lists its intersections numbered from 1 without gaps.
    const auto numbering =
        job.Query("SELECT InputTableRecord, COUNT(*), MIN(NodeListIndex), MAX(NodeListIndex) FROM " +
                  odbc::QuoteIdentifier(job.ListTable) + " GROUP BY InputTableRecord");
    // An empty result would make the loop below pass vacuously, so at least one record must own
    // intersections.
    ASSERT_FALSE(numbering.empty());
    // The columns are the record, COUNT, MIN and MAX; three intersections numbered 1, 2, 3 give
    // COUNT 3, MIN 1 and MAX 3, so MAX must equal COUNT.
    for (const test::Row& row : numbering) {
        EXPECT_EQ(row[2], "1");
        EXPECT_EQ(row[3], row[1]);
    }
}

// Each of FD, FDG and FDN runs on its own sample table within one test, and each run is traced by
// its function id.
TEST_F(StreetEnginesOnTheSample, FunctionsDDGAndDN) {
    const std::pair<const char*, const char*> functions[] = {
        {"FD", "StreetCodes5"}, {"FDG", "StreetCodes7"}, {"FDN", "StreetCodes10"}};
    for (const auto& [functionId, table] : functions) {
        SCOPED_TRACE(functionId);
        // The shared scripted replies are cleared, so a run does not start from what the previous
        // variant left behind.
        test::Replies() = {};
        Use(functionId, table);
        // A new error table each time.
        job.output.ErrorTableName = std::string("Err") + functionId;
        // The street code carries no borough, so the borough is read from column 3.
        job.config.DStreet1Column = {1, 1};
        job.config.DStreet1CodeHasBorough = {0, 1};
        job.config.DStreet1BoroughColumn = {3, 1};
        FunctionD engine(job.config);
        // If the run fails, the monitor's messages are printed with the failure.
        ASSERT_TRUE(job.Run(engine)) << ::testing::PrintToString(job.monitor.Messages);
        ExpectRejectsAsTheSampleSays("GrcD");
    }
}

} // namespace
} // namespace qeltraq
