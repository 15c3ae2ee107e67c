#pragma once
// A job of the reference engine on the sample tables, written into the job's own database, and the check
// that the run rejected exactly the rows the sample says it should, with their codes.

#include "batch/EngineCall.h"
#include "samples/SampleTables.h"
#include "samples/SqliteDatabase.h"
#include "tests/engines/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace qeltraq::test {

class SampleEnginesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        samples::SqliteDatabase db(job.directory.File("engines.db"));
        for (const samples::Table& table : samples::SampleTables::Build()) {
            samples::WriteTable(db, table);
        }
        job.Engine = QelgeoCall();
    }

    void Use(const char* functionId, const char* table) {
        job.config.FunctionId = {functionId, 1};
        job.config.InputTableName = {table, 1};
    }

    // The rejected rows, by record id and first code, against the rows the sample says the engine refuses.
    void ExpectRejectsAsTheSampleSays(const std::string& grcColumn) {
        const std::string error = odbc::QuoteIdentifier(job.output.ErrorTableName);
        const std::string input = odbc::QuoteIdentifier(job.config.InputTableName.Value);
        const auto rejected = job.Query("SELECT \"BadRecordId\", \"GRC\" FROM " + error + " ORDER BY 1");
        const auto expected = job.Query("SELECT \"Id\", \"" + grcColumn + "\" FROM " + input + " WHERE \"" +
                                        grcColumn + "\" NOT IN ('00', '01') ORDER BY 1");
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(rejected, expected);
    }

    EngineJob job;
};

} // namespace qeltraq::test
