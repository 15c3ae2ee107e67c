/*
 * Tests the binary output settings file, which holds a counted list of selected fields followed by
 * seven scalar settings. Each list entry starts with a 16-bit tag: 0 for an empty entry, FF FF for
 * a new class description plus a field, 0x8000 plus a class number for another field of a known
 * class, or the plain number of a field already written. The class gets number 1 and fields get 2,
 * 3 and so on, and the tag 0x7FFF escapes to a 32-bit number. The tests pin the saved bytes and
 * check that a repeated field loads as one shared object and that bad references, truncation or
 * random damage make loading fail.
 */
#include "config/OutputConfiguration.h"

#include "tests/config/ExpectedBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qeltraq {
namespace {

using test::Bytes;
using test::Int;
using test::Raw;
using test::ShortString;
using test::Text;
using test::Word;

// The class description written the first time: FF FF, schema 0, name length 11, "OutputField".
void NewClass(Bytes& out) {
    // Only the first field of the class carries this description; later fields refer to it as
    // 0x8001.
    Raw(out, {0xFF, 0xFF, 0x00, 0x00, 0x0B, 0x00});
    Text(out, "OutputField");
}

// A field is a short-string name, four 32-bit values, and the SQL type as a 16-bit word.
void FieldData(Bytes& out, const std::string& name, std::int32_t workArea, std::int32_t offset,
               std::int32_t length, std::int32_t column = 0, std::uint16_t sqlType = 0) {
    ShortString(out, name);
    Int(out, workArea);
    Int(out, offset);
    Int(out, length);
    Int(out, column);
    Word(out, sqlType);
}

// The seven scalar fields of the page's defaults with output type "Custom".
void CustomScalars(Bytes& out) {
    Int(out, 1);   // EnableMaxRejects
    Int(out, 200); // MaxRejects
    ShortString(out, "TRAQOut");
    ShortString(out, "TRAQErr");
    Int(out, 4); // OutputType
    Int(out, 0); // RejectWarnings
    Int(out, 0); // WriteToTextFiles
}

// Mirrors CustomScalars. RejectWarnings and WriteToTextFiles are left as constructed and must be 0
// for SaveBytes to match.
OutputConfiguration CustomDefaults() {
    OutputConfiguration c;
    c.EnableMaxRejects = 1;
    c.MaxRejects = 200;
    c.OutputTableName = "TRAQOut";
    c.ErrorTableName = "TRAQErr";
    c.OutputType = output_type::Custom;
    return c;
}

// Each call builds a new object, so two calls with equal arguments give equal but separate fields.
// An SqlType of -9 is saved as the word 0xFFF7.
OutputFieldPtr Field(std::string name, std::int32_t workArea, std::int32_t offset, std::int32_t length,
                     std::int32_t column = 0, std::int16_t sqlType = 0) {
    auto field = std::make_shared<OutputField>(std::move(name), workArea, offset, length);
    field->ColumnNumber = column;
    field->SqlType = sqlType;
    return field;
}

// Compares fields by value, and empty entries only by position, because loading creates new
// objects.
void ExpectSameFields(const OutputFieldList& actual, const OutputFieldList& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i] == nullptr, expected[i] == nullptr) << i;
        if (actual[i]) {
            EXPECT_EQ(*actual[i], *expected[i]) << i;
        }
    }
}

// A count of 0 with no entries, just the scalars. Loading must replace the old one-field list with
// an empty one.
TEST(OutputConfigurationFile, EmptyCustomList) {
    Bytes expected{0x00, 0x00};
    CustomScalars(expected);
    const OutputConfiguration c = CustomDefaults();
    EXPECT_EQ(c.SaveBytes(), expected);

    OutputConfiguration loaded;
    loaded.SelectedFields.push_back(Field("old", 1, 0, 1));
    ASSERT_TRUE(loaded.LoadBytes(expected));
    EXPECT_TRUE(loaded.SelectedFields.empty());
    EXPECT_EQ(loaded.EnableMaxRejects, 1);
    EXPECT_EQ(loaded.MaxRejects, 200);
    EXPECT_EQ(loaded.OutputTableName, "TRAQOut");
    EXPECT_EQ(loaded.ErrorTableName, "TRAQErr");
    EXPECT_EQ(loaded.OutputType, output_type::Custom);
}

