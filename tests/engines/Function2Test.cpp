/*
 * Exercises the Function 2 engine at two levels. Parameterized cases each start from BaseConfig,
 * apply one Adjust function, fill Work Area 1 from the shared TestRow, and compare the 1200-byte
 * buffer against offset/value pairs through SameRequest. Direct tests cover the column settings,
 * the Work Area 2 field catalogue and the clamped auxiliary node count. The Function2Job fixture
 * runs whole jobs over generated input. Replies built by AuxNodeReply are queued in
 * test::Replies() in input order, and the tests then inspect the auxiliary node list table or text
 * file, the error table and the monitor's messages.
 */
#include "engines/Function2.h"

#include "tests/engines/EngineHarness.h"
#include "tests/engines/FieldPrinting.h"
#include "tests/engines/RequestDiff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace qeltraq {
namespace {

using test::Request;
using test::SameRequest;

// Columns: street 1, borough 1, street 2, borough 2, compass, node, code with borough, another code,
// an empty value, a long name.
const Row TestRow{
    "MAIN STREET", "1",      "BROADWAY", "MN", "North",
    "0012345",     "112345", "BX98765",  "",   "A STREET NAME LONGER THAN THIRTY-TWO CHARACTERS"};

// Street kind 1125 sends names: borough "1" at 56, MAIN STREET at 67, "M" (the first character of
// "MN") at 99 and BROADWAY at 110. The compass column is mapped, but nothing goes to 203 unless
// the compass option is on.
Configuration BaseConfig() {
    Configuration config;
    config.FunctionId = {"F2", 1};
    config.F2StreetKind = {1125, 1};
    config.F2Street1Column = {0, 1};
    config.F2Street1BoroughColumn = {1, 1};
    config.F2Street2Column = {2, 1};
    config.F2Street2BoroughColumn = {3, 1};
    config.F2CompassColumn = {4, 1};
    return config;
}

// Adjust edits a copy of BaseConfig, and Expected lists the bytes the work area must hold at each
// offset. Every case here expects the function code "2W" at 0 and "P" at 212.
struct RequestCase {
    const char* Name;
    void (*Adjust)(Configuration&);
    std::vector<std::pair<std::size_t, std::string>> Expected;
};

// Lets gtest print a failing case by its Name instead of dumping the struct's bytes.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.Name;
}

