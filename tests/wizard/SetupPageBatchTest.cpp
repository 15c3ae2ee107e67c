// A job made on a setup page and the batch: the same choices written as JSON through "qeltraq-batch make"
// give the same bytes, and the .TQI the page made runs under "qeltraq-batch run" to the same rows as in the
// wizard.

#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/wizard/SetupPageHarness.h"
#include "wizard/FunctionSelectionPage.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/ProcessingPage.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;

// The output of a command, with its exit status in `status`.
std::string Shell(const std::string& command, int& status) {
    // Appending " 2>&1" sends the command's error stream into the same pipe, so a failing batch
    // run puts its messages into `output`, and the caller streams that into its assertion.
    // `pclose` returns the wait status, so only a zero exit gives 0.
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // When the pipe cannot be opened, `status` becomes -1 and the output is empty, so a caller's
    // check of `status` against 0 fails.
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[4096];
    // `fgets` reads at most 4095 characters per call, so a longer line arrives in pieces;
    // appending every piece rebuilds the full text.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    status = pclose(pipe);
    return output;
}

// Adds a temporary directory and two helpers on top of the setup page harness: one runs the batch
// program's `make`, the other reads rows back from the sample database. The program's path comes
// from the `QELTRAQ_BATCH` macro.
class SetupBatchTest : public SetupPageTest {
  protected:
    // The file `qeltraq-batch make` writes from the JSON of a job file.
    ByteBuffer Made(const std::string& json) {
        // Every call writes to the same two paths, so in a loop each case replaces the files of
        // the one before.
        const std::string source = dir.File("job.TQI.json");
        const std::string target = dir.File("made.TQI");
        // The temporary stream is flushed and closed at the end of this statement, so the JSON is
        // complete on disk before the command reads it.
        std::ofstream(source) << json;
        int status = 0;
        const std::string output =
            Shell(std::string(QELTRAQ_BATCH) + " make '" + source + "' '" + target + "'", status);
        // These are EXPECT and not ASSERT, so the helper still returns whatever bytes it read and
        // the caller's comparison also runs; a failing exit prints the program's output.
        EXPECT_EQ(status, 0) << output;
        ByteBuffer bytes;
        EXPECT_TRUE(ReadFileBytes(target, bytes));
        return bytes;
    }

    // Each call opens its own environment and connection to the sample database, and both live
    // only for this call. Each query therefore sees the tables as they are after the wizard run
    // and the batch run.
    std::vector<Row> Rows(const std::string& sql) {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        connection.Open(sample.ConnectionString());
        return QueryRows(connection, sql);
    }

    // Holds the job, JSON and output configuration files that both tests write.
    TempDir dir;
};

