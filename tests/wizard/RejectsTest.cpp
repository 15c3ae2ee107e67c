// The rejects grid of the processing page: a rejected row corrected in place, tried against the engine
// without anything written, then saved and re-run so that it moves to the output while the others stay; the
// same with text files; undo and the question before corrections are lost; the filters and the chart's bars;
// a cancelled re-run that leaves every row in exactly one place; 100,000 rejects read while the window's
// events go on.

#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/wizard/WizardHarness.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/ProcessingPage.h"
#include "wizard/RejectsFilter.h"
#include "wizard/RejectsModel.h"
#include "wizard/RejectsView.h"
#include "wizard/ResultsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;
using ::testing::Contains;
using ::testing::HasSubstr;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The record ids of a text file's lines, from the field at FIELD (0-based).
std::vector<long> FileIds(const std::string& path, std::size_t field) {
    std::vector<long> ids;
    std::istringstream lines(Slurp(path));
    std::string line;
    const std::regex quoted("\"([^\"]*)\"");
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator();
             ++it) {
            fields.push_back((*it)[1]);
        }
        if (fields.size() > field) {
            ids.push_back(std::stol(fields[field]));
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

class RejectsTest : public ::testing::Test {
  protected:
    RejectsTest() : started(sample.ConnectionString()), wizard(*started.wizard) {
        connection.Open(sample.ConnectionString());
    }

    ProcessingPage& Page() { return *wizard.PageAs<ProcessingPage>(FunctionProcessingPageIndex); }
    RejectsView& Rejects() { return *Page().Rejects(); }
    RejectsModel& Model() { return *Rejects().Model(); }

    std::string One(const std::string& sql) {
        return QueryRows(connection, sql).at(0).at(0).value_or("NULL");
    }

    // An F1E job on TABLE whose "Custom" output holds the fields NAMES, run from Start to its end, its
    // rejects read into the grid.
    void RunJob(const std::string& table, const std::vector<std::string>& names, bool textFiles = false) {
        started.ChooseCustomOutput(table, names, textFiles ? OutputFile() : "FixOut",
                                   textFiles ? ErrorFile() : "FixErr", textFiles);
        wizard.PageAs<OutputConfigurationPage>(OutputConfigurationPageIndex)
            ->EnableMaxRejectsCheck()
            ->setChecked(false);
        ClickWidget(wizard.NextPushButton());
        ASSERT_EQ(wizard.CurrentIndex(), FunctionProcessingPageIndex);
        EXPECT_FALSE(Page().Tabs()->isTabEnabled(ProcessingPage::RejectsTab));
        ClickWidget(Page().StartButton());
        ASSERT_TRUE(WaitFor([&] { return !Page().Running(); }, 300000));
        EXPECT_TRUE(Page().Tabs()->isTabEnabled(ProcessingPage::RejectsTab));
    }

    bool WaitForRejects() {
        return WaitFor([&] { return !Rejects().Loading(); }, 300000);
    }

    // The grid's index (of the filter) of a record id's input column COLUMN.
    QModelIndex Cell(std::uint32_t recordId, std::size_t column) {
        const int row = Rejects().RowOf(recordId);
        EXPECT_GE(row, 0) << recordId;
        return Rejects().Filter()->mapFromSource(
            Model().index(row, Model().FirstInputColumn() + static_cast<int>(column)));
    }

    // Types TEXT into a cell as a user does: the cell's editor, then Return.
    void Type(const QModelIndex& cell, const QString& text) {
        QTableView& grid = *Rejects().Grid();
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits on the next turn of the event loop.
        QApplication::processEvents();
    }

    void SelectRow(std::uint32_t recordId) {
        QTableView& grid = *Rejects().Grid();
        grid.clearSelection();
        grid.selectRow(Cell(recordId, 0).row());
    }

    std::uint32_t IdOfNote(const std::string& note) {
        return static_cast<std::uint32_t>(
            std::stoul(One("SELECT Id FROM Addresses WHERE Note = '" + note + "'")));
    }

    std::string OutputFile() const { return dir.File("out.txt"); }
    std::string ErrorFile() const { return dir.File("err.txt"); }

    TempDir dir;
    SampleDatabase sample;
    StartedWizard started;
    Wizard& wizard;
    odbc::Environment environment;
    odbc::Connection connection{environment};
};

class CorrectionTest : public RejectsTest, public ::testing::WithParamInterface<bool> {};

// Addresses: Id 0, HouseNumber 1, StreetName 2, Borough 3; the record id is the row's Id.
TEST_P(CorrectionTest, ACorrectedStreetIsTriedThenSavedAndMovedToTheOutput) {
    const bool textFiles = GetParam();
    RunJob("Addresses", {"Addresses_Id", "WA1_GRC", "WA2_XCoordinate"}, textFiles);
    ASSERT_TRUE(WaitForRejects());
    const std::uint32_t nowhere = IdOfNote("street not found");
    const std::uint32_t outOfRange = IdOfNote("house number out of range");
    const int rejected = Model().rowCount();
    ASSERT_GE(rejected, 5);
    ASSERT_GE(Rejects().RowOf(nowhere), 0);
    // The codes, the engine's words for them and the record id come before the input columns.
    const int row = Rejects().RowOf(nowhere);
    EXPECT_EQ(Model().Record(row).Values.at(2), "NOWHERE STREET");
    EXPECT_EQ(Model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("GRC"));
    EXPECT_EQ(Model().headerData(Model().RecordIdColumn(), Qt::Horizontal).toString(),
              QStringLiteral("BadRecordId"));
    EXPECT_EQ(Model().data(Model().index(row, Model().RecordIdColumn())).toULongLong(), nowhere);
    EXPECT_FALSE(Model().data(Model().index(row, Model().TextColumn())).toString().isEmpty());
    // Only the columns the function reads can be corrected.
    EXPECT_TRUE(Model().flags(Rejects().Filter()->mapToSource(Cell(nowhere, 2))) & Qt::ItemIsEditable);
    EXPECT_FALSE(Model().flags(Rejects().Filter()->mapToSource(Cell(nowhere, 8))) &
                 Qt::ItemIsEditable); // Note
    EXPECT_FALSE(Model().flags(Model().index(row, 0)) & Qt::ItemIsEditable);

    Type(Cell(nowhere, 2), QStringLiteral("1 STREET"));
    EXPECT_EQ(Model().Record(row).Values.at(2), "1 STREET");
    EXPECT_TRUE(Rejects().HasUnsavedEdits());

    // Try: the engine's answer with the job's output fields, and nothing written.
    SelectRow(nowhere);
    ClickWidget(Rejects().TryButton());
    ASSERT_EQ(Rejects().Trials()->topLevelItemCount(), 1);
    const QTreeWidgetItem& trial = *Rejects().Trials()->topLevelItem(0);
    const QStringList headers = [&] {
        QStringList h;
        for (int c = 0; c < Rejects().Trials()->columnCount(); ++c) {
            h << Rejects().Trials()->headerItem()->text(c);
        }
        return h;
    }();
    EXPECT_EQ(headers, (QStringList{"BadRecordId", "GRC", "ReasonCode", "Text", "Addresses_Id", "WA1_GRC",
                                    "WA2_XCoordinate"}));
    EXPECT_EQ(trial.text(0).toUInt(), nowhere);
    EXPECT_EQ(trial.text(1), QStringLiteral("00"));
    EXPECT_EQ(trial.text(4).toUInt(), nowhere);
    EXPECT_EQ(trial.text(5), QStringLiteral("00"));
    EXPECT_FALSE(trial.text(6).isEmpty());
    ASSERT_NE(Model().Trial(row), nullptr);
    EXPECT_TRUE(Model().Trial(row)->Accepted);
    if (textFiles) {
        EXPECT_THAT(Slurp(ErrorFile()), HasSubstr("\"NOWHERE STREET\""));
        EXPECT_EQ(FileIds(OutputFile(), 0).size(),
                  static_cast<std::size_t>(std::stoi(One("SELECT COUNT(*) FROM Addresses")) - rejected));
    } else {
        EXPECT_EQ(One("SELECT StreetName FROM FixErr WHERE BadRecordId = " + std::to_string(nowhere)),
                  "NOWHERE STREET");
    }

    // Save and Re-run: the corrected row moves to the output with its record id; the others stay.
    ClickWidget(Rejects().RerunButton());
    ASSERT_TRUE(WaitFor([&] { return !Page().Running(); }, 300000));
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> l;
        for (const QString& line : Page().MessageLines()) {
            l.push_back(line.toStdString());
        }
        return l;
    }();
    EXPECT_THAT(lines, Contains("Re-run complete!")) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines, Contains(std::to_string(rejected) + " rows re-run, 1 now accepted, " +
                                std::to_string(rejected - 1) + " still rejected."));
    ASSERT_TRUE(WaitForRejects());
    EXPECT_FALSE(Rejects().HasUnsavedEdits());
    EXPECT_EQ(Model().rowCount(), rejected - 1);
    EXPECT_EQ(Rejects().RowOf(nowhere), -1);
    EXPECT_GE(Rejects().RowOf(outOfRange), 0);
    if (textFiles) {
        const std::vector<long> moved = FileIds(OutputFile(), 0);
        EXPECT_TRUE(std::binary_search(moved.begin(), moved.end(), nowhere));
        const std::vector<long> left = FileIds(ErrorFile(), 2);
        EXPECT_EQ(left.size(), static_cast<std::size_t>(rejected - 1));
        EXPECT_FALSE(std::binary_search(left.begin(), left.end(), nowhere));
        EXPECT_TRUE(std::binary_search(left.begin(), left.end(), outOfRange));
    } else {
        EXPECT_EQ(One("SELECT WA1_GRC FROM FixOut WHERE RecordId = " + std::to_string(nowhere)), "00");
        EXPECT_EQ(One("SELECT COUNT(*) FROM FixErr WHERE BadRecordId = " + std::to_string(nowhere)), "0");
        EXPECT_EQ(One("SELECT COUNT(*) FROM FixErr"), std::to_string(rejected - 1));
        EXPECT_EQ(One("SELECT StreetName FROM FixErr WHERE BadRecordId = " + std::to_string(outOfRange)),
                  "1 STREET");
    }
    EXPECT_FALSE(started.dialogs.AnyUnexpected());
}

