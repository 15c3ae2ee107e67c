// The function selection page through its widgets: the first activation, the load check box and
// Browse with their messages, Next with its checks, the job (and engine) made on Next, the way back.

#include "batch/FunctionFacts.h"
#include "job/Job.h"
#include "tests/wizard/WizardHarness.h"
#include "wizard/FunctionSelectionPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;
using Kind = ScriptedDialogs::Kind;

// The members are built in declaration order: started reads sample's connection string, and wizard
// refers into started. Moving sample below started, or wizard above it, would use them before they
// exist. Each test gets its own database, temporary directory and wizard.
class FunctionSelectionTest : public ::testing::Test {
  protected:
    FunctionSelectionTest() : started(sample.ConnectionString()), wizard(*started.wizard) {}

    FunctionSelectionPage& Page() {
        return *wizard.PageAs<FunctionSelectionPage>(FunctionSelectionPageIndex);
    }
    ScriptedDialogs& Dialogs() { return started.dialogs; }
    Configuration& Config() { return started.app.Config(); }
    void Click(QWidget* w) { ClickWidget(w); }
    std::string SelectedTable() { return Page().TableList()->currentText().toStdString(); }

    // A .TQI written from a configuration.
    std::string JobFile(const Configuration& config, const std::string& name = "job.TQI") {
        // The file lands in the fixture's TempDir and goes with it. EXPECT is used instead of
        // ASSERT because the helper returns a value.
        const std::string path = dir.File(name);
        EXPECT_TRUE(config.SaveFile(path));
        return path;
    }
    void BrowseTo(const std::optional<std::string>& path) {
        // A click on an already checked box would uncheck it and disable Browse, so the box is
        // only clicked when unchecked.
        if (!Page().LoadCheck()->isChecked()) {
            Click(Page().LoadCheck());
        }
        // The answer must be queued before the click, because the Browse click opens the dialog
        // that takes it. std::nullopt plays a cancelled dialog.
        Dialogs().AnswerFile(path);
        Click(Page().BrowseButton());
    }

    SampleDatabase sample;
    TempDir dir;
    StartedWizard started;
    Wizard& wizard;
};

TEST_F(FunctionSelectionTest, FirstActivationSelectsTheFirstTableInSortedOrderAndFunction1E) {
    QComboBox* tables = Page().TableList();
    // At least two tables are needed for the ordering loop to compare anything.
    ASSERT_GT(tables->count(), 1);
    for (int i = 1; i < tables->count(); ++i) {
        // Case is ignored, so "addresses" may come before "Intersections".
        EXPECT_LE(tables->itemText(i - 1).compare(tables->itemText(i), Qt::CaseInsensitive), 0);
    }
    EXPECT_EQ(tables->currentIndex(), 0);
    EXPECT_TRUE(Page().RadioFor("F1E")->isChecked());
    EXPECT_EQ(Page().CheckedFunction(), "F1E");
    EXPECT_FALSE(Page().LoadCheck()->isChecked());
    EXPECT_FALSE(Page().FileBox()->isEnabled());
    EXPECT_TRUE(Page().FileBox()->isReadOnly());
    EXPECT_FALSE(Page().FileLabel()->isEnabled());
    EXPECT_FALSE(Page().BrowseButton()->isEnabled());
    EXPECT_TRUE(Dialogs().Questions().empty());
}

TEST_F(FunctionSelectionTest, FifteenRadiosWithTheirCaptions) {
    const char* captions[] = {"Function 1",  "Function 1A", "Function 1B", "Function 1E", "Function 1N",
                              "Function 2",  "Function 3",  "Function 3C", "Function 3S", "Function BL",
                              "Function BN", "Function D",  "Function DG", "Function DN", "Function AP"};
    // Radio(i) follows the on-screen order, so the captions line up index by index.
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(Page().Radio(i)->text().toStdString(), captions[i]);
    }
}