// For each function, the setup page is driven by object names to a set of choices, and the wizard
// is moved to the generic input page. The configuration's saved bytes must then equal what `make`
// writes from the same choices spelled out as JSON settings.
TEST_F(SetupBatchTest, APageMakesTheBytesThatMakeWritesFromTheSameChoicesByName) {
    // `Clicks` are object names clicked in order. `Columns` pairs a column list's name with the
    // index to select. `Settings` is every other setting the page should store, by name.
    struct Case {
        const char* Function;
        std::vector<std::string> Clicks;
        std::vector<std::pair<std::string, int>> Columns;
        const char* Settings; // the JSON settings after InputTableName and FunctionId
    };
    // A column the case doesn't choose stays at index 0 from `FirstColumns`. For F1A, checking
    // `streetCodeHasBorough` disables the borough list, so its column is written as
    // `"F1aBoroughColumn": 0`. For FAP, the freeform house number forces street names, so the JSON
    // has `street_name` and `StreetByName` 1 without any click on the street group.
    const std::vector<Case> cases = {
        {"F1A",
         {"houseNumber/hns", "street/street_code", "streetCodeHasBorough", "extendedList/bin_list",
          "inputUnit"},
         {{"houseNumberColumn", 1}, {"streetColumn", 2}, {"unitColumn", 5}},
         R"("F1aHouseNumberKind": {"value": "hns", "isSet": 1},
            "F1aHouseNumberColumn": {"value": 1, "isSet": 1},
            "F1aStreetKind": {"value": "street_code", "isSet": 1},
            "F1aStreetColumn": {"value": 2, "isSet": 1},
            "F1aStreetCodeHasBorough": {"value": 1, "isSet": 1},
            "F1aBoroughColumn": {"value": 0, "isSet": 1},
            "F1aBoroughKind": {"value": "borough_code", "isSet": 1},
            "ExtendedListKind": {"value": "bin_list", "isSet": 1},
            "OutputCompleteList": {"value": 0, "isSet": 1},
            "ExtendedListTable": {"value": "TRAQExt", "isSet": 1},
            "MorvDataRequest": {"value": 0, "isSet": 1},
            "ExtendedModeSwitch": {"value": 0, "isSet": 1},
            "F1aInputUnit": {"value": 1, "isSet": 1},
            "F1aUnitColumn": {"value": 5, "isSet": 1},
            "StreetByName": {"value": 0, "isSet": 1})"},
        {"F2",
         {"streetKind/node_id"},
         {{"street1Column", 6}},
         R"("F2StreetKind": {"value": "node_id", "isSet": 1},
            "F2Street1Column": {"value": 6, "isSet": 1},
            "F2UseCompassDirection": {"value": 0, "isSet": 1},
            "StreetByName": {"value": 0, "isSet": 1})"},
        {"FAP",
         {"houseNumber/freeform", "borough/zip_code"},
         {{"streetColumn", 2}, {"boroughColumn", 4}},
         R"("ApHouseNumberKind": {"value": "freeform", "isSet": 1},
            "ApHouseNumberColumn": {"value": 0, "isSet": 1},
            "ApStreetKind": {"value": "street_name", "isSet": 1},
            "ApStreetColumn": {"value": 2, "isSet": 1},
            "ApStreetCodeHasBorough": {"value": 0, "isSet": 1},
            "ApBoroughColumn": {"value": 4, "isSet": 1},
            "ApBoroughKind": {"value": "zip_code", "isSet": 1},
            "ApModeSwitch": {"value": 0, "isSet": 1},
            "StreetByName": {"value": 1, "isSet": 1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Function);
        // Resetting the configuration stops one case's settings from carrying into the next case's
        // bytes.
        OpenFresh(c.Function);
        // Every column list starts at index 0, so the lists a case leaves alone have a known value
        // in the JSON.
        FirstColumns();
        // Clicks run before the column choices, so that each `Choose` happens with the group in
        // the state the case's clicks have set, such as `unitColumn` after `inputUnit`.
        for (const std::string& click : c.Clicks) {
            Click(click);
        }
        for (const auto& [list, column] : c.Columns) {
            Choose(list, column);
        }
        Next();
        // The bytes are compared only after Next has moved on to the generic input page; the
        // ASSERT ends the test if the page stayed.
        ASSERT_EQ(Wiz().CurrentIndex(), GenericInputPageIndex);
        // `InputTableName` and `FunctionId` come first, then the case's settings. The final `}}`
        // closes `settings` and the document. For F2 the text ends `"StreetByName": {"value": 0,
        // "isSet": 1}}}`.
        const std::string json =
            std::string(R"({"format": "TQI", "settings": {)") +
            R"("InputTableName": {"value": "Addresses", "isSet": 1}, "FunctionId": {"value": ")" +
            c.Function + R"(", "isSet": 1}, )" + c.Settings + "}}";
        // The comparison is byte for byte, so the order and encoding of every row must agree, not
        // only their values.
        EXPECT_EQ(Config().SaveBytes(), Made(json));
    }
}