INSTANTIATE_TEST_SUITE_P(TablesAndTextFiles, CorrectionTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("TextFiles") : std::string("Tables");
                         });

TEST_F(RejectsTest, UndoAndTheQuestionBeforeUnsavedCorrectionsAreLeft) {
    RunJob("Addresses", {"Addresses_Id", "WA1_GRC"});
    ASSERT_TRUE(WaitForRejects());
    const std::uint32_t nowhere = IdOfNote("street not found");
    const int row = Rejects().RowOf(nowhere);
    EXPECT_FALSE(Rejects().UndoButton()->isEnabled());
    Type(Cell(nowhere, 2), QStringLiteral("1 STREET"));
    Type(Cell(nowhere, 1), QStringLiteral("127"));
    EXPECT_TRUE(Rejects().UndoButton()->isEnabled());
    ClickWidget(Rejects().UndoButton());
    EXPECT_EQ(Model().Record(row).Values.at(1), "125");
    EXPECT_EQ(Model().Record(row).Values.at(2), "1 STREET");
    EXPECT_TRUE(Rejects().HasUnsavedEdits());
    ClickWidget(Rejects().UndoButton());
    EXPECT_EQ(Model().Record(row).Values.at(2), "NOWHERE STREET");
    EXPECT_FALSE(Rejects().HasUnsavedEdits());
    EXPECT_FALSE(Rejects().UndoButton()->isEnabled());

    // Typing a value back to what was read is no correction either.
    Type(Cell(nowhere, 2), QStringLiteral("X"));
    Type(Cell(nowhere, 2), QStringLiteral("NOWHERE STREET"));
    EXPECT_FALSE(Rejects().HasUnsavedEdits());

    Type(Cell(nowhere, 2), QStringLiteral("1 STREET"));
    started.dialogs.Forget();
    // Back asks; No stays with the corrections, Yes leaves them.
    started.dialogs.AnswerButton(No);
    ClickWidget(wizard.BackPushButton());
    ASSERT_EQ(started.dialogs.Questions().size(), 1u);
    EXPECT_EQ(started.dialogs.Questions()[0].Text,
              "The rejected rows have corrections that are not saved. Leave them unsaved?");
    EXPECT_EQ(started.dialogs.Questions()[0].ButtonsShown, Yes | No);
    EXPECT_EQ(wizard.CurrentIndex(), FunctionProcessingPageIndex);
    EXPECT_TRUE(Rejects().HasUnsavedEdits());
    // Closing the wizard asks too.
    started.dialogs.AnswerButton(No);
    wizard.reject();
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(started.dialogs.Questions().size(), 2u);
    started.dialogs.AnswerButton(Yes);
    ClickWidget(wizard.BackPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);
    EXPECT_FALSE(started.dialogs.AnyUnexpected());
    // Nothing was written.
    EXPECT_EQ(One("SELECT StreetName FROM FixErr WHERE BadRecordId = " + std::to_string(nowhere)),
              "NOWHERE STREET");
}