const RequestCase RequestCases[] = {
    {"StreetNames",
     [](Configuration&) {},
     {{0, "2W"}, {212, "P"}, {56, "1"}, {67, "MAIN STREET"}, {99, "M"}, {110, "BROADWAY"}}},
    {"OptionsButNeverCompactNames",
     [](Configuration& c) {
         // Cross street names put "E" at 322 and the browse flag puts "P" at 326. Compact names
         // add nothing to a Function 2 request.
         c.CrossStreetNames = {1, 1};
         c.CompactStreetNames = {1, 1};
         c.BrowseFlag = {"P", 1};
     },
     {{0, "2W"},
      {212, "P"},
      {322, "E"},
      {326, "P"},
      {56, "1"},
      {67, "MAIN STREET"},
      {99, "M"},
      {110, "BROADWAY"}}},
    {"BrowseFlagNotSet",
     [](Configuration& c) {
         // With a second member of 0 the browse flag stays out of the request even though its
         // value is "P".
         c.BrowseFlag = {"P", 0};
     },
     {{0, "2W"}, {212, "P"}, {56, "1"}, {67, "MAIN STREET"}, {99, "M"}, {110, "BROADWAY"}}},
    {"CodesCarryingTheirBorough",
     [](Configuration& c) {
         // Kind 1129 sends codes instead of names; with the has-borough flag the first character
         // of "112345" becomes the borough at 56 and the remaining "12345" goes to 57.
         c.F2StreetKind.Value = 1129;
         c.F2Street1Column.Value = 6;
         c.F2Street1CodeHasBorough.Value = 1;
         c.F2Street2Column.Value = 7;
         c.F2Street2CodeHasBorough.Value = 1;
         // The whole value is compared with the alternate codes before its first character is taken.
         c.AlternateBoroughCodes = 1;
         // Matching alternate code 2 turns the borough into "2", and "X98765", the value without
         // its first character, lands at 100.
         c.AlternateBoroughCode2 = "BX98765";
     },
     {{0, "2W"}, {212, "P"}, {56, "1"}, {57, "12345"}, {99, "2"}, {100, "X98765"}}},
    {"CodesWithBoroughColumns",
     [](Configuration& c) {
         // Without the has-borough flags the codes go out whole, "112345" at 57 and "BX98765" at
         // 100, and the borough columns supply the boroughs; "MN" matches alternate code 1 and
         // becomes "1".
         c.F2StreetKind.Value = 1129;
         c.F2Street1Column.Value = 6;
         c.F2Street2Column.Value = 7;
         c.AlternateBoroughCodes = 1;
         c.AlternateBoroughCode1 = "MN";
     },
     {{0, "2W"}, {212, "P"}, {56, "1"}, {57, "112345"}, {99, "1"}, {100, "BX98765"}}},
    {"AlternateCodesOffTakeTheFirstCharacter",
     [](Configuration& c) { c.AlternateBoroughCode1 = "MN"; },
     {{0, "2W"}, {212, "P"}, {56, "1"}, {67, "MAIN STREET"}, {99, "M"}, {110, "BROADWAY"}}},
    {"EmptyBoroughIsConvertedAsABlank",
     [](Configuration& c) {
         // Column 8 is empty, and the expected "3" shows that an empty borough is looked up as a
         // single blank, which matches alternate code 3.
         c.F2Street2BoroughColumn.Value = 8;
         c.AlternateBoroughCodes = 1;
         c.AlternateBoroughCode3 = " ";
     },
     {{0, "2W"}, {212, "P"}, {56, "1"}, {67, "MAIN STREET"}, {99, "3"}, {110, "BROADWAY"}}},
    {"CompassDirection",
     [](Configuration& c) {
         // Only the first character of "North" is sent, at 203.
         c.F2UseCompassDirection = {1, 1};
     },
     {{0, "2W"}, {212, "P"}, {56, "1"}, {67, "MAIN STREET"}, {99, "M"}, {110, "BROADWAY"}, {203, "N"}}},
    {"LongNameIsCut",
     [](Configuration& c) { c.F2Street1Column.Value = 9; },
     {{0, "2W"},
      {212, "P"},
      {56, "1"},
      {67, "A STREET NAME LONGER THAN THIRTY"},
      {99, "M"},
      {110, "BROADWAY"}}},
    {"AnyNonzeroValueMeansTheCodeCarriesItsBorough",
     [](Configuration& c) {
         // Value 2 counts as on for the has-borough flag, cross street names and compass, so
         // street 1 splits into "1" and "12345". Street 2 has no flag, so it keeps "BX98765" whole
         // and takes "M" from its borough column.
         c.F2StreetKind.Value = 1129;
         c.F2Street1Column.Value = 6;
         c.F2Street1CodeHasBorough.Value = 2;
         c.F2Street2Column.Value = 7;
         c.CrossStreetNames = {2, 1};
         c.F2UseCompassDirection = {2, 1};
     },
     {{0, "2W"}, {212, "P"}, {322, "E"}, {56, "1"}, {57, "12345"}, {99, "M"}, {100, "BX98765"}, {203, "N"}}},
    {"NodeIdAlone",
     [](Configuration& c) {
         // Kind 1130 sends only the node identifier "0012345" at 205. No borough, name or compass
         // goes out even with the compass option on, while cross street names still put "E" at
         // 322.
         c.F2StreetKind.Value = 1130;
         c.F2Street1Column.Value = 5;
         c.F2UseCompassDirection = {1, 1};
         c.CrossStreetNames = {1, 1};
     },
     {{0, "2W"}, {212, "P"}, {322, "E"}, {205, "0012345"}}},
};

class Function2Request : public ::testing::TestWithParam<RequestCase> {};

TEST_P(Function2Request, FillsWorkArea1) {
    Configuration config = BaseConfig();
    GetParam().Adjust(config);
    Function2 engine(config);
    engine.FillWorkArea1(TestRow);
    EXPECT_TRUE(SameRequest(Request(GetParam().Expected), {engine.WorkArea1(), 1200}));
}

// Each case's Name becomes its gtest parameter name, so names must stay unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Function2Request, ::testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Fills the same engine twice; the "N" written at 203 for the first row must not survive into the
// second row, whose compass value is empty.
TEST(Function2, EmptyCompassValueLeavesTheFieldBlankAfterAFilledOne) {
    Configuration config = BaseConfig();
    config.F2UseCompassDirection = {1, 1};
    Function2 engine(config);
    engine.FillWorkArea1(TestRow);
    Row row = TestRow;
    row[4] = "";
    engine.FillWorkArea1(row);
    EXPECT_TRUE(SameRequest(
        Request({{0, "2W"}, {212, "P"}, {56, "1"}, {67, "MAIN STREET"}, {99, "M"}, {110, "BROADWAY"}}),
        {engine.WorkArea1(), 1200}));
}