TEST_F(FunctionSelectionTest, TheLoadCheckBoxEnablesTheFileControls) {
    Click(Page().LoadCheck());
    EXPECT_TRUE(Page().FileLabel()->isEnabled());
    EXPECT_TRUE(Page().FileBox()->isEnabled());
    EXPECT_TRUE(Page().BrowseButton()->isEnabled());
    Click(Page().LoadCheck());
    EXPECT_FALSE(Page().FileLabel()->isEnabled());
    EXPECT_FALSE(Page().FileBox()->isEnabled());
    EXPECT_FALSE(Page().BrowseButton()->isEnabled());
}

TEST_F(FunctionSelectionTest, NextWithLoadCheckedAndNoFileShowsTheBoxAndStays) {
    Click(Page().LoadCheck());
    Click(wizard.NextPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), FunctionSelectionPageIndex);
    ASSERT_EQ(Dialogs().Questions().size(), 1u);
    const auto& box = Dialogs().Questions()[0];
    EXPECT_EQ(box.IconShown, Icon::None);
    EXPECT_EQ(box.Caption, "Configuration File Not Loaded");
    EXPECT_EQ(box.Text, "Please select a configuration file before moving on to the next screen.");
    EXPECT_EQ(box.ButtonsShown, Ok);
    // The failed Next neither stores a function nor makes a job.
    EXPECT_FALSE(Config().FunctionId.IsSet);
    EXPECT_EQ(started.app.CurrentJob(), nullptr);
}

TEST_F(FunctionSelectionTest, BrowseLoadsTheConfigurationAndSelectsItsTableAndFunction) {
    const std::string path = JobFile(AddressJobConfig("Intersections", "F3C"));
    BrowseTo(path);
    ASSERT_EQ(Dialogs().Questions().size(), 1u);
    // The first question is the open dialog itself, and its Text carries the filter's description.
    EXPECT_EQ(Dialogs().Questions()[0].What, Kind::OpenFile);
    EXPECT_EQ(Dialogs().Questions()[0].Text, "TRAQ Input Configuration Files");
    EXPECT_EQ(Page().FileBox()->text().toStdString(), path);
    EXPECT_EQ(SelectedTable(), "Intersections");
    EXPECT_TRUE(Page().RadioFor("F3C")->isChecked());
    // Settings from the file reach the configuration, here a column kept for Function 1 while F3C
    // is chosen.
    EXPECT_EQ(Config().F1StreetColumn.Value, 2);
    EXPECT_TRUE(Config().F1StreetColumn.IsSet);
}

TEST_F(FunctionSelectionTest, TheTableNameIsMatchedIgnoringCase) {
    BrowseTo(JobFile(AddressJobConfig("aDDresses", "F1")));
    // "aDDresses" selects "Addresses" without any message.
    EXPECT_EQ(SelectedTable(), "Addresses");
    EXPECT_TRUE(Dialogs().MessageTexts().empty());
}

TEST_F(FunctionSelectionTest, ATableThatIsNotThereIsReportedAndTheFirstTableStays) {
    BrowseTo(JobFile(AddressJobConfig("NoSuchTable", "F2")));
    ASSERT_EQ(Dialogs().MessageTexts().size(), 1u);
    // Index 1, because index 0 is the open dialog.
    const auto& warning = Dialogs().Questions()[1];
    EXPECT_EQ(warning.IconShown, Icon::Exclamation);
    EXPECT_EQ(warning.Caption, "Warning");
    EXPECT_EQ(warning.Text,
              "This configuration file was set to use a table called NoSuchTable. There is no table "
              "by that name in the currently selected database.");
    // The missing table leaves the first table selected, while the file's function still takes
    // effect.
    EXPECT_EQ(Page().TableList()->currentIndex(), 0);
    EXPECT_TRUE(Page().RadioFor("F2")->isChecked());
}

TEST_F(FunctionSelectionTest, AnUnknownFunctionInTheFileLeavesTheRadiosAsTheyAre) {
    Click(Page().RadioFor("FBL"));
    // F9 has no radio, so the FBL chosen beforehand stays checked.
    BrowseTo(JobFile(AddressJobConfig("Addresses", "F9")));
    EXPECT_TRUE(Page().RadioFor("FBL")->isChecked());
}