// The second field uses tag 0x8001, a reference to class 1 described before the first field. After
// loading, the two fields are separate objects.
TEST(OutputConfigurationFile, TwoDistinctFields) {
    Bytes expected{0x02, 0x00};
    NewClass(expected);
    FieldData(expected, "Addresses_HouseNo", 0, 10, 7, 3, 12);
    Raw(expected, {0x01, 0x80});
    FieldData(expected, "WA1_BBL", 1, 300, 10);
    CustomScalars(expected);

    OutputConfiguration c = CustomDefaults();
    c.SelectedFields = {Field("Addresses_HouseNo", 0, 10, 7, 3, 12), Field("WA1_BBL", 1, 300, 10)};
    EXPECT_EQ(c.SaveBytes(), expected);

    OutputConfiguration loaded;
    ASSERT_TRUE(loaded.LoadBytes(expected));
    ExpectSameFields(loaded.SelectedFields, c.SelectedFields);
    EXPECT_NE(loaded.SelectedFields[0], loaded.SelectedFields[1]);
}

// bin is object 2, so its second appearance is just the word 2, and the null entry is the word 0.
TEST(OutputConfigurationFile, FieldSelectedTwiceIsWrittenOnceThenByNumber) {
    Bytes expected{0x03, 0x00};
    NewClass(expected);
    FieldData(expected, "WA1_BIN", 1, 320, 7);
    Raw(expected, {0x02, 0x00}); // object 2 again
    Raw(expected, {0x00, 0x00}); // an empty entry
    CustomScalars(expected);

    const OutputFieldPtr bin = Field("WA1_BIN", 1, 320, 7);
    OutputConfiguration c = CustomDefaults();
    c.SelectedFields = {bin, bin, nullptr};
    EXPECT_EQ(c.SaveBytes(), expected);
    // Repeated saves give equal bytes, so object numbering starts over with each save.
    EXPECT_EQ(c.SaveBytes(), c.SaveBytes());

    OutputConfiguration loaded;
    ASSERT_TRUE(loaded.LoadBytes(expected));
    ASSERT_EQ(loaded.SelectedFields.size(), 3u);
    ASSERT_NE(loaded.SelectedFields[0], nullptr);
    EXPECT_EQ(loaded.SelectedFields[0], loaded.SelectedFields[1]); // the same object
    EXPECT_EQ(*loaded.SelectedFields[0], *bin);
    EXPECT_EQ(loaded.SelectedFields[2], nullptr);
    EXPECT_EQ(loaded.SaveBytes(), expected);
}

// The count is 0xFFFF followed by a 32-bit 3. The 32-bit tag 0x80000001 is class 1, with the high
// bit marking a class, and 0x00000002 is object 2, the field "A", so entries 0 and 2 are one
// object.
TEST(OutputConfigurationFile, ReadsTheLongTagAndCountForms) {
    // Count in the long form, class number and object number in the 7FFF + 32-bit form.
    Bytes file{0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00};
    NewClass(file);
    FieldData(file, "A", 1, 1, 1);
    Raw(file, {0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80}); // class 1
    FieldData(file, "B", 2, 2, 2);
    Raw(file, {0xFF, 0x7F, 0x02, 0x00, 0x00, 0x00}); // object 2
    CustomScalars(file);

    OutputConfiguration loaded;
    ASSERT_TRUE(loaded.LoadBytes(file));
    ExpectSameFields(loaded.SelectedFields, {Field("A", 1, 1, 1), Field("B", 2, 2, 2), Field("A", 1, 1, 1)});
    EXPECT_EQ(loaded.SelectedFields[0], loaded.SelectedFields[2]);
}

