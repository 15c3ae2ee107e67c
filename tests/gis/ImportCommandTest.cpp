// qeltraq-batch import as scripts call it: from a pipe, /dev/stdin, a FIFO and <(command), each read once;
// a Windows-1252 file refused with the hint that reads it, then read with it; an overlong line refused with
// its number; a workbook; and run --input taking a workbook as the job's input table.

#include "odbc/Odbc.h"
#include "tests/endtoend/EndToEnd.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>

namespace qeltraq::test {
namespace {

using ::testing::HasSubstr;

// Wraps text in single quotes so the shell takes it as one word, spaces included; the text itself
// is not escaped, and Bash below adds the outer quoting level.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// Each test gets a fresh TempDir whose db.sqlite is the database for both the program under test
// (through QELTRAQ_CONNECT) and the fixture's own connection, which reads back what the program
// wrote.
class ImportCommandTest : public ::testing::Test {
  protected:
    ImportCommandTest() { connection.Open(Conn()); }

    std::string Conn() const { return SqliteConnectionString(dir.File("db.sqlite")); }
    // Binary mode keeps the bytes exactly, \r\n included; the temporary stream is flushed and
    // closed at the end of the statement, so the file is complete before its path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        return dir.File(name);
    }
    // SCRIPT under bash, for its pipes and process substitution, with "$B" the program and the connection in
    // QELTRAQ_CONNECT.
    ProgramResult Bash(const std::string& script) {
        // Exporting the connection string lets every "$B" call in the script, including ones
        // behind pipes or in the background, find the same database.
        const std::string command =
            "export QELTRAQ_CONNECT=" + Quote(Conn()) + "; B=" + QELTRAQ_BATCH + "; " + script;
        // The whole command becomes one single-quoted argument for bash -c: each ' turns into '\''
        // (close, escaped quote, reopen), so 'x' becomes '\''x'\'' and Quote's quoting survives to
        // the inner shell.
        std::string quoted;
        for (const char c : command) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return RunProgram("bash -c '" + quoted + "'");
    }
    // The table name is double-quoted as an SQL identifier; .at(0) throws if the query returns no
    // row, and value() throws if the count came back NULL.
    std::string Count(const std::string& table) {
        return QueryRows(connection, "SELECT COUNT(*) FROM \"" + table + "\"").at(0).at(0).value();
    }