// The same job runs twice. First it runs in the wizard against output tables WizOut and WizErr.
// Then the .TQI that the setup page saved runs under `qeltraq-batch run` against BatchOut and
// BatchErr. Both runs must produce the same rows.
TEST_F(SetupBatchTest, AJobMadeOnAPageRunsUnderTheBatchToTheRowsOfTheWizard) {
    // The job as a user makes it: table and function on the first page, the columns on the setup page.
    auto* selection = Wiz().PageAs<FunctionSelectionPage>(FunctionSelectionPageIndex);
    // `findText` gives -1 when the table is absent, and that clears the selection instead of
    // picking another table.
    selection->TableList()->setCurrentIndex(selection->TableList()->findText(QStringLiteral("Addresses")));
    ClickWidget(selection->RadioFor("F1A"));
    Next();
    ASSERT_EQ(Wiz().CurrentIndex(), Function1APageIndex);
    Choose("houseNumberColumn", 1);
    Choose("streetColumn", 2);
    // The indices are positions in the Addresses table's column list: house number, street and
    // borough from columns 1, 2 and 3.
    Choose("boroughColumn", 3);
    Next();
    ASSERT_EQ(Wiz().CurrentIndex(), GenericInputPageIndex);
    const std::string tqi = dir.File("page.TQI");
    // The file is saved right after the setup page, so the batch run uses the page's settings and
    // nothing that later pages add.
    ASSERT_TRUE(Config().SaveFile(tqi));

    // In the wizard, the output configuration loaded on the output page, as the processing tests do.
    Next();
    ASSERT_EQ(Wiz().CurrentIndex(), OutputConfigurationPageIndex);
    const std::string wizardTqo = dir.File("wizard.TQO");
    ASSERT_TRUE(AddressJobOutput("Addresses", "WizOut", "WizErr").SaveFile(wizardTqo));
    // The answers are queued before the click because the Load button opens the file prompt and
    // then the confirmation message.
    started.dialogs.AnswerFile(wizardTqo);
    started.dialogs.AnswerButton(Ok); // "File ... successfully loaded."
    ClickWidget(Wiz().PageAs<OutputConfigurationPage>(OutputConfigurationPageIndex)->LoadButton());
    Next();
    ASSERT_EQ(Wiz().CurrentIndex(), FunctionProcessingPageIndex);
    auto* processing = Wiz().PageAs<ProcessingPage>(FunctionProcessingPageIndex);
    ClickWidget(processing->StartButton());
    // This waits at most 120000 ms, two minutes, for processing to stop; a timeout fails the test
    // before any rows are compared.
    ASSERT_TRUE(WaitFor([&] { return !processing->Running(); }, 120000));

    // Under the batch, with the page's file.
    const std::string tqo = dir.File("batch.TQO");
    // The batch gets its own output and error tables, so it cannot overwrite the wizard's rows
    // that it is compared with.
    ASSERT_TRUE(AddressJobOutput("Addresses", "BatchOut", "BatchErr").SaveFile(tqo));
    int status = 0;
    const std::string output =
        Shell(std::string(QELTRAQ_BATCH) + " run --connect '" + sample.ConnectionString() + "' --tqi '" +
                  tqi + "' --tqo '" + tqo + "'",
              status);
    ASSERT_EQ(status, 0) << output;

    // `ORDER BY 1` sorts by the first column, so the comparison doesn't depend on the order each
    // run wrote its rows. The check for a non-empty result keeps two empty tables from passing as
    // equal.
    const std::vector<Row> wizardRows = Rows("SELECT * FROM WizOut ORDER BY 1");
    EXPECT_FALSE(wizardRows.empty());
    EXPECT_EQ(Rows("SELECT * FROM BatchOut ORDER BY 1"), wizardRows);
    // Both error tables may be empty; they are only required to match.
    EXPECT_EQ(Rows("SELECT * FROM BatchErr ORDER BY 1"), Rows("SELECT * FROM WizErr ORDER BY 1"));
}

} // namespace
} // namespace qeltraq::test
