/*
 * Tests for the archive reader and writer, which encode little-endian integers, words, counts and
 * length-prefixed strings, and for the UTF-16LE-to-UTF-8 conversion and the whole-file byte
 * helpers. Most encoding tests write with ArchiveWriter, compare the result with hand-spelled
 * bytes, then read those bytes back with ArchiveReader. Reader-only tests feed forms the writer
 * never emits, such as over-long prefixes, wide strings and truncated or oversized lengths. The
 * failure test relies on the reader's error state staying set, so later reads also fail and leave
 * their targets untouched.
 */
#include "config/Archive.h"

#include "tests/config/ExpectedBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace qeltraq {
namespace {

using test::Bytes;
using test::Raw;

// One string length and the prefix bytes the writer must put in front of that many characters.
struct PrefixCase {
    std::size_t Length;
    Bytes Prefix;
};

class StringPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(StringPrefix, WritesTheShortestFormAndReadsItBack) {
    const PrefixCase& c = GetParam();
    const std::string text(c.Length, 'x');
    ArchiveWriter writer;
    writer.WriteString(text);

    Bytes expected = c.Prefix;
    // The expected bytes are the prefix followed by the text itself, with no terminator after it.
    expected.insert(expected.end(), c.Length, static_cast<std::uint8_t>('x'));
    ASSERT_EQ(writer.Bytes().size(), expected.size());
    EXPECT_EQ(writer.Bytes(), expected);