    // Members are built in declaration order, so environment exists before connection takes it;
    // the constructor body runs after all three, when dir can already name db.sqlite.
    TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

// 100000 rows plus a header, so each way of reading has far more than one small read's worth of
// input.
TEST_F(ImportCommandTest, PipesFifosAndProcessSubstitutionAreReadOnce) {
    std::string bytes = "house,street\n";
    // Row i has street "STREET " followed by i % 97; for i = 100000 that is STREET 90, checked
    // after the loop.
    for (int i = 1; i <= 100000; ++i) {
        bytes += std::to_string(i) + ",\"STREET " + std::to_string(i % 97) + "\"\n";
    }
    const std::string file = Quote(Write("many.csv", bytes));
    const std::string fifo = dir.File("fifo.csv");
    // A named pipe the owner alone can read and write; the "fromfifo" way below needs it to exist
    // before either end opens it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each pair is a table name and its script; the script passes the same name as --table, so
    // Count can check each way separately.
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
    // The last row must arrive whole, with house 100000 and STREET 90, so no tail of the piped
    // input was lost.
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
    // 3M lies above the 2097152-byte line, so the file imports; with no --table the table is named
    // "long" after the file, and it holds its 2 data rows.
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
    // Semicolons, CRLF line ends and a lone 0xC9 byte, which UTF-8 cannot read because the \r that
    // follows is no continuation byte.
    const std::string file = Quote(Write("legacy.csv", "id;street\r\n1;CAF\xC9\r\n"));
    const ProgramResult refused = Bash("\"$B\" import " + file);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_THAT(refused.Err, HasSubstr("line 2, column 2: the byte 0xC9 is no UTF-8 text; nothing was "
                                       "imported (--encoding cp1252?)"));
    // With --encoding cp1252 the same file imports, the separator ; is detected, and 0xC9 is
    // stored as the two UTF-8 bytes C3 89.
    const ProgramResult read = Bash("\"$B\" import " + file + " --encoding cp1252");
    ASSERT_EQ(read.Status, 0) << read.Err;
    EXPECT_THAT(read.Out, HasSubstr("(2 text columns, separator ;, from cp1252)"));
    EXPECT_EQ(QueryRows(connection, "SELECT street FROM legacy"), (std::vector<Row>{{"CAF\xC3\x89"}}));
    EXPECT_EQ(QueryRows(connection, "PRAGMA journal_mode"), (std::vector<Row>{{"wal"}}));
}

// A job run on a workbook as on a CSV file of the same rows: the same results, which a house number read as
// "101.0" would not give.
TEST_F(ImportCommandTest, RunTakesAWorkbookAsItsInputTable) {
    // The first 20 addresses by Id from the sample database become the input rows for both files.
    SampleJob job;
    odbc::Connection sample(environment);
    sample.Open(job.ConnectionString());
    const std::vector<Row> rows =
        QueryRows(sample, "SELECT HouseNumber, StreetName, Borough FROM Addresses ORDER BY Id LIMIT 20");
    // Function AP on the columns num, street, boro (0 to 2).
    job.Make(R"({"format": "TQI", "settings": {"InputTableName": {"value": "addresses", "isSet": 1},
        "FunctionId": {"value": "FAP", "isSet": 1},
        "ApHouseNumberKind": {"value": 1204, "isSet": 1}, "ApHouseNumberColumn": {"value": 0, "isSet": 1},
        "ApStreetKind": {"value": 1210, "isSet": 1}, "ApStreetColumn": {"value": 1, "isSet": 1},
        "ApBoroughKind": {"value": 1216, "isSet": 1}, "ApBoroughColumn": {"value": 2, "isSet": 1},
        "StreetByName": {"value": 1, "isSet": 1}}})",
             "job.TQI");
    // The output and error tables are named Geocoded and Rejected; run writes Geocoded.csv and
    // Rejected.csv into its working folder, which the test reads and removes below.
    job.Make(R"({"format": "TQO", "SelectedFields": [], "EnableMaxRejects": 0, "MaxRejects": 200,
        "OutputTableName": "Geocoded", "ErrorTableName": "Rejected", "OutputType": 1, "RejectWarnings": 0,
        "WriteToTextFiles": 0})",
             "job.TQO");
    // Each run starts inside its own folder, so the CSV run and the workbook run write their
    // Geocoded.csv files without overwriting each other.
    const std::string csvFolder = dir.File("csv");
    const std::string bookFolder = dir.File("book");
    std::filesystem::create_directory(csvFolder);
    std::filesystem::create_directory(bookFolder);
    {
        // The block scope closes the stream, flushing it before run reads the file; only the
        // street is quoted.
        std::ofstream csv(csvFolder + "/addresses.csv", std::ios::binary);
        csv << "num,street,boro\n";
        for (const Row& row : rows) {
            csv << row[0].value_or("") << ",\"" << row[1].value_or("") << "\"," << row[2].value_or("")
                << "\n";
        }
    }
    {
        // Numbers as numbers, as a spreadsheet holds them: the house number where it is one, the borough.
        GDALAllRegister();
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("XLSX");
        ASSERT_NE(driver, nullptr);
        // Zero size and GDT_Unknown make a vector-only dataset; the pointer closes it at the
        // block's end, finishing the file before run opens it.
        GDALDatasetUniquePtr book(
            driver->Create((bookFolder + "/addresses.xlsx").c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        ASSERT_TRUE(book);
        OGRLayer* sheet = book->CreateLayer("Sheet1", nullptr, wkbNone, nullptr);
        ASSERT_NE(sheet, nullptr);
        // OFTReal stores a house number such as 101 as 101.0, which run must read back as 101 for
        // the two results to match.
        OGRFieldDefn num("num", OFTReal);
        OGRFieldDefn street("street", OFTString);
        OGRFieldDefn boro("boro", OFTInteger);
        ASSERT_EQ(sheet->CreateField(&num), OGRERR_NONE);
        ASSERT_EQ(sheet->CreateField(&street), OGRERR_NONE);
        ASSERT_EQ(sheet->CreateField(&boro), OGRERR_NONE);
        for (const Row& row : rows) {
            const std::string house = row[0].value_or("");
            OGRFeature feature(sheet->GetLayerDefn());
            // std::stod and std::stoi throw if a value does not start with a number; a missing
            // borough becomes 0.
            feature.SetField(0, std::stod(house));
            feature.SetField(1, row[1].value_or("").c_str());
            feature.SetField(2, std::stoi(row[2].value_or("0")));
            ASSERT_EQ(sheet->CreateFeature(&feature), OGRERR_NONE);
        }
    }
    // Index 0 holds the CSV run and index 1 the workbook run.
    std::string results[2];
    const std::string folders[2] = {csvFolder, bookFolder};
    const std::string inputs[2] = {"addresses.csv", "addresses.xlsx"};
    for (int i = 0; i < 2; ++i) {
        const ProgramResult run =
            RunProgram("cd " + Quote(folders[i]) + " && " + QELTRAQ_BATCH + " run --input " + inputs[i] +
                       " --tqi " + Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO")));
        ASSERT_EQ(run.Status, 0) << inputs[i] << ": " << run.Out << run.Err;
        EXPECT_THAT(run.Out, HasSubstr("Imported 20 rows")) << inputs[i];
        std::ifstream out(folders[i] + "/Geocoded.csv", std::ios::binary);
        results[i] = std::string(std::istreambuf_iterator<char>(out), {});
    }
    // A nonempty CSV result ensures the equality below is not just two empty files.
    EXPECT_GT(CountLines(results[0]), 0u);
    EXPECT_EQ(results[1], results[0]);

    // The JSON forms of the same job files, as every command that takes job files takes them.
    std::filesystem::remove(csvFolder + "/Geocoded.csv");
    // Both outputs are removed so the JSON run must write them anew; std::filesystem::remove
    // returns false rather than throwing if a file is absent.
    std::filesystem::remove(csvFolder + "/Rejected.csv");
    const ProgramResult json =
        RunProgram("cd " + Quote(csvFolder) + " && " + QELTRAQ_BATCH + " run --input addresses.csv --tqi " +
                   Quote(job.File("job.TQI.json")) + " --tqo " + Quote(job.File("job.TQO.json")));
    ASSERT_EQ(json.Status, 0) << json.Out << json.Err;
    std::ifstream fromJson(csvFolder + "/Geocoded.csv", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fromJson), {}), results[0]);

    // A header alone: import makes an empty table; run says there is nothing to geocode, not "aborted".
    const std::string empty = dir.File("empty");
    std::filesystem::create_directory(empty);
    std::ofstream(empty + "/addresses.csv") << "num,street,boro\n";
    // With no --table the table takes the file's stem, addresses, and holds zero rows.
    const ProgramResult imported = Bash("cd " + Quote(empty) + " && \"$B\" import addresses.csv");
    EXPECT_EQ(imported.Status, 0) << imported.Err;
    EXPECT_THAT(imported.Out, HasSubstr("Imported 0 rows of addresses.csv into the table addresses"));
    EXPECT_EQ(Count("addresses"), "0");
    const ProgramResult run =
        RunProgram("cd " + Quote(empty) + " && " + QELTRAQ_BATCH + " run --input addresses.csv --tqi " +
                   Quote(job.File("job.TQI")) + " --tqo " + Quote(job.File("job.TQO")));
    // Exit status 2, as with the other refusals.
    EXPECT_EQ(run.Status, 2);
    EXPECT_THAT(run.Err, HasSubstr("addresses.csv has a header and no rows: there is nothing to geocode"));
    EXPECT_THAT(run.Out, ::testing::Not(HasSubstr("aborted")));
}

} // namespace
} // namespace qeltraq::test
