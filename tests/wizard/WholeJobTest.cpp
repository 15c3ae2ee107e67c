// Whole jobs through the wizard, one per kind of output: a saved input configuration loaded on the function
// selection page, the setup page, the general options and the output page set with their widgets, both job
// files saved from the pages, Start, and Finish. Then qeltraq-batch runs the two saved files on the same
// database: its tables and files must be identical to the wizard's, so the pages save exactly the job they
// ran.

#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/wizard/WizardHarness.h"
#include "wizard/FunctionSelectionPage.h"
#include "wizard/GenericInputPage.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/ProcessingPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;
using ::testing::Contains;

// Drives whole jobs through the wizard with simulated clicks and scripted dialog answers, then
// runs the same two saved job files through the batch program and compares the results. Each test
// gets a fresh sample database, temporary folder and started wizard from the fixture.
// RunThroughTheWizard walks the pages in the wizard's own order: function selection, setup,
// general options, output and processing. The test's callbacks set widgets on the general and
// output pages along the way. Tables and files the wizard wrote are read before the batch run
// overwrites them, then compared with the batch's.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Single quotes make the shell take each path or connection string as one word in the batch
// command.
std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// What a job left in one table: its definition and its rows in the order written.
struct TableContents {
    std::vector<Row> Definition;
    std::vector<Row> Rows;
    // The defaulted comparison checks the definition and then the rows, each element in order,
    // which is how a wizard run is matched against a batch run.
    bool operator==(const TableContents&) const = default;
};

class WholeJobTest : public ::testing::Test {
  protected:
    // Members are built in declaration order: sample, dir, started, wizard, then tqi and tqo. So
    // started gets a database that already exists, wizard binds to the Wizard the StartedWizard
    // constructor made, and the job file paths use a folder that exists.
    WholeJobTest() : started(sample.ConnectionString()), wizard(*started.wizard) {}

    // The page at INDEX must be of type T; the result of PageAs is dereferenced without a check.
    template <class T> T& PageAt(int index) { return *wizard.PageAs<T>(index); }

    // Every page from the function selection to the end of the run. LIST_FILE answers the save dialog of a
    // text-mode list; empty for none.
    void RunThroughTheWizard(const Configuration& config,
                             const std::function<void(GenericInputPage&)>& general,
                             const std::function<void(OutputConfigurationPage&)>& output,
                             const std::string& listFile = {}) {
        // The configuration reaches the wizard the way a user would bring it: written to a .TQI,
        // then loaded through the load check and the browse button.
        const std::string earlier = dir.File("earlier.TQI");
        ASSERT_TRUE(config.SaveFile(earlier));
        auto& selection = PageAt<FunctionSelectionPage>(FunctionSelectionPageIndex);
        ClickWidget(selection.LoadCheck());
        // Scripted answers are queued before the click that opens the dialog they answer.
        started.dialogs.AnswerFile(earlier);
        ClickWidget(selection.BrowseButton());
        ClickWidget(wizard.NextPushButton());
        // The setup page shown after Next depends on the loaded function id, so a wrong page here
        // means the load did not take.
        ASSERT_EQ(wizard.CurrentIndex(), SetupPageFor(config.FunctionId.Value));
        ClickWidget(wizard.NextPushButton());
        ASSERT_EQ(wizard.CurrentIndex(), GenericInputPageIndex);

        auto& generalPage = PageAt<GenericInputPage>(GenericInputPageIndex);
        general(generalPage);
        // Saving asks for a file name and then shows a notice, so two answers are queued: the path
        // tqi and OK. The message check after the output page confirms both saves.
        started.dialogs.AnswerFile(tqi);
        started.dialogs.AnswerButton(Ok);
        ClickWidget(generalPage.SaveButton());
        ClickWidget(wizard.NextPushButton());
        ASSERT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);