// The config is changed after the engine is built and ColumnSettings reflects each change, so the
// engine reads the live configuration rather than a copy taken at construction.
TEST(Function2, ColumnSettingsFollowKindAndOptions) {
    Configuration config = BaseConfig();
    Function2 engine(config);
    const auto names = [&engine] {
        std::vector<std::string> result;
        for (const ColumnSetting& setting : engine.ColumnSettings()) {
            result.push_back(setting.Name);
        }
        return result;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"F2Street1Column", "F2Street1BoroughColumn",
                                                 "F2Street2Column", "F2Street2BoroughColumn"}));
    // The has-borough flag drops street 1's borough column, and turning the compass on adds its
    // column at the end.
    config.F2Street1CodeHasBorough.Value = 1;
    config.F2UseCompassDirection.Value = 1;
    EXPECT_EQ(names(), (std::vector<std::string>{"F2Street1Column", "F2Street2Column",
                                                 "F2Street2BoroughColumn", "F2CompassColumn"}));
    // Kind 1130 needs only the node identifier column.
    config.F2StreetKind.Value = 1130;
    EXPECT_EQ(names(), (std::vector<std::string>{"F2Street1Column"}));
}

TEST(Function2, CatalogueHas54FieldsInsideWorkArea2InOfferedOrder) {
    const Configuration config = BaseConfig();
    Function2 engine(config);
    OutputFieldList fields;
    engine.AppendWorkArea2Fields(fields);
    ASSERT_EQ(fields.size(), 54u);
    std::set<std::string> names;
    for (const OutputFieldPtr& field : fields) {
        EXPECT_EQ(field->WorkArea, 2) << field->Name;
        EXPECT_GT(field->Length, 0) << field->Name;
        EXPECT_LE(field->Offset + field->Length, 4000) << field->Name;
        names.insert(field->Name);
    }
    // A set as large as the list proves that no name appears twice.
    EXPECT_EQ(names.size(), 54u);
    const auto expect = [&fields](std::size_t index, const char* name, int offset, int length) {
        EXPECT_EQ(*fields[index], OutputField(name, 2, offset, length)) << "entry " << index;
    };
    // The spot checks pin the offered order, which is not sorted by offset: entry 11 at 58 follows
    // entry 10 at 63. Names such as "WA2_2000Census Tract" keep their inner space.
    expect(0, "WA2_IntersectionReplicationCounter", 21, 1);
    expect(4, "WA2_IntersectingStreet1_B5SC", 27, 6);
    expect(8, "WA2_IntersectingStreet5_B5SC", 51, 6);
    expect(10, "WA2_OskaNodeNumber", 63, 7);
    expect(11, "WA2_AtomicPolygon", 58, 3);
    expect(33, "WA2_PolicePatrolBoro", 157, 2);
    expect(35, "WA2_2000Census Tract", 175, 6);
    expect(36, "WA2_1990Census Tract", 141, 6);
    expect(47, "WA2_Latitude", 3606, 9);
    expect(49, "WA2_Census_Tract_2020", 192, 4);
    expect(53, "WA2_CDTA_2020", 3643, 4);
}

// The count is the two characters at Work Area 2 offset 258. Leading digits are read, so "2X"
// gives 2 and " 7" gives 7. Blanks, zero and a leading minus give 0, and anything above 20 is
// clamped to 20.
TEST(Function2, AuxNodeCountStaysWithinTheRoomForTwentyNodes) {
    const Configuration config = BaseConfig();
    Function2 engine(config);
    const std::pair<const char*, std::size_t> cases[] = {{"03", 3}, {" 7", 7}, {"  ", 0},  {"00", 0},
                                                         {"2X", 2}, {"-1", 0}, {"20", 20}, {"99", 20}};
    for (const auto& [text, expected] : cases) {
        std::memcpy(engine.WorkArea2() + 258, text, 2);
        EXPECT_EQ(engine.AuxNodeCount(), expected) << text;
    }
}

// The 8-byte code of node n, LGC index j, column B7SCk, as the tests' engine writes it.
std::string Code(int n, int k, int j) {
    return "n" + std::to_string(n) + "k" + std::to_string(k) + "j" + std::to_string(j) + "  ";
}

