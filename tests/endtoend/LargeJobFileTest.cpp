// A job file with a very long list of output fields: `show` prints it with memory that is a small multiple
// of the file, not a document of every entry at once.

#include "config/OutputConfiguration.h"
#include "tests/endtoend/EndToEnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/resource.h>

namespace qeltraq::test {
namespace {

// The largest resident set of the programs run so far, in bytes.
long long LargestChildBytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

OutputConfiguration FieldsOutput(std::size_t entries) {
    OutputConfiguration output;
    output.OutputTableName = "Out";
    output.ErrorTableName = "Err";
    for (std::size_t i = 0; i < entries; ++i) {
        output.SelectedFields.push_back(std::make_shared<OutputField>("WA1_GRC", 1, 716, 2));
    }
    return output;
}

TEST(LargeJobFile, ShowNeedsASmallMultipleOfTheFilesSize) {
    TempDir dir;
    ASSERT_TRUE(FieldsOutput(1).SaveFile(dir.File("one.TQO")));
    ASSERT_TRUE(FieldsOutput(300000).SaveFile(dir.File("many.TQO")));
    const auto size = static_cast<long long>(std::filesystem::file_size(dir.File("many.TQO")));

    // The program itself, with a file of one entry; then the long file.
    const ProgramResult one = RunProgram(std::string(QELTRAQ_BATCH) + " show '" + dir.File("one.TQO") + "'");
    ASSERT_EQ(one.Status, 0) << one.Err;
    const long long program = LargestChildBytes();
    const ProgramResult many =
        RunProgram(std::string(QELTRAQ_BATCH) + " show '" + dir.File("many.TQO") + "'");
    ASSERT_EQ(many.Status, 0) << many.Err;
    const long long shown = LargestChildBytes();

    EXPECT_EQ(CountLines(many.Out), 300000u + 13u);
    EXPECT_LT(shown - program, 10 * size) << "the file has " << size << " bytes";
}

} // namespace
} // namespace qeltraq::test