// The engine of a trial and of a re-run answers in a worker process: one that crashes on a corrected row
// (the test engine, told to crash on a street) ends the trial or the re-run with a message, and the wizard
// goes on with the person's corrections; the re-run's group goes back, every row in exactly one place.
TEST_F(RejectsTest, AnEngineThatCrashesOnACorrectedRowLeavesTheWizardAndTheRows) {
    RunJob("Addresses", {"Addresses_Id", "WA1_GRC"});
    ASSERT_TRUE(WaitForRejects());
    const std::uint32_t nowhere = IdOfNote("street not found");
    const int rejected = Model().rowCount();
    const std::string accepted = One("SELECT COUNT(*) FROM FixOut");
    Type(Cell(nowhere, 2), QStringLiteral("ZZCRASH AVENUE"));

    // The workers this process starts load the test engine; this process keeps its own.
    struct CrashingWorkers {
        CrashingWorkers() {
            setenv("LD_LIBRARY_PATH", QELTRAQ_COST_ENGINE_DIR, 1);
            setenv("QELTRAQ_ENGINE_WORKER", QELTRAQ_ENGINE_WORKER_EXE, 1);
            setenv("QELTRAQ_TEST_ENGINE_CRASH_ON", "ZZCRASH", 1);
        }
        ~CrashingWorkers() {
            for (const char* name :
                 {"LD_LIBRARY_PATH", "QELTRAQ_ENGINE_WORKER", "QELTRAQ_TEST_ENGINE_CRASH_ON"}) {
                unsetenv(name);
            }
        }
    } crashing;

    started.dialogs.Forget();
    started.dialogs.AnswerButton(Ok);
    SelectRow(nowhere);
    ClickWidget(Rejects().TryButton());
    ASSERT_EQ(started.dialogs.Questions().size(), 1u);
    EXPECT_THAT(
        started.dialogs.Questions()[0].Text,
        HasSubstr("The geocoding engine failed on tried row 1: its worker process ended on signal 11"));
    EXPECT_TRUE(Rejects().HasUnsavedEdits());
    EXPECT_EQ(Model().Record(Rejects().RowOf(nowhere)).Values.at(2), "ZZCRASH AVENUE");

    ClickWidget(Rejects().RerunButton());
    ASSERT_TRUE(WaitFor([&] { return !Page().Running(); }, 300000));
    EXPECT_THAT(Page().MessageLines().join(QLatin1Char('\n')).toStdString(),
                HasSubstr("The geocoding engine failed on record " + std::to_string(nowhere) +
                          ": its worker process ended on signal 11"));
    EXPECT_EQ(One("SELECT COUNT(*) FROM FixErr"), std::to_string(rejected));
    EXPECT_EQ(One("SELECT COUNT(*) FROM FixOut"), accepted);
    // The correction was saved before the re-run began.
    EXPECT_EQ(One("SELECT StreetName FROM FixErr WHERE BadRecordId = " + std::to_string(nowhere)),
              "ZZCRASH AVENUE");
}

