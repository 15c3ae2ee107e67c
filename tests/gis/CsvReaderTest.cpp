// The CSV reader on the files spreadsheets and people write: quotes, separators and line breaks inside
// quoted fields, a byte-order mark, ';' and tab separators, ragged rows with their line numbers.

#include "gis/CsvReader.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qeltraq::gis {
namespace {

using Records = std::vector<std::vector<std::string>>;

class CsvReaderTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& bytes) {
        const std::string path = dir.File("file" + std::to_string(++count) + ".csv");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Every record of the bytes, with the line each starts on.
    Records Read(const std::string& bytes, std::vector<std::size_t>* lines = nullptr) {
        CsvReader reader;
        std::string error;
        EXPECT_TRUE(reader.Open(Write(bytes), error)) << error;
        separator = reader.Separator();
        Records records;
        std::vector<std::string> fields;
        while (reader.Next(fields)) {
            records.push_back(fields);
            if (lines != nullptr) {
                lines->push_back(reader.Line());
            }
        }
        fault = reader.Error();
        return records;
    }

    test::TempDir dir;
    int count = 0;
    char separator = 0;
    std::string fault;
};

TEST_F(CsvReaderTest, QuotedFieldsKeepSeparatorsQuotesAndLineBreaks) {
    const Records records = Read("\"House \"\"No\"\"\",\"Street, Name\",Zip\n"
                                 "12,\"MAIN\nST\",10010\r\n"
                                 "\"14\",\"O'DELL \"\"PL\"\"\",\"\"\r\n"
                                 "16,\"A\r\nB\",\n");
    EXPECT_EQ(fault, "");
    EXPECT_EQ(separator, ',');
    const Records expected = {{"House \"No\"", "Street, Name", "Zip"},
                              {"12", "MAIN\nST", "10010"},
                              {"14", "O'DELL \"PL\"", ""},
                              {"16", "A\r\nB", ""}};
    EXPECT_EQ(records, expected);
}

TEST_F(CsvReaderTest, ByteOrderMarkIsDroppedOnlyAtTheStart) {
    const Records records = Read("\xEF\xBB\xBFId,Name\n1,\xEF\xBB\xBFx\n");
    const Records expected = {{"Id", "Name"}, {"1", "\xEF\xBB\xBFx"}};
    EXPECT_EQ(records, expected);
}

TEST_F(CsvReaderTest, SemicolonAndTabAreFoundOnTheHeaderLine) {
    EXPECT_EQ(Read("\"a,b\";c;d\n1,5;2;3\n"), (Records{{"a,b", "c", "d"}, {"1,5", "2", "3"}}));
    EXPECT_EQ(separator, ';');
    EXPECT_EQ(Read("a\tb, c\td\n1\t2\t3\n"), (Records{{"a", "b, c", "d"}, {"1", "2", "3"}}));
    EXPECT_EQ(separator, '\t');
    EXPECT_EQ(Read("\xEF\xBB\xBF\"x;y\"\n1\n"), (Records{{"x;y"}, {"1"}}));
    EXPECT_EQ(separator, ',');
}

TEST_F(CsvReaderTest, LinesAreCountedAcrossEmbeddedBreaksAndEmptyLines) {
    std::vector<std::size_t> lines;
    const Records records = Read("a,b\r\n1,\"x\r\ny\r\nz\"\r\n\r\n2,w\n3\n", &lines);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 6, 7}));
    EXPECT_EQ(records[3], (std::vector<std::string>{"3"}));
}

TEST_F(CsvReaderTest, LoneCarriageReturnsEndLines) {
    std::vector<std::size_t> lines;
    EXPECT_EQ(Read("a,b\r1,2\r3,4", &lines), (Records{{"a", "b"}, {"1", "2"}, {"3", "4"}}));
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 3}));
}

TEST_F(CsvReaderTest, AQuoteInsideAnUnquotedFieldIsKept) {
    EXPECT_EQ(Read("a,b\n12\" PIPE,x\n"), (Records{{"a", "b"}, {"12\" PIPE", "x"}}));
}

TEST_F(CsvReaderTest, AnUnclosedQuoteIsAFaultOnTheLineItOpens) {
    const Records records = Read("a,b\n1,2\n3,\"open\n\n4,5\n");
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(fault, "line 3: a quoted field is not closed");
}

TEST_F(CsvReaderTest, TextAfterAClosingQuoteIsAFault) {
    Read("a,b\n1,\"x\"y\n");
    EXPECT_EQ(fault, "line 2: a quoted field is followed by other text before the next separator");
}

TEST_F(CsvReaderTest, RecordsLongerThanTheBufferAreWhole) {
    const std::string big(3 << 20, 'x');
    const Records records = Read("a,b\n\"" + big + "\"," + big + "\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][0], big);
    EXPECT_EQ(records[1][1], big);
}

} // namespace
} // namespace qeltraq::gis