// Work Area 2 of a reply with `count` as the count and nodes 1..nodes filled in.
test::Reply AuxNodeReply(const std::string& grc, const std::string& count, int nodes) {
    test::Reply reply;
    reply.Grc = grc;
    reply.WorkArea2.push_back({258, count});
    for (int n = 1; n <= nodes; ++n) {
        // Node identifiers are seven bytes, "NODE001" to "NODE020", placed back to back from 260,
        // so node 20 ends exactly at 400 where the codes begin.
        std::string id = "NODE" + std::string(n < 10 ? "00" : "0") + std::to_string(n);
        reply.WorkArea2.push_back({260 + 7 * static_cast<std::size_t>(n - 1), id});
        for (int k = 1; k <= 5; ++k) {
            for (int j = 1; j <= 4; ++j) {
                // Each node owns 160 bytes from 400: five code columns of 32 bytes, each holding
                // four 8-byte codes by LGC index. Node 2, column 3, LGC 4 sits at 400 + 160 + 64 +
                // 24 = 648.
                reply.WorkArea2.push_back({400 + 160 * static_cast<std::size_t>(n - 1) +
                                               32 * static_cast<std::size_t>(k - 1) +
                                               8 * static_cast<std::size_t>(j - 1),
                                           Code(n, k, j)});
            }
        }
    }
    return reply;
}

class Function2Job : public ::testing::Test {
  protected:
    // Uses the same street columns as BaseConfig, adds the auxiliary node option and sends the
    // list to the harness's ListTable.
    void SetUp() override {
        job.config.FunctionId = {"F2", 1};
        job.config.F2StreetKind = {1125, 1};
        job.config.F2Street1Column = {0, 1};
        job.config.F2Street1BoroughColumn = {1, 1};
        job.config.F2Street2Column = {2, 1};
        job.config.F2Street2BoroughColumn = {3, 1};
        job.config.F2OutputAuxNodes = {1, 1};
        job.config.F2AuxNodesTable = {job.ListTable, 1};
    }

    void CreateInput(std::size_t rows) {
        // Every input record is identical, so only the queued replies tell records apart.
        std::vector<std::vector<std::string>> values(rows, {"MAIN STREET", "1", "BROADWAY", "1"});
        job.CreateInput({"Street1", "Boro1", "Street2", "Boro2"}, values);
    }

    std::vector<std::vector<std::string>> ListRows() {
        return job.TableRows(job.ListTable, "InputTableRecord, Node_index, LGC_index");
    }

    test::EngineJob job;
};

TEST_F(Function2Job, WritesFourRowsPerNodeOnlyForRecordsAnswered03) {
    CreateInput(5);
    // Replies go to records 1 to 5 in order. Only the two with return code "03" may write list
    // rows, and the second of them has a blank count, which reads as zero nodes, so all eight rows
    // belong to record 3.
    test::Replies().Replies = {AuxNodeReply("00", "02", 2), AuxNodeReply("01", "02", 2),
                               AuxNodeReply("03", "02", 2), AuxNodeReply("42", "02", 2),
                               AuxNodeReply("03", "  ", 0)};
    Function2 engine(job.config);
    ASSERT_TRUE(job.Run(engine));

    // Two nodes times four LGC indexes give eight rows. Row j takes the j-th code from each of the
    // five columns, and the codes appear here without their trailing blanks.
    const std::vector<std::vector<std::string>> expected = {
        {"3", "1", "1", "NODE001", "n1k1j1", "n1k2j1", "n1k3j1", "n1k4j1", "n1k5j1"},
        {"3", "1", "2", "NODE001", "n1k1j2", "n1k2j2", "n1k3j2", "n1k4j2", "n1k5j2"},
        {"3", "1", "3", "NODE001", "n1k1j3", "n1k2j3", "n1k3j3", "n1k4j3", "n1k5j3"},
        {"3", "1", "4", "NODE001", "n1k1j4", "n1k2j4", "n1k3j4", "n1k4j4", "n1k5j4"},
        {"3", "2", "1", "NODE002", "n2k1j1", "n2k2j1", "n2k3j1", "n2k4j1", "n2k5j1"},
        {"3", "2", "2", "NODE002", "n2k1j2", "n2k2j2", "n2k3j2", "n2k4j2", "n2k5j2"},
        {"3", "2", "3", "NODE002", "n2k1j3", "n2k2j3", "n2k3j3", "n2k4j3", "n2k5j3"},
        {"3", "2", "4", "NODE002", "n2k1j4", "n2k2j4", "n2k3j4", "n2k4j4", "n2k5j4"},
    };
    EXPECT_EQ(ListRows(), expected);
    // Rows 3, 4 and 5 are rejected; the node list does not make a record an accepted one.
    EXPECT_EQ(job.Query("SELECT COUNT(*) FROM " + odbc::QuoteIdentifier(job.output.ErrorTableName))[0][0],
              "3");
}

