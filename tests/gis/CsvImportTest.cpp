// ImportCsv into SQLite and PostgreSQL: text columns named from the header, values byte for byte, commit
// groups, and files refused whole (a ragged row, an unclosed quote, a bad header, an existing table, text
// that is no UTF-8, a NUL byte, a record over the limit, a name the database would cut); other encodings,
// pipes and FIFOs read once.

#include "gis/CsvImport.h"
#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace qeltraq::gis {
namespace {

using test::QueryRows;
using test::Row;
using ::testing::HasSubstr;
using namespace std::string_literals;

// Each test imports into an SQLite file in its own temporary directory; environment is declared
// before connection, so the connection is built from it and destroyed first.
class CsvImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        odbc::Diagnostic diag;
        ASSERT_NO_THROW(connection.Open(test::SqliteConnectionString(dir.File("db.sqlite"))));
    }

    // The file is written in binary mode, so \r\n and other raw bytes reach the importer
    // unchanged.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The table list is used to show that a refused import left no table behind.
    std::vector<std::string> Tables() { return odbc::ListTables(connection); }

    test::TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

// Covers the byte-order mark, the ';' separator, doubled quotes, a separator inside quotes and a
// CR LF inside a quoted value; the empty last field becomes "".
TEST_F(CsvImportTest, HeaderNamesBecomeTextColumnsAndValuesStayByteForByte) {
    const std::string path =
        Write("addresses.csv", "\xEF\xBB\xBF\"House \"\"No\"\"\";\"Street; Name\";Boro\r\n"
                               "12;\"MAIN\r\nST\";1\r\n"
                               "14;\"O'DELL \"\"PL\"\"\";\r\n");
    const CsvImportResult result = ImportCsv(path, connection, "addresses", false);
    ASSERT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(result.Rows, 2u);
    EXPECT_EQ(result.Separator, ';');
    // Column names lose their quotes, and their doubled quotes become single ones.
    EXPECT_EQ(result.Columns, (std::vector<std::string>{"House \"No\"", "Street; Name", "Boro"}));
    const std::vector<Row> rows =
        QueryRows(connection, "SELECT \"House \"\"No\"\"\", \"Street; Name\", \"Boro\", typeof(\"Boro\") "
                              "FROM \"addresses\" ORDER BY rowid");
    ASSERT_EQ(rows.size(), 2u);
    // typeof shows that even a number like "1" is stored as text.
    EXPECT_EQ(rows[0], (Row{"12", "MAIN\r\nST", "1", "text"}));
    EXPECT_EQ(rows[1], (Row{"14", "O'DELL \"PL\"", "", "text"}));
}

TEST_F(CsvImportTest, ARaggedRowIsRefusedWithItsLineAndNoTableIsMade) {
    const std::string path = Write("ragged.csv", "a,b,c\n1,2,3\n4,\"five\nlines\",6\n7,8\n9,10,11\n");
    const CsvImportResult result = ImportCsv(path, connection, "ragged", false);
    EXPECT_FALSE(result.Ok);
    EXPECT_THAT(result.Message, HasSubstr("line 5 has 2 fields where the header line has 3"));
    EXPECT_THAT(Tables(), ::testing::Not(::testing::Contains("ragged")));
}

TEST_F(CsvImportTest, ALongerRowIsRaggedToo) {
    const CsvImportResult result = ImportCsv(Write("long.csv", "a;b\n1;2;3\n"), connection, "long", false);
    EXPECT_FALSE(result.Ok);
    // The message also names the separator that was detected.
    EXPECT_THAT(result.Message, HasSubstr("line 2 has 3 fields where the header line has 2 (separator ';')"));
}

TEST_F(CsvImportTest, BadHeadersAndUnclosedQuotesAreRefused) {
    // Each bad file fails for its own reason, and none of them may leave a table.
    EXPECT_THAT(ImportCsv(Write("e.csv", ""), connection, "e", false).Message, HasSubstr("no header line"));
    EXPECT_THAT(ImportCsv(Write("n.csv", "a,,c\n1,2,3\n"), connection, "n", false).Message,
                HasSubstr("column 2 of the header line has no name"));
    EXPECT_THAT(ImportCsv(Write("d.csv", "a,b,a\n1,2,3\n"), connection, "d", false).Message,
                HasSubstr("names the column \"a\" twice"));
    EXPECT_THAT(ImportCsv(Write("q.csv", "a,b\n1,\"2\n"), connection, "q", false).Message,
                HasSubstr("line 2: a quoted field is not closed"));
    EXPECT_TRUE(Tables().empty());
}