        auto& outputPage = PageAt<OutputConfigurationPage>(OutputConfigurationPageIndex);
        output(outputPage);
        started.dialogs.AnswerFile(tqo);
        started.dialogs.AnswerButton(Ok);
        ClickWidget(outputPage.SaveButton());
        ClickWidget(wizard.NextPushButton());
        // If Next is refused, the last message shown, if any, is printed with the failure because
        // it usually explains the refusal.
        ASSERT_EQ(wizard.CurrentIndex(), FunctionProcessingPageIndex)
            << (started.dialogs.MessageTexts().empty() ? "" : started.dialogs.MessageTexts().back());
        EXPECT_EQ(started.dialogs.MessageTexts(),
                  (std::vector<std::string>{"File " + tqi + " successfully saved.",
                                            "File " + tqo + " successfully saved."}));

        // These answers are queued only for a text-mode list. Queued answers nobody uses would
        // leave AnswersLeft above zero and fail the check after the run.
        if (!listFile.empty()) {
            started.dialogs.AnswerButton(Ok); // the notice before the list's file is asked for
            started.dialogs.AnswerFile(listFile);
        }
        auto& processing = PageAt<ProcessingPage>(FunctionProcessingPageIndex);
        ClickWidget(processing.StartButton());
        // The run may take up to 300000 ms (five minutes); WaitFor keeps the event loop going so
        // the processing page can finish and update.
        ASSERT_TRUE(WaitFor([&] { return !processing.Running(); }, 300000));
        std::vector<std::string> lines;
        for (const QString& line : processing.MessageLines()) {
            lines.push_back(line.toStdString());
        }
        ASSERT_THAT(lines, Contains("Job complete!"));
        // Every dialog shown must have been scripted, and every scripted answer must have been
        // used.
        EXPECT_FALSE(started.dialogs.AnyUnexpected());
        EXPECT_EQ(started.dialogs.AnswersLeft(), 0u);
        ClickWidget(wizard.FinishPushButton());
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
    }

    // qeltraq-batch on the job files the wizard saved.
    void RunTheBatch() {
        // QELTRAQ_BATCH gives the batch program's path. With --replace, its tables take the place
        // of the wizard's, and all output goes to batch.log, which is printed if the exit status
        // is not zero.
        const std::string command = std::string(QELTRAQ_BATCH) + " run --connect " +
                                    Quoted(sample.ConnectionString()) + " --tqi " + Quoted(tqi) + " --tqo " +
                                    Quoted(tqo) + " --replace >" + Quoted(dir.File("batch.log")) + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << FileBytes(dir.File("batch.log"));
    }

    // Each call opens its own connection. The first query returns the table's CREATE statement
    // from sqlite_master; the second returns every row in rowid order, so rows are compared in the
    // order they were written.
    TableContents Table(const std::string& name) {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        odbc::Diagnostic diag;
        EXPECT_NO_THROW(connection.Open(sample.ConnectionString()));
        return {QueryRows(connection, "SELECT sql FROM sqlite_master WHERE name = '" + name + "'"),
                QueryRows(connection, "SELECT * FROM \"" + name + "\" ORDER BY rowid")};
    }

    // Runs the wizard's job again with qeltraq-batch and expects the same tables.
    void ExpectTheBatchWritesTheSameTables(const std::vector<std::string>& tables) {
        // The wizard's tables are read before the batch runs, because the batch writes over the
        // same tables. One definition row shows the table exists.
        std::vector<TableContents> wizardRun;
        for (const std::string& table : tables) {
            wizardRun.push_back(Table(table));
            EXPECT_EQ(wizardRun.back().Definition.size(), 1u) << table;
        }
        RunTheBatch();
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const TableContents batchRun = Table(tables[i]);
            EXPECT_EQ(batchRun.Definition, wizardRun[i].Definition) << tables[i];
            // The row counts are compared on their own first so that a mismatch reports two
            // numbers before the full comparison of rows.
            EXPECT_EQ(batchRun.Rows.size(), wizardRun[i].Rows.size()) << tables[i];
            EXPECT_TRUE(batchRun.Rows == wizardRun[i].Rows) << tables[i];
        }
    }

    // The output type constant is used directly as the position in the type combo box.
    void SelectType(OutputConfigurationPage& page, std::int32_t type) {
        page.OutputTypeList()->setCurrentIndex(type);
    }

    SampleDatabase sample;
    TempDir dir;
    StartedWizard started;
    Wizard& wizard;
    const std::string tqi = dir.File("job.TQI");
    const std::string tqo = dir.File("job.TQO");
};