// The first distinct field is object 2, so field i is object i + 2, and the last one, i = 0x7FFD,
// is object 0x7FFF. That number equals the escape word, so its repeat must be FF 7F followed by a
// 32-bit 0x7FFF, while object 2 still fits in one word. The count of 0x8000 stays in word form.
TEST(OutputConfigurationFile, ObjectNumbersFrom0x7FFFUseTheLongForm) {
    // Objects 2 .. 0x7FFF come from 0x7FFE distinct fields; then object 0x7FFF and object 2 again.
    const std::size_t distinct = 0x7FFE;
    Bytes file;
    Word(file, static_cast<std::uint16_t>(distinct + 2));
    OutputConfiguration c = CustomDefaults();
    for (std::size_t i = 0; i < distinct; ++i) {
        if (i == 0) {
            NewClass(file);
        } else {
            Raw(file, {0x01, 0x80});
        }
        FieldData(file, "", 1, static_cast<std::int32_t>(i), 1);
        c.SelectedFields.push_back(Field("", 1, static_cast<std::int32_t>(i), 1));
    }
    Raw(file, {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00}); // object 0x7FFF
    Raw(file, {0x02, 0x00});                         // object 2
    CustomScalars(file);
    c.SelectedFields.push_back(c.SelectedFields[distinct - 1]);
    c.SelectedFields.push_back(c.SelectedFields[0]);

    EXPECT_EQ(c.SaveBytes(), file);
    OutputConfiguration loaded;
    ASSERT_TRUE(loaded.LoadBytes(file));
    ASSERT_EQ(loaded.SelectedFields.size(), distinct + 2);
    EXPECT_EQ(loaded.SelectedFields[distinct], loaded.SelectedFields[distinct - 1]);
    EXPECT_EQ(loaded.SelectedFields[distinct + 1], loaded.SelectedFields[0]);
    // The repeated field's offset is its index, 0x7FFD, so the long reference resolved to the
    // right object.
    EXPECT_EQ(loaded.SelectedFields[distinct]->Offset, static_cast<std::int32_t>(distinct - 1));
}