    ArchiveReader reader(expected);
    std::string back;
    ASSERT_TRUE(reader.ReadString(back)) << reader.Error();
    EXPECT_EQ(back, text);
    // A Remaining of zero shows the reader consumed exactly the prefix and the text.
    EXPECT_EQ(reader.Remaining(), 0u);
}

// Lengths at each form boundary. Below 255 a single byte is used, and 255 switches to 0xFF plus a
// 16-bit word. 65533 (0xFFFD) is the largest word length because the words 0xFFFE and 0xFFFF act
// as markers, so 65534 already needs 0xFF, 0xFFFF and a 32-bit length. 70000 is 0x00011170,
// written as 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(Lengths, StringPrefix,
                         ::testing::Values(PrefixCase{0, {0x00}}, PrefixCase{1, {0x01}},
                                           PrefixCase{254, {0xFE}}, PrefixCase{255, {0xFF, 0xFF, 0x00}},
                                           PrefixCase{65533, {0xFF, 0xFD, 0xFF}},
                                           PrefixCase{65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                                           PrefixCase{70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}),
                         [](const ::testing::TestParamInfo<PrefixCase>& info) {
                             // Parameter names become test names such as Length255, so each length
                             // may appear only once.
                             return "Length" + std::to_string(info.param.Length);
                         });

// The writer would use one byte for both lengths, but the reader must still accept the word form
// and the 32-bit form.
TEST(ArchiveReader, AcceptsLongerPrefixFormsThanNeeded) {
    // 3 bytes announced with the word form and with the 32-bit form.
    const Bytes bytes{0xFF, 0x03, 0x00, 'a', 'b', 'c', 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 'd', 'e'};
    ArchiveReader reader(bytes);
    std::string first;
    std::string second;
    ASSERT_TRUE(reader.ReadString(first));
    ASSERT_TRUE(reader.ReadString(second));
    EXPECT_EQ(first, "abc");
    EXPECT_EQ(second, "de");
}

// 0xFFFFFFFF reads as -1 and 0xFFFE as -2, so the signed reads reinterpret the two's-complement
// bits. The writer half must produce the very same twelve bytes.
TEST(ArchiveReader, IntegersAndWordsAreLittleEndian) {
    const Bytes bytes{0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0xFE, 0xFF};
    ArchiveReader reader(bytes);
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::uint16_t w = 0;
    std::int16_t s = 0;
    ASSERT_TRUE(reader.ReadInt32(a) && reader.ReadInt32(b) && reader.ReadWord(w) && reader.ReadInt16(s));
    EXPECT_EQ(a, 0x12345678);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(s, -2);

    ArchiveWriter writer;
    writer.WriteInt32(0x12345678);
    writer.WriteInt32(-1);
    writer.WriteWord(0x1234);
    writer.WriteInt16(-2);
    EXPECT_EQ(writer.Bytes(), bytes);
}

// A wide string is 0xFF, the word 0xFFFE, then a length prefix that counts UTF-16 units rather
// than bytes, so a count of 4 means 8 bytes follow.
TEST(ArchiveReader, ReadsWideStringsAsUtf8) {
    // "Aé" and U+1F600 as a surrogate pair, 4 units, short prefix.
    const Bytes shortForm{0xFF, 0xFE, 0xFF, 0x04, 0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
    ArchiveReader reader(shortForm);
    std::string text;
    ASSERT_TRUE(reader.ReadString(text)) << reader.Error();
    EXPECT_EQ(text, "A\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(reader.Remaining(), 0u);

    // 300 units of U+20AC with the word prefix counting units.
    Bytes wordForm{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01};
    // The word 0x012C is 300 units, so 600 bytes follow, and each unit becomes three UTF-8 bytes.
    for (int i = 0; i < 300; ++i) {
        Raw(wordForm, {0xAC, 0x20});
    }
    ArchiveReader wordReader(wordForm);
    ASSERT_TRUE(wordReader.ReadString(text)) << wordReader.Error();
    std::string euros;
    for (int i = 0; i < 300; ++i) {
        euros += "\xE2\x82\xAC";
    }
    EXPECT_EQ(text, euros);

    // The 32-bit form inside the wide marker.
    const Bytes longForm{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x5A, 0x00};
    // After the wide marker, 0xFF followed by the word 0xFFFF selects the 32-bit unit count, here
    // 1.
    ArchiveReader longReader(longForm);
    ASSERT_TRUE(longReader.ReadString(text)) << longReader.Error();
    EXPECT_EQ(text, "Z");
}

// Each bad surrogate becomes one U+FFFD (EF BF BD), and the unit after it is decoded on its own. A
// high surrogate followed by a valid pair therefore yields one replacement plus the pair's
// character. The last case covers units at the edges of the one-, two- and three-byte UTF-8 forms,
// including a zero unit that must stay in the result.
TEST(Utf16LeToUtf8, ReplacesUnpairedSurrogates) {
    struct Case {
        Bytes Units;
        std::string Expected;
    };
    const Case cases[] = {
        {{0x00, 0xD8}, "\xEF\xBF\xBD"}, // lone high surrogate at the end
        {{0x00, 0xDC, 0x41, 0x00},
         "\xEF\xBF\xBD"
         "A"}, // lone low surrogate
        {{0x00, 0xD8, 0x41, 0x00},
         "\xEF\xBF\xBD"
         "A"}, // high surrogate followed by a non-surrogate
        {{0x00, 0xD8, 0x00, 0xD8, 0x00, 0xDC}, "\xEF\xBF\xBD\xF0\x90\x80\x80"}, // high, then a valid pair
        {{0xFF, 0xDB, 0xFF, 0xDF}, "\xF4\x8F\xBF\xBF"},                         // U+10FFFF
        {{0x00, 0x00, 0x7F, 0x00, 0x80, 0x00, 0xFF, 0x07, 0x00, 0x08, 0xFD, 0xFF},
         std::string("\0", 1) + "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16LeToUtf8(c.Units), c.Expected);
    }
}

// Each input is cut short or claims more bytes than it holds; 0xFFFFFFFE and 0xFFFFFFFF lengths
// are followed by at most one byte, and an odd byte count cannot hold whole UTF-16 units. The
// failing ReadString must leave its target alone and set both Failed and a non-empty Error. The
// following ReadInt32 must fail too, even where four bytes are left, because the failure is
// sticky.
TEST(ArchiveReader, FailuresAreStickyAndLeaveTargetsUnchanged) {
    struct Case {
        const char* What;
        Bytes File;
    };
    const Case cases[] = {
        {"empty", {}},
        {"prefix only", {0x05}},
        {"text shorter than its length", {0x05, 'a', 'b'}},
        {"word prefix cut", {0xFF, 0x10}},
        {"32-bit prefix cut", {0xFF, 0xFF, 0xFF, 0x01, 0x00}},
        {"huge 32-bit length", {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a'}},
        {"all-ones 32-bit length", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"wide marker cut", {0xFF, 0xFE, 0xFF}},
        {"wide odd byte count", {0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42}},
        {"huge wide length", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}},
        {"wide marker inside a wide prefix",
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00}},
    };
    for (const Case& c : cases) {
        ArchiveReader reader(c.File);
        std::string text = "unchanged";
        EXPECT_FALSE(reader.ReadString(text)) << c.What;
        EXPECT_EQ(text, "unchanged") << c.What;
        EXPECT_TRUE(reader.Failed()) << c.What;
        EXPECT_FALSE(reader.Error().empty()) << c.What;
        std::int32_t after = 7;
        EXPECT_FALSE(reader.ReadInt32(after)) << c.What;
        EXPECT_EQ(after, 7) << c.What;
    }
}

// Counts use only the word and 32-bit forms. A count below 0xFFFF is a single word; otherwise
// 0xFFFF is followed by the 32-bit count, so 0xFFFF itself already takes six bytes, and 0x12345
// becomes FF FF 45 23 01 00.
TEST(ArchiveCount, WordBelow0xFFFFElse32Bit) {
    struct Case {
        std::size_t Count;
        Bytes Encoded;
    };
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {2, {0x02, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        ArchiveWriter writer;
        writer.WriteCount(c.Count);
        EXPECT_EQ(writer.Bytes(), c.Encoded) << c.Count;
        ArchiveReader reader(c.Encoded);
        std::uint32_t back = 0;
        ASSERT_TRUE(reader.ReadCount(back));
        EXPECT_EQ(back, c.Count);
    }
    // A small count in the long form is read as well.
    const Bytes longSmall{0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00};
    ArchiveReader reader(longSmall);
    std::uint32_t back = 0;
    ASSERT_TRUE(reader.ReadCount(back));
    EXPECT_EQ(back, 3u);
}

// Round-trips bytes 0x0A, 0x0D and 0x1A, which a text-mode stream could alter. It then checks the
// size limit, a missing file, a directory in place of a file, and a path whose folders do not
// exist.
TEST(FileBytes, WritesReadsAndReportsMissingFiles) {
    const auto dir = test::ScratchDir("qeltraq_archive_test");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bytes.bin").string();
    const Bytes data{0x00, 0x0A, 0x0D, 0x1A, 0xFF};
    ASSERT_TRUE(WriteFileBytes(path, data));
    ByteBuffer back;
    ASSERT_TRUE(ReadFileBytes(path, back));
    EXPECT_EQ(back, data);

    // Refused beyond the size limit.
    std::string error;
    // The fourth argument is a size limit, and the five-byte file exceeds a limit of 4.
    EXPECT_FALSE(ReadFileBytes(path, back, &error, 4));
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_FALSE(ReadFileBytes((dir / "missing.bin").string(), back, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadFileBytes(dir.string(), back)); // a directory
    EXPECT_FALSE(WriteFileBytes((dir / "no" / "such" / "dir.bin").string(), data));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qeltraq