TEST_F(FunctionSelectionTest, AFileThatCannotBeLoadedIsReportedAndTheBoxEmptied) {
    const std::string path = dir.File("broken.TQI");
    // A few bytes the loader cannot read as a configuration.
    std::ofstream(path, std::ios::binary) << "\x05"
                                          << "Addr";
    BrowseTo(path);
    ASSERT_EQ(Dialogs().MessageTexts().size(), 1u);
    const auto& error = Dialogs().Questions()[1];
    EXPECT_EQ(error.IconShown, Icon::Error);
    EXPECT_EQ(error.Caption, "Error Loading File");
    EXPECT_EQ(error.Text, "Could not load configuration file " + path + ".");
    EXPECT_TRUE(Page().FileBox()->text().isEmpty());
}

TEST_F(FunctionSelectionTest, ACancelledOpenDialogDoesNothing) {
    // Only the open dialog is recorded, and nothing is loaded or marked set.
    BrowseTo(std::nullopt);
    EXPECT_TRUE(Page().FileBox()->text().isEmpty());
    EXPECT_EQ(Dialogs().Questions().size(), 1u);
    EXPECT_FALSE(Config().InputTableName.IsSet);
}

TEST_F(FunctionSelectionTest, UncheckingAfterALoadClearsEveryFlag) {
    Configuration loaded = AddressJobConfig("Addresses", "F1N");
    // A second setting is set as well, so the check covers more than the file's own columns.
    loaded.AlternateBoroughCodes = 1;
    loaded.AlternateBoroughCode1 = "MN";
    BrowseTo(JobFile(loaded));
    ASSERT_TRUE(Config().F1HouseNumberColumn.IsSet);
    Click(Page().LoadCheck());
    EXPECT_TRUE(Page().FileBox()->text().isEmpty());
    int setFlags = 0;
    // IntSetting and StringSetting count through their IsSet flag, and plain 32-bit integers count
    // through their value. A leftover AlternateBoroughCodes of 1 would therefore make setFlags 1.
    Config().ForEachSetting([&](const char*, auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, IntSetting> || std::is_same_v<T, StringSetting>) {
            setFlags += item.IsSet;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            setFlags += item;
        }
    });
    EXPECT_EQ(setFlags, 0);
    // The values stay; only the flags go.
    EXPECT_EQ(Config().F1HouseNumberColumn.Value, 1);
}

TEST_F(FunctionSelectionTest, UncheckingWithoutAFileKeepsTheSettings) {
    // Value 3, flagged as set.
    Config().F1StreetColumn = {3, 1};
    // The box is checked and unchecked with no file loaded in between.
    Click(Page().LoadCheck());
    Click(Page().LoadCheck());
    EXPECT_TRUE(Config().F1StreetColumn.IsSet);
}

TEST_F(FunctionSelectionTest, NextStoresTableAndFunctionMakesTheJobAndGoesToTheSetupPage) {
    // The table is found by name, so the test does not depend on its position in the sorted list.
    Page().TableList()->setCurrentIndex(Page().TableList()->findText(QStringLiteral("Addresses")));
    Click(Page().RadioFor("F1N"));
    Click(wizard.NextPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), Function1NPageIndex);
    EXPECT_EQ(Config().InputTableName, (StringSetting{"Addresses", 1}));
    EXPECT_EQ(Config().FunctionId, (StringSetting{"F1N", 1}));
    Job* job = started.app.CurrentJob();
    ASSERT_NE(job, nullptr);
    ASSERT_NE(job->Engine(), nullptr);
    EXPECT_EQ(job->Engine()->FunctionId(), "F1N");
    EXPECT_EQ(job->Engine()->WorkArea2Size(), 1500u); // the Function1E engine kind, as for F1 and F1E
}