// 0xFFFF entries reach the word reserved for the long count, so the count is written as FF FF
// followed by a 32-bit 0xFFFF, and each null entry is two zero bytes.
TEST(OutputConfigurationFile, CountsFrom0xFFFFUseTheLongForm) {
    OutputConfiguration c = CustomDefaults();
    c.SelectedFields.assign(0xFFFF, nullptr);
    Bytes expected{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    expected.insert(expected.end(), 2 * 0xFFFF, 0x00);
    CustomScalars(expected);
    EXPECT_EQ(c.SaveBytes(), expected);
    OutputConfiguration loaded;
    ASSERT_TRUE(loaded.LoadBytes(expected));
    EXPECT_EQ(loaded.SelectedFields.size(), 0xFFFFu);
}

// Every case must fail with an error and leave both the old one-field list and OutputTableName,
// which follows the list, unchanged.
TEST(OutputConfigurationFile, InvalidReferencesFail) {
    struct Case {
        const char* What;
        Bytes File;
    };
    // No class description is written, so any class or object number in the entries refers to one
    // not yet assigned.
    auto make = [](std::initializer_list<std::uint8_t> entries, int count) {
        Bytes file;
        Word(file, static_cast<std::uint16_t>(count));
        Raw(file, entries);
        CustomScalars(file);
        return file;
    };
    // The last letter of the class name differs only in case.
    Bytes wrongClass{0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x0B, 0x00};
    Text(wrongClass, "OutputFielD");
    FieldData(wrongClass, "A", 1, 1, 1);
    CustomScalars(wrongClass);
    // Schema 1 instead of 0.
    Bytes wrongSchema{0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00};
    Text(wrongSchema, "OutputField");
    FieldData(wrongSchema, "A", 1, 1, 1);
    CustomScalars(wrongSchema);
    Bytes classAsObject{0x02, 0x00};
    NewClass(classAsObject);
    FieldData(classAsObject, "A", 1, 1, 1);
    Raw(classAsObject, {0x01, 0x00}); // number 1 is the class
    CustomScalars(classAsObject);
    Bytes objectAsClass{0x02, 0x00};
    NewClass(objectAsClass);
    FieldData(objectAsClass, "A", 1, 1, 1);
    Raw(objectAsClass, {0x02, 0x80}); // number 2 is an object
    FieldData(objectAsClass, "B", 1, 1, 1);
    CustomScalars(objectAsClass);

    // The count cases claim 0xFFFE entries and 0x7FFFFFFF entries, while only the scalars, or
    // nothing, follow.
    const Case cases[] = {
        {"object number not given yet", make({0x01, 0x00}, 1)},
        {"later object number not given yet", make({0x05, 0x00}, 1)},
        {"class number not given yet", make({0x01, 0x80}, 1)},
        {"class number 0", make({0x00, 0x80}, 1)},
        {"long object number not given yet", make({0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, 1)},
        {"long class number not given yet", make({0xFF, 0x7F, 0x09, 0x00, 0x00, 0x80}, 1)},
        {"unknown class name", wrongClass},
        {"unknown schema", wrongSchema},
        {"class number used as an object", classAsObject},
        {"object number used as a class", objectAsClass},
        {"class name longer than the file", {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 'O'}},
        {"count far beyond the file", make({}, 0xFFFE)},
        {"long count far beyond the file", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        OutputConfiguration target;
        target.SelectedFields.push_back(Field("kept", 1, 0, 1));
        target.OutputTableName = "kept";
        std::string error;
        EXPECT_FALSE(target.LoadBytes(c.File, &error)) << c.What;
        EXPECT_FALSE(error.empty()) << c.What;
        ASSERT_EQ(target.SelectedFields.size(), 1u) << c.What;
        EXPECT_EQ(target.SelectedFields[0]->Name, "kept") << c.What;
        EXPECT_EQ(target.OutputTableName, "kept") << c.What;
    }
}

// Every cut must fail, including cuts inside the scalars after the list.
TEST(OutputConfigurationFile, TruncationAtEveryByteFails) {
    const OutputFieldPtr shared = Field("Addresses_Street", 0, 10, 6, 2, -9);
    OutputConfiguration c = CustomDefaults();
    c.SelectedFields = {shared, Field("WA1_BBL", 1, 300, 10), nullptr, shared};
    const Bytes bytes = c.SaveBytes();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        OutputConfiguration target;
        target.MaxRejects = 77;
        ASSERT_FALSE(target.LoadBytes(std::span(bytes.data(), cut))) << cut;
    }
    // A cut inside the scalars keeps the list and the scalars read before it.
    OutputConfiguration target;
    target.OutputTableName = "before";
    target.ErrorTableName = "before";
    // The last 12 bytes are the three final 32-bit scalars, and "TRAQErr" takes its 1 + 7 bytes
    // just before them. Cutting 4 bytes earlier than that point leaves only "TRA" of the text.
    const std::size_t cut = bytes.size() - 12 - 1 - 3; // inside ErrorTableName's text
    ASSERT_FALSE(target.LoadBytes(std::span(bytes.data(), cut)));
    // The list, MaxRejects and OutputTableName come from the file, ErrorTableName keeps its old
    // value, and the repeated field is still one object.
    ASSERT_EQ(target.SelectedFields.size(), 4u);
    EXPECT_EQ(target.SelectedFields[0], target.SelectedFields[3]);
    EXPECT_EQ(target.MaxRejects, 200);
    EXPECT_EQ(target.OutputTableName, "TRAQOut");
    EXPECT_EQ(target.ErrorTableName, "before");
}

// Each round overwrites 1 to 4 bytes, 3000 rounds in all. A load must either succeed or fail
// without crashing, and a successful load must save to non-empty bytes.
TEST(OutputConfigurationFile, DamagedFilesLoadOrFailWithoutHarm) {
    // Bytes of a valid file overwritten at random (fixed seed): every load either succeeds or fails cleanly,
    // and a successful load saves again without trouble.
    const OutputFieldPtr shared = Field("Addresses_Street", 0, 10, 6, 2, -9);
    OutputConfiguration c = CustomDefaults();
    c.SelectedFields = {shared, Field("WA1_BBL", 1, 300, 10), nullptr, shared, Field("WA2_X", 2, 1, 1)};
    const Bytes original = c.SaveBytes();
    std::uint32_t state = 12345;
    // A linear congruential step with a fixed start, so every run damages the same bytes.
    // Returning state >> 8 drops the low bits, which repeat with short periods.
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    // Values around the tag and length markers: zero, small numbers, the 0x7F/0x80 high-bit edge,
    // and 0xFE/0xFF.
    const std::uint8_t interesting[] = {0x00, 0x01, 0x02, 0x03, 0x7F, 0x80, 0xFE, 0xFF};
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = original;
        const int changes = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < changes; ++i) {
            damaged[next() % damaged.size()] =
                (next() % 2 == 0) ? interesting[next() % 8] : static_cast<std::uint8_t>(next());
        }
        OutputConfiguration target;
        if (target.LoadBytes(damaged)) {
            EXPECT_FALSE(target.SaveBytes().empty());
        }
    }
}