// Without replace, an existing table is refused and keeps its rows; with replace, it takes the new
// columns.
TEST_F(CsvImportTest, AnExistingTableIsReplacedOnlyWhenAsked) {
    const std::string first = Write("t.csv", "a\n1\n2\n");
    ASSERT_TRUE(ImportCsv(first, connection, "t", false).Ok);
    const std::string second = Write("t2.csv", "b,c\n3,4\n");
    const CsvImportResult refused = ImportCsv(second, connection, "t", false);
    EXPECT_FALSE(refused.Ok);
    EXPECT_THAT(refused.Message, HasSubstr("the table t already exists; use --replace"));
    // The refused import left the first table's two rows in place.
    EXPECT_EQ(QueryRows(connection, "SELECT COUNT(*) FROM t").at(0).at(0), "2");
    ASSERT_TRUE(ImportCsv(second, connection, "t", true).Ok);
    EXPECT_EQ(QueryRows(connection, "SELECT b, c FROM t"), (std::vector<Row>{{"3", "4"}}));
}

// The callback gets the running row count after every 1000 rows and once at the end; returning
// false cancels the import.
TEST_F(CsvImportTest, RowsAreCommittedInGroupsAndProgressCanCancel) {
    std::string bytes = "n,text\n";
    for (int i = 1; i <= 2500; ++i) {
        bytes += std::to_string(i) + ",\"row " + std::to_string(i) + "\"\n";
    }
    const std::string path = Write("many.csv", bytes);
    std::vector<std::uint64_t> steps;
    const CsvImportResult result = ImportCsv(path, connection, "many", false, [&](std::uint64_t rows) {
        steps.push_back(rows);
        return true;
    });
    ASSERT_TRUE(result.Ok) << result.Message;
    // With 2500 rows the calls are 1000, 2000 and the final 2500.
    EXPECT_EQ(steps, (std::vector<std::uint64_t>{1000, 2000, 2500}));
    // The columns are text, so n is cast before MAX; as text, "999" would sort above "2500".
    EXPECT_EQ(QueryRows(connection, "SELECT COUNT(*), MAX(CAST(n AS INTEGER)) FROM many"),
              (std::vector<Row>{{"2500", "2500"}}));

    const CsvImportResult cancelled =
        ImportCsv(path, connection, "cancelled", false, [](std::uint64_t rows) { return rows < 2000; });
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_EQ(cancelled.Message, "The import was cancelled.");
    EXPECT_THAT(Tables(), ::testing::Not(::testing::Contains("cancelled")));
}