TEST_F(Function2Job, CreatesTheTableWithItsTabsAndNoCreatingMessage) {
    CreateInput(1);
    test::Replies().Replies = {AuxNodeReply("00", "00", 0)};
    Function2 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    // sqlite_master keeps the CREATE statement as it was sent, so this pins the exact tab layout
    // of the column definitions.
    const auto sql = job.Query("SELECT sql FROM sqlite_master WHERE name = '" + job.ListTable + "'");
    ASSERT_EQ(sql.size(), 1u);
    EXPECT_EQ(sql[0][0],
              "CREATE TABLE \"" + job.ListTable +
                  "\" (InputTableRecord\tINTEGER,Node_index\t\t\tINTEGER,LGC_index\t\t\tINTEGER,"
                  "Node\t\t\t\tCHAR(7),B7SC1\t\t\t\tCHAR(8),B7SC2\t\t\t\tCHAR(8),B7SC3\t\t\t\tCHAR(8),"
                  "B7SC4\t\t\t\tCHAR(8),B7SC5\t\t\t\tCHAR(8))");
    const std::vector<std::string>& messages = job.monitor.Messages;
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Table Created."), 1);
    for (const std::string& message : messages) {
        // Both finds agree only when a message lacks "Creating new" entirely or has it as the
        // start of "Creating new Error Table", so the list table is made without a creating
        // message of its own.
        EXPECT_EQ(message.find("Creating new"), message.find("Creating new Error Table")) << message;
    }
}

TEST_F(Function2Job, OptionOffCreatesNoListAndWritesNoRows) {
    CreateInput(1);
    job.config.F2OutputAuxNodes.Value = 0;
    // A reply that would give two nodes is still queued, so the missing table is due to the option
    // alone.
    test::Replies().Replies = {AuxNodeReply("03", "02", 2)};
    Function2 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    EXPECT_FALSE(job.TableExists(job.ListTable));
}

TEST_F(Function2Job, TextFormByteForByte) {
    CreateInput(2);
    job.output.WriteToTextFiles = 1;
    job.output.OutputTableName = job.directory.File("out.txt");
    job.output.ErrorTableName = job.directory.File("err.txt");
    const std::string path = job.directory.File("nodes.txt");
    // The prompter answers the filename alert, which sends the list to nodes.txt.
    job.prompter.Answer = path;
    test::Reply reply = AuxNodeReply("03", "01", 1);
    // A node identifier with both quote characters: the double quote is doubled, the apostrophe stays.
    reply.WorkArea2.push_back({260, "N\"0'01 "});
    // Record 1 answers "00" and writes nothing, so every line carries record number 2.
    test::Replies().Replies = {AuxNodeReply("00", "01", 1), reply};
    Function2 engine(job.config);
    ASSERT_TRUE(job.Run(engine));

    // Every field is quoted and keeps its full width, seven bytes for the node and eight for each
    // code with their trailing blanks.
    EXPECT_EQ(
        test::ReadFile(path),
        "\"2\",\"1\",\"1\",\"N\"\"0'01 \",\"n1k1j1  \",\"n1k2j1  \",\"n1k3j1  \",\"n1k4j1  \",\"n1k5j1  \"\n"
        "\"2\",\"1\",\"2\",\"N\"\"0'01 \",\"n1k1j2  \",\"n1k2j2  \",\"n1k3j2  \",\"n1k4j2  \",\"n1k5j2  \"\n"
        "\"2\",\"1\",\"3\",\"N\"\"0'01 \",\"n1k1j3  \",\"n1k2j3  \",\"n1k3j3  \",\"n1k4j3  \",\"n1k5j3  \"\n"
        "\"2\",\"1\",\"4\",\"N\"\"0'01 \",\"n1k1j4  \",\"n1k2j4  \",\"n1k3j4  \",\"n1k4j4  \",\"n1k5j4  "
        "\"\n");
    ASSERT_EQ(job.monitor.Alerts.size(), 1u);
    EXPECT_EQ(job.monitor.Alerts[0].first, "Please specify a filename for the Auxiliary Node list.");
    // The name offered at the prompt is the configured list table name.
    EXPECT_EQ(job.prompter.Suggested, (std::vector<std::string>{job.ListTable}));
    const std::vector<std::string>& messages = job.monitor.Messages;
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Opened F2 Auxiliary Node file " + path),
              messages.end());
}