// Two saves of the same configuration must give equal files. MaxRejects must load back as 15 with
// EnableMaxRejects 0, and a missing file must fail to load.
TEST(OutputConfigurationFile, SaveFileTwiceGivesIdenticalBytes) {
    OutputConfiguration c = CustomDefaults();
    c.WriteToTextFiles = 1;
    c.EnableMaxRejects = 0;
    c.MaxRejects = 15; // written also when the rule is off
    c.SelectedFields = {Field("WA1_GRC", 1, 700, 2)};
    const auto dir = test::ScratchDir("qeltraq_tqo_test");
    std::filesystem::create_directories(dir);
    const std::string first = (dir / "a.TQO").string();
    const std::string second = (dir / "b.TQO").string();
    ASSERT_TRUE(c.SaveFile(first));
    ASSERT_TRUE(c.SaveFile(second));
    ByteBuffer a;
    ByteBuffer b;
    ASSERT_TRUE(ReadFileBytes(first, a));
    ASSERT_TRUE(ReadFileBytes(second, b));
    EXPECT_EQ(a, b);

    OutputConfiguration loaded;
    ASSERT_TRUE(loaded.LoadFile(first));
    EXPECT_EQ(loaded.MaxRejects, 15);
    EXPECT_EQ(loaded.EnableMaxRejects, 0);
    EXPECT_EQ(loaded.WriteToTextFiles, 1);
    EXPECT_FALSE(loaded.LoadFile((dir / "missing.TQO").string()));
    std::filesystem::remove_all(dir);
}

// Custom is the value written as 4 in CustomScalars. The value 5 lies past the listed types and
// yields an empty caption.
TEST(OutputType, Captions) {
    EXPECT_STREQ(OutputTypeCaption(output_type::WorkArea1Only), "Work Area 1 Only");
    EXPECT_STREQ(OutputTypeCaption(output_type::WorkArea2Only), "Work Area 2 Only");
    EXPECT_STREQ(OutputTypeCaption(output_type::Wa1AndWa2), "WA1 and WA2");
    EXPECT_STREQ(OutputTypeCaption(output_type::ErrorsOnly), "Errors Only");
    EXPECT_STREQ(OutputTypeCaption(output_type::Custom), "Custom");
    EXPECT_STREQ(OutputTypeCaption(5), "");
}

} // namespace
} // namespace qeltraq
