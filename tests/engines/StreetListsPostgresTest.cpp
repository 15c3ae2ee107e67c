// The lists of functions 2, 3C and 3S on a server database: the table texts with their tabs, the quoted
// names (with blanks) and the bound values as PostgreSQL takes them.

#include "engines/Function2.h"
#include "engines/Function3C.h"
#include "engines/Function3S.h"

#include "batch/EngineCall.h"
#include "tests/engines/EngineHarness.h"

#include <gtest/gtest.h>

namespace qeltraq {
namespace {

using test::EngineJob;

// Each test builds its own input on the PostgreSQL database, scripts the engine's replies and
// compares the list table's rows as text.
class StreetListsOnPostgres : public ::testing::Test {
  protected:
    // Every row holds the same four values in the columns A to D; only the number of rows changes.
    void CreateInput(std::size_t rows) {
        job.CreateInput({"A", "B", "C", "D"},
                        std::vector<std::vector<std::string>>(rows, {"MAIN ST", "1", "1 AV", "2 AV"}));
    }

    // The job runs against the PostgreSQL server rather than the default database.
    EngineJob job{EngineJob::Database::Postgres};
};

// Record 1 gets an empty reply and record 2 a reply coded '03', so all four expected list rows
// belong to record 2.
TEST_F(StreetListsOnPostgres, AuxiliaryNodes) {
    job.config.FunctionId = {"F2", 1};
    job.config.F2StreetKind = {1125, 1};
    job.config.F2Street1Column = {0, 1};
    job.config.F2Street1BoroughColumn = {1, 1};
    job.config.F2Street2Column = {2, 1};
    job.config.F2Street2BoroughColumn = {1, 1};
    job.config.F2OutputAuxNodes = {1, 1};
    job.config.F2AuxNodesTable = {job.ListTable, 1};
    CreateInput(2);
    test::Reply reply;
    reply.Grc = "03";
    // Each pair is an offset into Work Area 2 and the text written there; the 32 bytes at 400
    // become the four 8-byte ids A1111111 to D1111111, and E2222222 appears only in the first row.
    reply.WorkArea2 = {
        {258, "01"}, {260, "N'00001"}, {400, "A1111111B1111111C1111111D1111111"}, {432, "E2222222"}};
    // Replies are consumed in record order: the default reply goes to record 1, the scripted one
    // to record 2.
    test::Replies().Replies = {test::Reply{}, reply};
    Function2 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    const std::vector<std::vector<std::string>> expected = {
        {"2", "1", "1", "N'00001", "A1111111", "E2222222", "", "", ""},
        {"2", "1", "2", "N'00001", "B1111111", "", "", "", ""},
        {"2", "1", "3", "N'00001", "C1111111", "", "", "", ""},
        {"2", "1", "4", "N'00001", "D1111111", "", "", "", ""},
    };
    // The rows are sorted by columns 1 and 3, the record and the numbers 1 to 4.
    EXPECT_EQ(job.TableRows(job.ListTable, "1, 3"), expected);
}

// Runs the scripted engine, then overwrites byte 396 of Work Area 1 with '2'; that '2' is the
// second column of each expected row.
void EngineAnsweringBorough(char* workArea1, char* workArea2) {
    test::ScriptedEngine(workArea1, workArea2);
    workArea1[396] = '2';
}

TEST_F(StreetListsOnPostgres, AuxiliarySegmentsOfFunction3C) {
    job.config.FunctionId = {"F3C", 1};
    job.config.F3StreetKind = {1163, 1};
    job.config.F3OnStreetColumn = {0, 1};
    job.config.F3OnStreetBoroughColumn = {1, 1};
    job.config.F3CrossStreet1Column = {2, 1};
    job.config.F3CrossStreet1BoroughColumn = {1, 1};
    job.config.F3CrossStreet2Column = {3, 1};
    job.config.F3CrossStreet2BoroughColumn = {1, 1};
    job.config.F3cCompassColumn = {1, 1};
    job.config.F3cOutputAuxSegments = {1, 1};
    job.config.F3cAuxSegmentsTable = {job.ListTable, 1};
    CreateInput(1);
    // The engine is replaced for this job only, so the Work Area 1 byte set above is in every
    // reply.
    job.Engine = &EngineAnsweringBorough;
    test::Reply reply;
    // The two 7-byte values at 310 and 317 are the ids of the two expected rows, numbered 1 and 2.
    reply.WorkArea2 = {{103, "G"}, {133, "0012345"}, {306, "0002"}, {310, "0000001"}, {317, "0000002"}};
    test::Replies().Replies = {reply};
    Function3C engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    const std::vector<std::vector<std::string>> expected = {
        {"1", "2", "0012345", "G", "1", "0000001"},
        {"1", "2", "0012345", "G", "2", "0000002"},
    };
    // The rows are sorted by column 5, the numbers 1 and 2.
    EXPECT_EQ(job.TableRows(job.ListTable, "5"), expected);
}

TEST_F(StreetListsOnPostgres, IntersectionsOfFunction3S) {
    job.config.FunctionId = {"F3S", 1};
    job.config.F3StreetKind = {1163, 1};
    job.config.F3OnStreetColumn = {0, 1};
    job.config.F3OnStreetBoroughColumn = {1, 1};
    job.config.F3CrossStreet1Column = {2, 1};
    job.config.F3CrossStreet2Column = {3, 1};
    job.config.F3sOutputIntersections = {1, 1};
    job.config.F3sIntersectionsTable = {job.ListTable, 1};
    CreateInput(1);
    test::Reply reply;
    // The text at 24 holds, in byte order, Q, 00150, G, 0077777, 2 and five 8-byte ids; the
    // expected row lists G before 00150.
    reply.WorkArea2 = {{2, "P"},
                       {3, "123456"},
                       {9, "01"},
                       {21, "  1"},
                       {24, "Q00150G00777772B1000000B2000000B3000000B4000000B5000000 "}};
    test::Replies().Replies = {reply};
    Function3S engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    const std::vector<std::vector<std::string>> expected = {
        {"1", "P", "123456", "01", "1", "Q", "G", "00150", "0077777", "2", "B1000000", "B2000000", "B3000000",
         "B4000000", "B5000000"},
    };
    // A single record with a single reply gives exactly one intersection row, numbered 1.
    EXPECT_EQ(job.TableRows(job.ListTable, "5"), expected);
}

} // namespace
} // namespace qeltraq
