// The ready jobs of examples/: each one's JSON makes exactly the .TQI and .TQO beside it, and runs on the
// sample database with every row accepted or rejected.

#include "batch/FunctionFacts.h"
#include "tests/endtoend/EndToEnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qeltraq::test {
namespace {

// Wraps the text in single quotes as it stands, without escaping anything inside.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Examples, EveryFunctionHasAJobThatMakesItsFilesAndRuns) {
    SampleJob job;
    const std::string examples = QELTRAQ_EXAMPLES;
    // The connection reaches each command through the QELTRAQ_CONNECT environment variable, since
    // none of the commands below passes --connect.
    const std::string batch =
        "env QELTRAQ_CONNECT=" + Quote(job.ConnectionString()) + " " + QELTRAQ_BATCH + " ";
    // Each function in FunctionTable needs four files in examples/: id.json, id-output.json,
    // id.TQI and id.TQO.
    for (const FunctionFacts& facts : FunctionTable) {
        const std::string id(facts.FunctionId);
        SCOPED_TRACE(id);
        const std::string tqi = examples + "/" + id + ".json";
        const std::string tqo = examples + "/" + id + "-output.json";
        ASSERT_TRUE(std::filesystem::exists(tqi));
        // Job files are made into one scratch pair, x.TQI and x.TQO, that each function
        // overwrites, and are compared byte for byte with the stored ones.
        const ProgramResult madeInput =
            RunProgram(batch + "make " + Quote(tqi) + " " + Quote(job.File("x.TQI")));
        ASSERT_EQ(madeInput.Status, 0) << madeInput.Err;
        EXPECT_EQ(Bytes(job.File("x.TQI")), Bytes(examples + "/" + id + ".TQI"));
        // Making the output file is given the just-made x.TQI through --tqi.
        const ProgramResult madeOutput =
            RunProgram(batch + "make " + Quote(tqo) + " " + Quote(job.File("x.TQO")) + " --tqi " +
                       Quote(job.File("x.TQI")));
        ASSERT_EQ(madeOutput.Status, 0) << madeOutput.Err;
        EXPECT_EQ(Bytes(job.File("x.TQO")), Bytes(examples + "/" + id + ".TQO"));

        // Runs from the JSON files themselves, not from the made job files, and expects the
        // completion message in standard output.
        const ProgramResult ran = RunProgram(batch + "run --tqi " + Quote(tqi) + " --tqo " + Quote(tqo));
        EXPECT_EQ(ran.Status, 0) << ran.Out << ran.Err;
        EXPECT_THAT(ran.Out, ::testing::HasSubstr("Job complete!"));
    }
}

} // namespace
} // namespace qeltraq::test
