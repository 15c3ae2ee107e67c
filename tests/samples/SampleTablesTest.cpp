// The sample tables: the rows the end-to-end runs rely on, and the SQLite file they are written to.

#include "samples/SampleTables.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>

namespace qeltraq::samples {
namespace {

// Any value that is not text, a number included, reads as "<null>", so comparing it with a code
// fails visibly instead of throwing.
std::string TextAt(const std::vector<Value>& row, std::size_t i) {
    const auto* text = std::get_if<std::string>(&row[i]);
    return text != nullptr ? *text : "<null>";
}

// On a missing column this records a non-fatal failure and returns 0, so the caller goes on
// reading the first column.
std::size_t ColumnOf(const Table& t, const std::string& name) {
    for (std::size_t i = 0; i < t.Columns.size(); ++i) {
        if (t.Columns[i].Name == name) {
            return i;
        }
    }
    ADD_FAILURE() << t.Name << " has no column " << name;
    return 0;
}

// Built once for the suite: the tables are the same on every build.
const std::vector<Table>& Tables() {
    // The function-local static is built on first use and shared by every test that follows.
    static const std::vector<Table> tables = SampleTables::Build();
    return tables;
}

const Table& Get(const std::string& name) {
    for (const Table& t : Tables()) {
        if (t.Name == name) {
            return t;
        }
    }
    // The throw escapes into the running test, which gtest reports as a failure.
    throw std::runtime_error("no table " + name);
}

TEST(SampleTables, EveryTableHasPassingAndFailingRowsOfItsWidth) {
    for (const Table& t : Tables()) {
        std::set<std::string> codes;
        for (const std::vector<Value>& row : t.Rows) {
            ASSERT_EQ(row.size(), t.Columns.size()) << t.Name;
            // The last column holds the return code, and only its first two characters count, so
            // "01/75" adds "01".
            codes.insert(TextAt(row, t.Columns.size() - 1).substr(0, 2));
        }
        EXPECT_TRUE(codes.count("00")) << t.Name << " has no passing row";
        // A "00" plus at least one other distinct code means the table has some row that does not
        // pass.
        EXPECT_GE(codes.size(), 2U) << t.Name << " has no failing row";
    }
}

TEST(SampleTables, DocumentedRowsKeepTheirCodes) {
    const struct {
        const char* Table;
        long long Id;
        const char* Column;
        const char* Code;
    } rows[] = {
        {"Addresses", 185, "Grc1E", "01"},       {"Addresses", 187, "Grc1A", "75"},
        {"Addresses", 187, "GrcAP", "76"},       {"Addresses", 187, "Grc1B", "01/75"},
        {"Addresses", 189, "Grc1E", "00"},       {"Addresses", 190, "Grc1E", "00"},
        {"Addresses", 201, "Grc1E", "10"},       {"Addresses", 204, "Grc1E", "13"},
        {"Addresses", 206, "Grc1A", "00"},       {"Intersections", 18, "Grc2", "03"},
        {"IntersectionCodes", 11, "Grc2", "03"}, {"Segments", 14, "Grc3", "00"},
        {"Segments", 17, "Grc3C", "65"},         {"Buildings", 80, "GrcBN", "00"},
    };
    for (const auto& r : rows) {
        const Table& t = Get(r.Table);
        // Ids are one-based, so row Id sits at index Id - 1, and the next line confirms the first
        // column really holds that Id.
        const std::vector<Value>& row = t.Rows.at(static_cast<std::size_t>(r.Id - 1));
        EXPECT_EQ(std::get<long long>(row[0]), r.Id);
        EXPECT_EQ(TextAt(row, ColumnOf(t, r.Column)), r.Code) << r.Table << " row " << r.Id;
    }
    const Table& addresses = Get("Addresses");
    // Every address row before 185 must pass both lookups with "00/00".
    for (long long id = 1; id <= 184; ++id) {
        ASSERT_EQ(TextAt(addresses.Rows[static_cast<std::size_t>(id - 1)], ColumnOf(addresses, "Grc1B")),
                  "00/00");
    }
}

TEST(SampleFile, TablesAndBenchmarkAddressesAreWritten) {
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / "qeltraq-sample-test.sqlite";
    // Any file left by an earlier run is removed, so the counts below only see this run's rows.
    std::filesystem::remove(path);
    {
        SqliteDatabase db(path.string());
        for (const Table& t : SampleTables::Build()) {
            WriteTable(db, t);
        }
        WriteTable(db, SampleTables::Build().front()); // written again: replaced, not appended
        WriteAddressTable(db, "Bench", 5000);
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &raw), SQLITE_OK);
    std::map<std::string, long long> counts;
    for (const char* table : {"Addresses", "Bench", "StreetCodes10"}) {
        sqlite3_stmt* s = nullptr;
        // The table name is quoted as an SQL identifier.
        ASSERT_EQ(sqlite3_prepare_v2(raw, (std::string("SELECT COUNT(*) FROM \"") + table + "\"").c_str(), -1,
                                     &s, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        counts[table] = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    // The Addresses count equals one copy of the first table, showing that the second write
    // replaced its rows.
    EXPECT_EQ(counts["Addresses"], static_cast<long long>(SampleTables::Build().front().Rows.size()));
    EXPECT_EQ(counts["Bench"], 5000);
    EXPECT_GT(counts["StreetCodes10"], 10);
    std::filesystem::remove(path);
}

} // namespace
} // namespace qeltraq::samples