// A failure after a committed group must still drop the whole table.
TEST_F(CsvImportTest, ARowTheDatabaseRefusesAfterACommittedGroupDropsTheTable) {
    std::string bytes = "n\n";
    for (int i = 1; i <= 1600; ++i) {
        bytes += std::to_string(i) + "\n";
    }
    const std::string path = Write("refused.csv", bytes);
    // After the first group is committed, a second connection makes the database refuse row 1502.
    odbc::Connection other(environment);
    odbc::Diagnostic diag;
    ASSERT_NO_THROW(other.Open(test::SqliteConnectionString(dir.File("db.sqlite"))));
    // The trigger is created from the second connection once the first 1000 rows are committed, so
    // the refusal comes in the second group.
    const CsvImportResult result = ImportCsv(path, connection, "refused", false, [&](std::uint64_t rows) {
        if (rows == 1000) {
            other.Execute("CREATE TRIGGER refuse BEFORE INSERT ON refused WHEN NEW.n = '1502' "
                          "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
        }
        return true;
    });
    EXPECT_FALSE(result.Ok);
    EXPECT_THAT(result.Message, HasSubstr("the addition of the record of line 1503"));
    EXPECT_THAT(result.Message, HasSubstr("row refused"));
    EXPECT_THAT(Tables(), ::testing::Not(::testing::Contains("refused")));
}

// What Excel saves as "CSV" on Windows: Windows-1252, refused as UTF-8 where the first such byte stands, read
// right when the encoding is named; UTF-16 with its byte-order mark is read as such without being named.
TEST_F(CsvImportTest, OtherEncodingsAreRefusedWhereTheyStandOrReadWhenNamed) {
    // The third line holds bytes that are not UTF-8, and the first of them stands in column 2.
    const std::string cp1252 = Write("legacy.csv", "id;street\r\n1;MAIN ST\r\n2;CAF\xC9 \x93"
                                                   "AU LAIT\x94\r\n");
    const CsvImportResult refused = ImportCsv(cp1252, connection, "legacy", false);
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(refused.NotUtf8);
    EXPECT_THAT(refused.Message, HasSubstr("line 3, column 2: the byte 0xC9 is no UTF-8 text"));
    EXPECT_TRUE(Tables().empty());

    ImportSettings settings;
    settings.Encoding = "cp1252";
    // {} passes no progress callback, so only the settings differ from the refused call.
    const CsvImportResult read = ImportCsv(cp1252, connection, "legacy", false, {}, settings);
    ASSERT_TRUE(read.Ok) << read.Message;
    EXPECT_EQ(read.Encoding, "cp1252");
    EXPECT_EQ(QueryRows(connection, "SELECT street FROM legacy ORDER BY id"),
              (std::vector<Row>{{"MAIN ST"},
                                {"CAF\xC3\x89 \xE2\x80\x9C"
                                 "AU LAIT\xE2\x80\x9D"}}));

    // "id,street\n1,CAFÉ\n" in UTF-16 little-endian with its byte-order mark, and big-endian.
    const std::string text = "id,street\n1,CAF\xC9\n";
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    for (const char c : text) {
        // The braces pick the two-character initializer list, so each byte becomes one 16-bit unit
        // with a zero high byte; (c, '\0') would be a count constructor instead.
        little += std::string{c, '\0'};
        big += std::string{'\0', c};
    }
    // Each file goes to its own table, named "little" or "big", and is detected as UTF-16 from its
    // byte-order mark alone.
    for (const auto& [name, bytes] : {std::pair{"little", little}, std::pair{"big", big}}) {
        const CsvImportResult utf16 =
            ImportCsv(Write(std::string(name) + ".csv", bytes), connection, name, false);
        ASSERT_TRUE(utf16.Ok) << name << ": " << utf16.Message;
        EXPECT_EQ(utf16.Encoding, "UTF-16");
        EXPECT_EQ(QueryRows(connection, std::string("SELECT id, street FROM ") + name),
                  (std::vector<Row>{{"1", "CAF\xC3\x89"}}))
            << name;
    }

    // An unknown encoding name is refused by name.
    settings.Encoding = "no-such-encoding";
    EXPECT_THAT(ImportCsv(cp1252, connection, "unknown", false, {}, settings).Message,
                HasSubstr("the encoding no-such-encoding is unknown"));
}

// Values the database cannot hold as they are, refused where they stand rather than cut or changed.
TEST_F(CsvImportTest, NulBytesLongRecordsAndBadHeadersAreRefusedWithTheirPlace) {
    struct Case {
        std::string Bytes;
        std::size_t Limit;
        std::string Message;
    };
    // The s suffix keeps the embedded NUL bytes, which a plain C string would cut off.
    const std::vector<Case> cases = {
        {"a,b\n1,2\n3,x\0y\n"s, DefaultMaxRecordBytes, "line 3, column 2: a NUL byte"},
        {"a,b\n1,\"x\n\0\"\n"s, DefaultMaxRecordBytes, "line 3, column 2: a NUL byte"},
        {"a,b\n1,2\n" + std::string(60, 'x') + ",y\n", 50,
         "line 3: the record is longer than the limit of 50 bytes"},
        {"a,b\n1,\"" + std::string(30, 'x') + "\n" + std::string(30, 'x') + "\"\n", 50,
         "line 2: the record is longer than the limit of 50 bytes"},
        {"a,b\n1,\xE9t\xE9\n", DefaultMaxRecordBytes, "line 2, column 2: the byte 0xE9 is no UTF-8 text"},
        {"a,\xC0\xAF\n", DefaultMaxRecordBytes, "line 1, column 2: the byte 0xC0 is no UTF-8 text"},
        {"a,b,A\n1,2,3\n", DefaultMaxRecordBytes, "names the column \"A\" twice (as \"a\" too)"},
    };
    // Each case writes the same file name with its own byte limit and must fail, leave nothing
    // imported and say where the fault stands.
    for (const Case& c : cases) {
        ImportSettings settings;
        settings.MaxRecordBytes = c.Limit;
        const CsvImportResult result =
            ImportCsv(Write("bad.csv", c.Bytes), connection, "bad", false, {}, settings);
        EXPECT_FALSE(result.Ok);
        EXPECT_THAT(result.Message, HasSubstr(c.Message));
        EXPECT_THAT(result.Message, HasSubstr("nothing was imported"));
    }
    // None of the cases may leave a table.
    EXPECT_TRUE(Tables().empty());

    // The default limit holds an endless line at a bounded size: 3 MB of one field, and /dev/zero.
    const CsvImportResult huge =
        ImportCsv(Write("huge.csv", "a\n" + std::string(3 << 20, 'x')), connection, "huge", false);
    EXPECT_TRUE(huge.TooLong);
    EXPECT_THAT(huge.Message, HasSubstr("line 2: the record is longer than the limit of 1048576 bytes"));
    EXPECT_THAT(ImportCsv("/dev/zero", connection, "zero", false).Message,
                HasSubstr("line 1, column 1: a NUL byte"));
    EXPECT_TRUE(Tables().empty());
}

// A header alone gives a table with its columns and no rows.
TEST_F(CsvImportTest, AHeaderOnlyFileMakesAnEmptyTable) {
    const CsvImportResult result = ImportCsv(Write("header.csv", "a;b\r\n"), connection, "header", false);
    ASSERT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(result.Rows, 0u);
    EXPECT_EQ(QueryRows(connection, "SELECT COUNT(*) FROM header"), (std::vector<Row>{{"0"}}));
    EXPECT_EQ(QueryRows(connection, "SELECT name FROM pragma_table_info('header') ORDER BY cid"),
              (std::vector<Row>{{"a"}, {"b"}}));
}

// A job on the new table reads it on a second connection while it writes, which SQLite allows in WAL mode.
TEST_F(CsvImportTest, ASqliteDatabaseIsLeftInWalMode) {
    // This connection string names no journal mode, so the WAL mode that the check finds comes
    // from the import.
    odbc::Connection plain(environment);
    plain.Open("Driver=SQLite3;Database=" + dir.File("plain.sqlite"));
    ASSERT_TRUE(ImportCsv(Write("w.csv", "a\n1\n"), plain, "w", false).Ok);
    EXPECT_EQ(QueryRows(plain, "PRAGMA journal_mode"), (std::vector<Row>{{"wal"}}));
}

// Inputs that can be read only once: a FIFO and a pipe, each opened once, 100,000 rows whole.
TEST_F(CsvImportTest, AFifoAndAPipeAreReadOnceAndWhole) {
    // 100,000 rows are far more than one write into a pipe or FIFO can carry.
    std::string bytes = "n,text\n";
    for (int i = 1; i <= 100000; ++i) {
        bytes += std::to_string(i) + ",\"row " + std::to_string(i) + "\"\n";
    }
    // Writes in a loop because write may take only part of the buffer; it stops on an error and
    // closes the descriptor, so the reader sees end of file.
    const auto writeAll = [&bytes](int fd) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    };

    const std::string fifo = dir.File("fifo.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
    // thread while ImportCsv reads.
    std::thread writer([&] { writeAll(::open(fifo.c_str(), O_WRONLY)); });
    const CsvImportResult fromFifo = ImportCsv(fifo, connection, "fifo", false);
    // The join comes after the import, once the reader has drained the FIFO.
    writer.join();
    ASSERT_TRUE(fromFifo.Ok) << fromFifo.Message;
    EXPECT_EQ(fromFifo.Rows, 100000u);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread piper([&] { writeAll(ends[1]); });
    const CsvImportResult fromPipe =
        ImportCsv("/dev/fd/" + std::to_string(ends[0]), connection, "piped", false);
    piper.join();
    ::close(ends[0]);
    ASSERT_TRUE(fromPipe.Ok) << fromPipe.Message;
    // The sum of 1 to 100,000 is 5,000,050,000; MAX compares text, so "row 99999" ranks above "row
    // 100000".
    EXPECT_EQ(QueryRows(connection, "SELECT COUNT(*), SUM(CAST(n AS INTEGER)), MAX(text) FROM piped"),
              (std::vector<Row>{{"100000", "5000050000", "row 99999"}}));
}

TEST(CsvImportNames, TableAndDatabaseBesideTheFile) {
    // Only the directory and the last extension are removed, so "my file.v2.csv" gives "my
    // file.v2".
    EXPECT_EQ(TableNameFor("/data/addresses.csv"), "addresses");
    EXPECT_EQ(TableNameFor("my file.v2.csv"), "my file.v2");
    EXPECT_EQ(SqliteDatabaseBeside("/data/addresses.csv"), "/data/addresses.sqlite");
    EXPECT_EQ(SqliteConnectionString("/data/a.sqlite"),
              "Driver=SQLite3;Database=/data/a.sqlite;JournalMode=WAL;SyncPragma=NORMAL");
    // A path containing ';' or '}' is wrapped in braces and its '}' is doubled: "a;b}" becomes
    // "{/data/a;b}}.sqlite}".
    EXPECT_EQ(SqliteConnectionString("/data/a;b}.sqlite"),
              "Driver=SQLite3;Database={/data/a;b}}.sqlite};JournalMode=WAL;SyncPragma=NORMAL");
}

TEST(CsvImportPostgres, LoadsIntoTextColumnsOfTheServer) {
    const std::optional<std::string> conn = test::PostgresConnectionString();
    // The test fails, rather than skips, when no PostgreSQL server is configured.
    ASSERT_TRUE(conn) << "no PostgreSQL test server";
    odbc::Environment environment;
    odbc::Connection connection(environment);
    odbc::Diagnostic diag;
    ASSERT_NO_THROW(connection.Open(*conn));
    test::TempDir dir;
    const std::string path = dir.File("pg.csv");
    // The tab separator, a quoted header with doubled quotes and a newline inside a value must all
    // reach the server unchanged.
    std::ofstream(path, std::ios::binary) << "Id\t\"Street \"\"Name\"\"\"\n1\t\"MAIN\nST\"\n2\tO'DELL\n";
    // A unique table name keeps runs that share the server from colliding.
    const std::string table = test::UniqueName("CsvImport");
    const CsvImportResult result = ImportCsv(path, connection, table, false);
    ASSERT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(
        QueryRows(connection, "SELECT \"Id\", \"Street \"\"Name\"\"\", pg_typeof(\"Id\")::text FROM \"" +
                                  table + "\" ORDER BY \"Id\""),
        (std::vector<Row>{{"1", "MAIN\nST", "text"}, {"2", "O'DELL", "text"}}));
    connection.Execute("DROP TABLE \"" + table + "\"");

    // Several commit groups, several rows per statement, values of growing length.
    std::string bytes = "n;text\n";
    std::string longest;
    for (int i = 1; i <= 2345; ++i) {
        // Value i has i % 300 'x' characters followed by its digits; i = 301 gives "x301", 4
        // bytes, and after the loop longest holds the value of row 2345.
        longest = std::string(static_cast<std::size_t>(i % 300), 'x') + std::to_string(i);
        bytes += std::to_string(i) + ";\"" + longest + "\"\n";
    }
    const std::string many = dir.File("many.csv");
    std::ofstream(many, std::ios::binary) << bytes;
    const CsvImportResult loaded = ImportCsv(many, connection, table, false);
    ASSERT_TRUE(loaded.Ok) << loaded.Message;
    EXPECT_EQ(loaded.Rows, 2345u);
    EXPECT_EQ(QueryRows(connection,
                        "SELECT COUNT(*), SUM(LENGTH(\"text\")), MAX(\"n\"::integer) FROM \"" + table + "\""),
              (std::vector<Row>{{"2345", std::to_string([] {
                                     // The expected SUM(LENGTH) is the same length formula added
                                     // up over all 2345 rows.
                                     std::size_t total = 0;
                                     for (int i = 1; i <= 2345; ++i) {
                                         total +=
                                             static_cast<std::size_t>(i % 300) + std::to_string(i).size();
                                     }
                                     return total;
                                 }()),
                                 "2345"}}));
    EXPECT_EQ(QueryRows(connection, "SELECT \"text\" FROM \"" + table + "\" WHERE \"n\" = '2345'"),
              (std::vector<Row>{{longest}}));
    connection.Execute("DROP TABLE \"" + table + "\"");

    // The server would cut a value at a NUL byte and a name at 63 bytes: both are refused, not changed.
    const std::string nul = dir.File("nul.csv");
    // \000 takes up to three octal digits, so "\0002" is a NUL byte followed by '2'.
    std::ofstream(nul, std::ios::binary) << "a,b\n1,1\0002\n"s;
    EXPECT_THAT(ImportCsv(nul, connection, table, false).Message, HasSubstr("line 2, column 2: a NUL byte"));
    const std::string name(64, 'h');
    const std::string wide = dir.File("wide.csv");
    std::ofstream(wide, std::ios::binary) << "a," << name << "\n1,2\n";
    // A 64-byte column name is refused with its place and length, not shortened.
    EXPECT_THAT(ImportCsv(wide, connection, table, false).Message,
                HasSubstr("line 1: column 2 of the header line, \"" + name +
                          "\", is 64 bytes long; the database keeps names of up to 63 bytes whole"));
    // A 64-byte table name is refused in the same way.
    EXPECT_THAT(ImportCsv(wide, connection, std::string(64, 't'), false).Message,
                HasSubstr("is 64 bytes long; the database keeps names of up to 63 bytes whole"));
    // None of the refused imports may leave the table on the server.
    EXPECT_THAT(odbc::ListTables(connection), ::testing::Not(::testing::Contains(table)));
}

} // namespace
} // namespace qeltraq::gis
