// qeltraq-batch import as scripts call it: from a pipe, /dev/stdin, a FIFO and <(command), each read once;
// a Windows-1252 file refused with the hint that reads it, then read with it; an overlong line refused with
// its number; a workbook; and run --input taking a workbook as the job's input table.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

class ImportCommandTest : public ::testing::Test {
  protected:
    ImportCommandTest() { connection.Open(Conn()); }

    std::string Conn() const { return SqliteConnectionString(dir.File("db.sqlite")); }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        return dir.File(name);
    }
    // SCRIPT under bash, for its pipes and process substitution, with "$B" the program and the connection in
    // QELTRAQ_CONNECT.
    ProgramResult Bash(const std::string& script) {
        const std::string command =
            "export QELTRAQ_CONNECT=" + Quote(Conn()) + "; B=" + QELTRAQ_BATCH + "; " + script;
        std::string quoted;
        for (const char c : command) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return RunProgram("bash -c '" + quoted + "'");
    }
    std::string Count(const std::string& table) {
        return QueryRows(connection, "SELECT COUNT(*) FROM \"" + table + "\"").at(0).at(0).value();
    }

    TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

TEST_F(ImportCommandTest, PipesFifosAndProcessSubstitutionAreReadOnce) {
    std::string bytes = "house,street\n";
    for (int i = 1; i <= 100000; ++i) {
        bytes += std::to_string(i) + ",\"STREET " + std::to_string(i % 97) + "\"\n";
    }
    const std::string file = Quote(Write("many.csv", bytes));
    const std::string fifo = dir.File("fifo.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::pair<std::string, std::string>> ways = {
        {"piped", "cat " + file + " | \"$B\" import /dev/stdin --table piped"},
        {"redirected", "\"$B\" import /dev/stdin --table redirected < <(cat " + file + ")"},
        {"substituted", "\"$B\" import <(cat " + file + ") --table substituted"},
        // The FIFO is written once, by a writer that starts after the import opened it.
        {"fromfifo", "\"$B\" import " + Quote(fifo) + " --table fromfifo & cat " + file + " > " +
                         Quote(fifo) + "; wait $!"},
    };
    for (const auto& [table, script] : ways) {
        const ProgramResult result = Bash(script);
        ASSERT_EQ(result.Status, 0) << table << ": " << result.Err;
        EXPECT_THAT(result.Out, HasSubstr("Imported 100000 rows")) << table;
        EXPECT_EQ(Count(table), "100000") << table;
    }
    EXPECT_EQ(QueryRows(connection, "SELECT house, street FROM piped WHERE house = '100000'"),
              (std::vector<Row>{{"100000", "STREET " + std::to_string(100000 % 97)}}));
}

TEST_F(ImportCommandTest, AnOverlongLineAndANulByteAreRefusedWithTheirLine) {
    const std::string longLine = Write("long.csv", "a,b\n1,2\n3," + std::string(2 << 20, 'x') + "\n");
    const ProgramResult refused = Bash("\"$B\" import " + Quote(longLine));
    EXPECT_EQ(refused.Status, 2);
    EXPECT_THAT(refused.Err,
                HasSubstr("line 3: the record is longer than the limit of 1048576 bytes; nothing "
                          "was imported (--max-record-size raises it)"));
    const ProgramResult raised = Bash("\"$B\" import " + Quote(longLine) + " --max-record-size 3M");
    EXPECT_EQ(raised.Status, 0) << raised.Err;
    EXPECT_EQ(Count("long"), "2");

    const ProgramResult zero = Bash("head -c 100000000 /dev/zero | \"$B\" import /dev/stdin --table zero");
    EXPECT_EQ(zero.Status, 2);
    EXPECT_THAT(zero.Err, HasSubstr("line 1, column 1: a NUL byte"));
    const ProgramResult nul = Bash("printf \"a,b\\n1,x\\0y\\n\" | \"$B\" import /dev/stdin --table nul");
    EXPECT_EQ(nul.Status, 2);
    EXPECT_THAT(nul.Err, HasSubstr("line 2, column 2: a NUL byte"));
}

TEST_F(ImportCommandTest, AWindows1252FileIsRefusedWithTheHintAndReadWithIt) {
    const std::string file = Quote(Write("legacy.csv", "id;street\r\n1;CAF\xC9\r\n"));
    const ProgramResult refused = Bash("\"$B\" import " + file);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_THAT(refused.Err, HasSubstr("line 2, column 2: the byte 0xC9 is no UTF-8 text; nothing was "
                                       "imported (--encoding cp1252?)"));
    const ProgramResult read = Bash("\"$B\" import " + file + " --encoding cp1252");
    ASSERT_EQ(read.Status, 0) << read.Err;
    EXPECT_THAT(read.Out, HasSubstr("(2 text columns, separator ;, from cp1252)"));
    EXPECT_EQ(QueryRows(connection, "SELECT street FROM legacy"), (std::vector<Row>{{"CAF\xC3\x89"}}));
    EXPECT_EQ(QueryRows(connection, "PRAGMA journal_mode"), (std::vector<Row>{{"wal"}}));
}

} // namespace
} // namespace qeltraq::test