TEST_F(FunctionSelectionTest, ANewNextReplacesTheJobAndItsEngine) {
    Click(Page().RadioFor("F1"));
    // The first Next makes an F1 job. Going back and choosing FAP must replace that job, not keep
    // it.
    Click(wizard.NextPushButton());
    ASSERT_NE(started.app.CurrentJob(), nullptr);
    EXPECT_EQ(started.app.CurrentJob()->Engine()->FunctionId(), "F1");
    Click(wizard.BackPushButton());
    Click(Page().RadioFor("FAP"));
    Click(wizard.NextPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), FunctionAPPageIndex);
    EXPECT_EQ(started.app.CurrentJob()->Engine()->FunctionId(), "FAP");
}

TEST_F(FunctionSelectionTest, ReturningFromASetupPageSelectsTheChoicesAgain) {
    ASSERT_GT(Page().TableList()->count(), 1);
    // Index 1 rather than the default 0, so a reselection on return can be told from the first
    // activation.
    Page().TableList()->setCurrentIndex(1);
    const std::string chosen = SelectedTable();
    Click(Page().RadioFor("FDG"));
    Click(wizard.NextPushButton());
    Click(wizard.BackPushButton());
    ASSERT_EQ(wizard.CurrentIndex(), FunctionSelectionPageIndex);
    EXPECT_EQ(SelectedTable(), chosen);
    EXPECT_TRUE(Page().RadioFor("FDG")->isChecked());
    // Back is disabled on the first page, even after coming back to it.
    EXPECT_FALSE(wizard.BackPushButton()->isEnabled());
}

TEST_F(FunctionSelectionTest, TheLoadedConfigurationStaysInForceAfterNext) {
    BrowseTo(JobFile(AddressJobConfig("Addresses", "F1E")));
    // Switching from the file's F1E to F1 changes FunctionId, while the loaded F1BoroughKind stays
    // set.
    Click(Page().RadioFor("F1"));
    Click(wizard.NextPushButton());
    EXPECT_EQ(Config().FunctionId.Value, "F1");
    EXPECT_EQ(Config().F1BoroughKind, (IntSetting{1175, 1}));
}

TEST_F(FunctionSelectionTest, TabOrderFollowsThePage) {
    Click(Page().LoadCheck()); // so that the file box and Browse take the focus too
    // Focus is given only to a widget in the active window, and it arrives through the event loop,
    // hence the wait.
    QApplication::setActiveWindow(&wizard);
    Page().TableList()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Page().TableList(); }, 2000));
    // Presses Tab on whatever has focus and returns the widget that has focus afterwards.
    auto tab = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    // A single Tab from the radio reaches the load box, so the radios take one tab stop between
    // them.
    QWidget* radio = tab();
    EXPECT_TRUE(qobject_cast<QRadioButton*>(radio) != nullptr);
    EXPECT_EQ(tab(), Page().LoadCheck());
    EXPECT_EQ(tab(), Page().FileBox());
    EXPECT_EQ(tab(), Page().BrowseButton());
}

// Beside each radio, one line of what its function does; a click on the line chooses the function.
TEST_F(FunctionSelectionTest, EachFunctionSaysWhatItDoes) {
    for (std::size_t i = 0; i < FunctionRadios.size(); ++i) {
        const std::string id(FunctionRadios[i].FunctionId);
        SCOPED_TRACE(id);
        const QLabel* description = Page().Description(i);
        ASSERT_NE(description, nullptr);
        EXPECT_TRUE(description->isVisible());
        // The description comes from the function table with its first letter capitalised, so
        // "x..." is expected as "X...". The cast to unsigned char keeps toupper away from negative
        // char values.
        std::string expected(FindFunction(id)->Description);
        expected[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[0])));
        EXPECT_EQ(description->text().toStdString(), expected);
    }
    // Index 8 is "Function 3S" in the caption order above. A click on its label must check that
    // radio.
    Click(Page().Description(8)); // Function 3S
    EXPECT_EQ(Page().CheckedFunction(), std::string(FunctionRadios[8].FunctionId));
}

} // namespace
} // namespace qeltraq::test