// An F1E job into tables. It changes several general options, asks for both work areas, rejects
// warnings, and turns off the reject limit. Then it checks that the output and error tables both
// got rows.
TEST_F(WholeJobTest, F1EToTables) {
    RunThroughTheWizard(
        AddressJobConfig("Addresses"),
        [](GenericInputPage& page) {
            page.StreetNameLengthBox()->setText(QStringLiteral("20"));
            ClickWidget(page.CompactCheck());
            ClickWidget(page.CrossStreetsCheck());
            // The browse group's radio at index 1 is chosen, leaving the one the configuration
            // loaded.
            ClickWidget(page.BrowseRadio(1));
        },
        [&](OutputConfigurationPage& page) {
            SelectType(page, output_type::Wa1AndWa2);
            page.OutputNameBox()->setText(QStringLiteral("F1EOut"));
            page.ErrorNameBox()->setText(QStringLiteral("F1EErr"));
            ClickWidget(page.RejectWarningsCheck());
            ClickWidget(page.EnableMaxRejectsCheck()); // no limit: every row is written
        });
    const TableContents out = Table("F1EOut");
    EXPECT_GT(out.Rows.size(), 100u);
    EXPECT_GT(Table("F1EErr").Rows.size(), 5u);
    ExpectTheBatchWritesTheSameTables({"F1EOut", "F1EErr"});
}

// An F1A job built field by field, which also writes its address range list as a text file. The
// wizard is given its list path through a dialog (wizardList). The batch uses ExtendedListTable, a
// different path, so the batch run does not write over the wizard's list.
TEST_F(WholeJobTest, F1AWithItsAddressRangeListToTextFiles) {
    Configuration config;
    config.InputTableName = {"Addresses", 1};
    config.FunctionId = {"F1A", 1};
    config.F1aHouseNumberKind = {1081, 1};
    config.F1aHouseNumberColumn = {1, 1};
    config.F1aStreetKind = {1088, 1};
    config.F1aStreetColumn = {2, 1};
    config.F1aBoroughColumn = {3, 1};
    config.F1aBoroughKind = {1197, 1};
    config.ExtendedListKind = {1108, 1};
    config.OutputCompleteList = {1, 1};
    config.ExtendedListTable = {dir.File("ranges.txt"), 1}; // the path qeltraq-batch writes the list to
    config.StreetByName = {1, 1};
    const std::string out = dir.File("out.txt");
    const std::string err = dir.File("err.txt");
    const std::string wizardList = dir.File("wizard-ranges.txt");
    RunThroughTheWizard(
        config, [](GenericInputPage&) {},
        [&](OutputConfigurationPage& page) {
            SelectType(page, output_type::WorkArea1Only);
            // With text files checked, both outputs are picked through file dialogs, error file
            // first; each answer is queued before its browse click.
            ClickWidget(page.TextFilesCheck());
            started.dialogs.AnswerFile(err);
            ClickWidget(page.ErrorBrowseButton());
            started.dialogs.AnswerFile(out);
            ClickWidget(page.OutputBrowseButton());
        },
        wizardList);
    const std::string wizardOut = FileBytes(out);
    const std::string wizardErr = FileBytes(err);
    const std::string wizardRanges = FileBytes(wizardList);
    EXPECT_GT(wizardOut.size(), 1000u);
    EXPECT_GT(wizardErr.size(), 100u);
    EXPECT_GT(wizardRanges.size(), 100u);
    // The wizard's output files are removed so the comparison after the batch reads only what the
    // batch wrote.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    RunTheBatch();
    EXPECT_TRUE(FileBytes(out) == wizardOut);
    EXPECT_TRUE(FileBytes(err) == wizardErr);
    EXPECT_TRUE(FileBytes(dir.File("ranges.txt")) == wizardRanges);
}