TEST_F(Function2Job, CountAboveTheRoomStopsAtTwentyNodes) {
    CreateInput(1);
    job.output.WriteToTextFiles = 1;
    job.output.OutputTableName = job.directory.File("out.txt");
    job.output.ErrorTableName = job.directory.File("err.txt");
    const std::string path = job.directory.File("nodes.txt");
    job.prompter.Answer = path;
    // A count of "99" with twenty nodes filled is clamped to twenty, giving 20 x 4 = 80 lines, the
    // last being node 20, LGC 4.
    test::Replies().Replies = {AuxNodeReply("03", "99", 20)};
    Function2 engine(job.config);
    ASSERT_TRUE(job.Run(engine));
    const std::string text = test::ReadFile(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 80);
    const std::string last =
        "\"1\",\"20\",\"4\",\"NODE020\",\"n20k1j4 \",\"n20k2j4 \",\"n20k3j4 \",\"n20k4j4 \",\"n20k5j4 \"\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST_F(Function2Job, ListFileThatCannotReachTheDiskIsNoCompleteJob) {
    CreateInput(1);
    job.output.WriteToTextFiles = 1;
    job.output.OutputTableName = job.directory.File("out.txt");
    job.output.ErrorTableName = job.directory.File("err.txt");
    // Writes to /dev/full fail for lack of space, so the run must end as aborted rather than
    // complete.
    job.prompter.Answer = "/dev/full";
    test::Replies().Replies = {AuxNodeReply("03", "01", 1)};
    Function2 engine(job.config);

    EXPECT_FALSE(job.Run(engine));

    const std::vector<std::string>& messages = job.monitor.Messages;
    EXPECT_EQ(std::find(messages.begin(), messages.end(), "Job complete!"), messages.end());
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), "The batch job was aborted before having completed."),
        messages.end());
}

TEST_F(Function2Job, CancelBetweenListRowsEndsTheJobAndKeepsTheRowsWritten) {
    CreateInput(2);
    test::Replies().Replies = {AuxNodeReply("03", "02", 2)};
    // Two records are input but only one reply is queued. The cancel comes while record 1's list
    // rows are written, so the second record is never sent and the two rows already written stay.
    job.monitor.CancelAtListRow = 3;
    Function2 engine(job.config);
    EXPECT_FALSE(job.Run(engine));
    EXPECT_EQ(test::Replies().Calls, 1);
    EXPECT_EQ(ListRows().size(), 2u);
    const std::vector<std::string>& messages = job.monitor.Messages;
    EXPECT_NE(std::find(messages.begin(), messages.end(), "The batch job was aborted by the user."),
              messages.end());
}

TEST_F(Function2Job, RefusedDropEndsTheJobBeforeTheFirstRow) {
    CreateInput(1);
    // A view under the list table's name makes the drop before the run fail, because a table drop
    // does not remove a view.
    job.connection.Execute("CREATE VIEW " + odbc::QuoteIdentifier(job.ListTable) + " AS SELECT * FROM " +
                           odbc::QuoteIdentifier(job.InputTable));
    test::Replies().Replies = {AuxNodeReply("03", "01", 1)};
    Function2 engine(job.config);
    EXPECT_FALSE(job.Run(engine));
    // No record is sent, since the refused drop ends the job before input processing starts.
    EXPECT_EQ(test::Replies().Calls, 0);
    const std::vector<std::string>& messages = job.monitor.Messages;
    const auto deleting =
        std::find(messages.begin(), messages.end(), "Deleting old table " + job.ListTable + "...");
    ASSERT_NE(deleting, messages.end());
    // At least three messages must follow the deleting one, so the indices checked below exist.
    ASSERT_GE(messages.end() - deleting, 4);
    EXPECT_EQ(deleting[1], "The database did not allow the deletion of the table.");
    EXPECT_EQ(deleting[2], "Here is the error message that it returned:");
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), "The batch job was aborted before having completed."),
        messages.end());
}

} // namespace
} // namespace qeltraq