TEST_F(RejectsTest, FilterByCodesByTextAndByABarOfTheChart) {
    RunJob("Addresses", {"Addresses_Id", "WA1_GRC"});
    ASSERT_TRUE(WaitForRejects());
    ASSERT_TRUE(WaitFor([&] { return !Page().Results()->Reading(); }));
    const ResultsView& results = *Page().Results();
    ASSERT_GE(results.RejectKeys().size(), 2);
    const int all = Model().rowCount();
    // One entry per combination of codes, and one for all.
    EXPECT_EQ(Rejects().CodeList()->count(), results.RejectKeys().size() + 1);
    for (int bar = 0; bar < results.RejectKeys().size(); ++bar) {
        Page().Results()->ClickBar(bar);
        EXPECT_EQ(Page().Tabs()->currentIndex(), ProcessingPage::RejectsTab);
        EXPECT_EQ(Rejects().CodeList()->currentData().toString(), results.RejectKeys().at(bar));
        const int shown = Rejects().Filter()->rowCount();
        EXPECT_EQ(static_cast<std::uint32_t>(shown), results.RejectCounts().at(static_cast<std::size_t>(bar)))
            << results.RejectKeys().at(bar).toStdString();
        for (int r = 0; r < shown; ++r) {
            EXPECT_EQ(Model().CodeKey(Rejects().Filter()->mapToSource(Rejects().Filter()->index(r, 0)).row()),
                      results.RejectKeys().at(bar));
        }
    }
    Rejects().CodeList()->setCurrentIndex(0);
    EXPECT_EQ(Rejects().Filter()->rowCount(), all);
    QTest::keyClicks(Rejects().TextBox(), QStringLiteral("nowhere"));
    ASSERT_EQ(Rejects().Filter()->rowCount(), 1);
    EXPECT_EQ(Model().Record(Rejects().Filter()->mapToSource(Rejects().Filter()->index(0, 0)).row()).RecordId,
              IdOfNote("street not found"));
}

