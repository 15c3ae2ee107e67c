// Workbooks made here with GDAL (Excel .xlsx and LibreOffice .ods) imported as tables of text: each cell as
// the spreadsheet shows it (101, not 101.0; dates as ISO text; accents kept), any sheet by name.

#include "gis/CsvImport.h"
#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabases.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace qeltraq::gis {
namespace {

using test::QueryRows;
using test::Row;
using ::testing::HasSubstr;

// One column of the test sheet: its header name and the OGR type its cells are written with.
struct Cell {
    const char* Name;
    OGRFieldType Type;
};

// A workbook of the driver KIND with a sheet "Addresses" of typed cells and a sheet "Second".
void MakeWorkbook(const std::string& path, const char* kind) {
    // Drivers have to be registered before GetDriverByName can find "XLSX" or "ODS".
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(kind);
    ASSERT_NE(driver, nullptr);
    // A zero raster size with GDT_Unknown creates a vector-only dataset, which for these drivers
    // is a workbook.
    GDALDatasetUniquePtr book(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(book);
    // wkbNone gives a sheet without a geometry column, only plain cells.
    OGRLayer* sheet = book->CreateLayer("Addresses", nullptr, wkbNone, nullptr);
    ASSERT_NE(sheet, nullptr);
    const Cell cells[] = {{"num", OFTInteger}, {"street", OFTString}, {"price", OFTReal},
                          {"since", OFTDate},  {"seen", OFTDateTime}, {"Field6", OFTString}};
    for (const Cell& cell : cells) {
        OGRFieldDefn field(cell.Name, cell.Type);
        ASSERT_EQ(sheet->CreateField(&field), OGRERR_NONE);
    }
    // Each row fills the five typed cells; the date and the date-time share year, month and day,
    // and the time is always 14:30:05.
    const auto add = [&](int num, const char* street, double price, int year, int month, int day,
                         const char* note) {
        OGRFeature feature(sheet->GetLayerDefn());
        feature.SetField(0, num);
        feature.SetField(1, street);
        feature.SetField(2, price);
        feature.SetField(3, year, month, day);
        feature.SetField(4, year, month, day, 14, 30, 5.0f);
        // An empty note leaves Field6 unset, and the import is expected to show that cell as "".
        if (*note != '\0') {
            feature.SetField(5, note);
        }
        ASSERT_EQ(sheet->CreateFeature(&feature), OGRERR_NONE);
    };
    // The street holds UTF-8 accented letters that must survive unchanged, and "007" must keep its
    // leading zeros as text.
    add(101, "CAF\xC3\x89 \xC3\x86R\xC3\x98 ST", 1.5, 2024, 3, 5, "007");
    add(102, "MAIN ST", 2.0, 2024, 12, 31, "");
    OGRLayer* second = book->CreateLayer("Second", nullptr, wkbNone, nullptr);
    ASSERT_NE(second, nullptr);
    OGRFieldDefn z("z", OFTString);
    ASSERT_EQ(second->CreateField(&z), OGRERR_NONE);
    OGRFeature feature(second->GetLayerDefn());
    feature.SetField(0, "only");
    ASSERT_EQ(second->CreateFeature(&feature), OGRERR_NONE);
}

class SheetImportTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override { connection.Open(test::SqliteConnectionString(dir.File("db.sqlite"))); }

    test::TempDir dir;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

TEST_P(SheetImportTest, CellsAreImportedAsTheSpreadsheetShowsThem) {
    const std::string kind = GetParam();
    // kind is a std::string, so == compares text; comparing the raw const char* would compare
    // pointers.
    const std::string path = dir.File(kind == "XLSX" ? "book.xlsx" : "book.ods");
    MakeWorkbook(path, GetParam());
    // A failed ASSERT inside MakeWorkbook only returns from that function, so the test checks for
    // the failure here itself.
    if (HasFailure()) {
        return;
    }
    const CsvImportResult result = ImportCsv(path, connection, "book", false);
    ASSERT_TRUE(result.Ok) << result.Message;
    EXPECT_EQ(result.Sheet, "Addresses");
    EXPECT_EQ(result.Rows, 2u);
    EXPECT_EQ(result.Columns,
              (std::vector<std::string>{"num", "street", "price", "since", "seen", "Field6"}));
    // typeof(num) is "text" in SQLite, which shows that 101 was stored as text and not as an
    // integer; 2.0 is expected back as "2", as a sheet shows it.
    EXPECT_EQ(QueryRows(connection, "SELECT num, street, price, since, seen, Field6, typeof(num) FROM book "
                                    "ORDER BY rowid"),
              (std::vector<Row>{{"101", "CAF\xC3\x89 \xC3\x86R\xC3\x98 ST", "1.5", "2024-03-05",
                                 "2024-03-05T14:30:05", "007", "text"},
                                {"102", "MAIN ST", "2", "2024-12-31", "2024-12-31T14:30:05", "", "text"}}));

    // Without a Sheet setting the first sheet, "Addresses", is imported; this setting picks the
    // second one.
    ImportSettings second;
    second.Sheet = "Second";
    const CsvImportResult other = ImportCsv(path, connection, "second", false, {}, second);
    ASSERT_TRUE(other.Ok) << other.Message;
    EXPECT_EQ(QueryRows(connection, "SELECT z FROM second"), (std::vector<Row>{{"only"}}));

    // An encoding given for a workbook is refused with a message.
    ImportSettings encoded;
    encoded.Encoding = "cp1252";
    EXPECT_THAT(ImportCsv(path, connection, "encoded", false, {}, encoded).Message,
                HasSubstr("is a workbook, whose text needs none"));

    // A sheet name that does not exist is refused, and the message lists the workbook's sheets in
    // their order.
    second.Sheet = "Third";
    EXPECT_THAT(ImportCsv(path, connection, "third", false, {}, second).Message,
                HasSubstr("has no sheet named Third; its sheets are: Addresses, Second"));

    // A workbook without its extension (a pipe, a download) is told by its content.
    const std::string bare = dir.File("bare");
    // Copies the workbook's bytes into a file without an extension, so only the content can show
    // what it is.
    std::ifstream in(path, std::ios::binary);
    std::ofstream(bare, std::ios::binary) << in.rdbuf();
    const CsvImportResult unnamed = ImportCsv(bare, connection, "bare", false);
    ASSERT_TRUE(unnamed.Ok) << unnamed.Message;
    EXPECT_EQ(unnamed.Rows, 2u);
}

// GDAL driver short names; each test runs once with an Excel workbook and once with a LibreOffice
// one.
INSTANTIATE_TEST_SUITE_P(Workbooks, SheetImportTest, ::testing::Values("XLSX", "ODS"));

} // namespace
} // namespace qeltraq::gis