// An F2 job that takes streets by code (StreetByName 0). For this job the browse group on the
// general page must be disabled.
TEST_F(WholeJobTest, F2ByNodeIdentifier) {
    Configuration config;
    config.InputTableName = {"Nodes", 1};
    config.FunctionId = {"F2", 1};
    config.F2StreetKind = {1130, 1};
    config.F2Street1Column = {1, 1};
    config.StreetByName = {0, 1};
    RunThroughTheWizard(
        config, [](GenericInputPage& page) { EXPECT_FALSE(page.BrowseGroup()->isEnabled()); },
        [&](OutputConfigurationPage& page) {
            page.OutputNameBox()->setText(QStringLiteral("NodeOut"));
            page.ErrorNameBox()->setText(QStringLiteral("NodeErr"));
        });
    EXPECT_GT(Table("NodeOut").Rows.size(), 5u);
    EXPECT_GE(Table("NodeErr").Rows.size(), 2u);
    ExpectTheBatchWritesTheSameTables({"NodeOut", "NodeErr"});
}

// An FBL job given the full BBL in one column. For it the alternate check on the general page must
// be disabled.
TEST_F(WholeJobTest, FBLWithTheFullBBL) {
    Configuration config;
    config.InputTableName = {"LotsWhole", 1};
    config.FunctionId = {"FBL", 1};
    config.BlFullBbl = {1, 1};
    config.BlBoroughColumn = {1, 1};
    RunThroughTheWizard(
        config, [](GenericInputPage& page) { EXPECT_FALSE(page.AlternateCheck()->isEnabled()); },
        [&](OutputConfigurationPage& page) {
            page.OutputNameBox()->setText(QStringLiteral("LotOut"));
            page.ErrorNameBox()->setText(QStringLiteral("LotErr"));
        });
    EXPECT_GT(Table("LotOut").Rows.size(), 5u);
    EXPECT_GE(Table("LotErr").Rows.size(), 3u);
    ExpectTheBatchWritesTheSameTables({"LotOut", "LotErr"});
}

// A Custom output whose fields are picked one by one in the lists, so the saved .TQO must carry
// both the picked fields and their order.
TEST_F(WholeJobTest, CustomFieldsPickedInTheLists) {
    RunThroughTheWizard(
        AddressJobConfig("Addresses"), [](GenericInputPage&) {},
        [&](OutputConfigurationPage& page) {
            SelectType(page, output_type::Custom);
            // Input columns, then fields of both work areas, picked in an order of the user's own.
            const OutputFieldList& available = page.AvailableFields();
            std::vector<int> rows;
            for (int i = 0; i < static_cast<int>(available.size()); ++i) {
                const std::string& name = available[static_cast<std::size_t>(i)]->Name;
                // The limit rows.size() < 6 counts every field picked so far, not only work area 2
                // fields. Work area 2 fields are taken only while fewer than six fields in all
                // have been picked.
                if (name == "Addresses_Id" || name == "Addresses_Note" || name == "WA1_GRC" ||
                    name == "WA1_ReasonCode" ||
                    (available[static_cast<std::size_t>(i)]->WorkArea == 2 && rows.size() < 6)) {
                    rows.push_back(i);
                }
            }
            ASSERT_GE(rows.size(), 5u);
            // Fields are added in the reverse of their order in the available list, so the
            // selected order is not the list's order. The selection is cleared each time, so every
            // Add click moves a single field.
            for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
                page.AvailableList()->clearSelection();
                page.AvailableList()->item(*row)->setSelected(true);
                ClickWidget(page.AddButton());
            }
            // One selected entry per pick shows that each Add moved exactly one field.
            ASSERT_EQ(page.SelectedList()->count(), static_cast<int>(rows.size()));
            page.OutputNameBox()->setText(QStringLiteral("PickedOut"));
            page.ErrorNameBox()->setText(QStringLiteral("PickedErr"));
        });
    const TableContents out = Table("PickedOut");
    EXPECT_GT(out.Rows.size(), 100u);
    ASSERT_FALSE(out.Rows.empty());
    // The first output row must have at least five columns.
    EXPECT_GE(out.Rows[0].size(), 5u);
    ExpectTheBatchWritesTheSameTables({"PickedOut", "PickedErr"});
}

} // namespace
} // namespace qeltraq::test