// A table of many rejected rows (every row's street unknown), in the address layout.
class ManyRejectsTest : public RejectsTest {
  protected:
    void MakeTable(int rows) {
        odbc::Statement statement = connection.NewStatement();
        statement.ExecuteDirect(
            "CREATE TABLE Many (Id INTEGER, HouseNumber TEXT, StreetName TEXT, Borough TEXT)");
        odbc::Statement fill = connection.NewStatement();
        fill.ExecuteDirect(
            "INSERT INTO Many WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(rows) + ") SELECT i, '125', 'NOWHERE STREET', '1' FROM n");
    }
};

TEST_F(ManyRejectsTest, AHundredThousandRejectsAreReadWhileTheWindowsEventsGoOn) {
    MakeTable(100000);
    RunJob("Many", {"Many_Id", "WA1_GRC"});
    ASSERT_TRUE(Rejects().Loading());
    // A timer set now fires before the last row is read: the reading goes in slices.
    bool fired = false;
    bool loadingWhenFired = false;
    QTimer::singleShot(0, [&] {
        fired = true;
        loadingWhenFired = Rejects().Loading();
    });
    ASSERT_TRUE(WaitForRejects());
    EXPECT_TRUE(fired);
    EXPECT_TRUE(loadingWhenFired);
    EXPECT_EQ(Model().rowCount(), 100000);
    EXPECT_EQ(Model().Record(99999).RecordId, 100000u);
}

TEST_F(ManyRejectsTest, ACancelledRerunLeavesEveryRowInExactlyOnePlace) {
    constexpr int Rows = 30000;
    MakeTable(Rows);
    RunJob("Many", {"Many_Id", "WA1_GRC"});
    ASSERT_TRUE(WaitForRejects());
    ASSERT_EQ(Model().rowCount(), Rows);
    // Every row corrected (as if typed in before), so that each one the re-run reaches moves.
    odbc::Statement statement = connection.NewStatement();
    statement.ExecuteDirect("UPDATE FixErr SET StreetName = '1 STREET'");
    ClickWidget(Rejects().RerunButton());
    ASSERT_TRUE(Page().Running());
    EXPECT_FALSE(Rejects().TryButton()->isEnabled());
    EXPECT_FALSE(Model().flags(Model().index(0, Model().FirstInputColumn() + 2)) & Qt::ItemIsEditable);
    ASSERT_TRUE(WaitFor([&] { return Page().Progress()->value() > 100 || !Page().Running(); }));
    ClickWidget(Page().CancelButton());
    ASSERT_TRUE(WaitFor([&] { return !Page().Running(); }, 300000));
    ASSERT_TRUE(Page().LastOutcome().has_value());
    EXPECT_EQ(Page().LastOutcome()->End, JobEnd::Cancelled);
    EXPECT_THAT(Page().MessageLines(), Contains(QStringLiteral("The batch job was aborted by the user.")));

    std::vector<long> ids;
    for (const char* sql : {"SELECT RecordId FROM FixOut", "SELECT BadRecordId FROM FixErr"}) {
        for (const auto& row : QueryRows(connection, sql)) {
            ids.push_back(std::stol(row.at(0).value()));
        }
    }
    std::sort(ids.begin(), ids.end());
    std::vector<long> expected(Rows);
    for (int i = 0; i < Rows; ++i) {
        expected[static_cast<std::size_t>(i)] = i + 1;
    }
    EXPECT_EQ(ids, expected);
    const int moved = std::stoi(One("SELECT COUNT(*) FROM FixOut"));
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, Rows);
    // The grid shows what is left.
    ASSERT_TRUE(WaitForRejects());
    EXPECT_EQ(Model().rowCount(), Rows - moved);
}

} // namespace
} // namespace qeltraq::test
