// The processing page: its buttons on arrival, while a job runs on the worker thread and after
// it; a whole F1E job on the sample database run with Start; Cancel in the middle of a 100,000-row job; an
// empty table; a save dialog asked from the job's thread shown on the window's thread.

#include "job/Job.h"
#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/wizard/WizardHarness.h"
#include "wizard/FunctionSelectionPage.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/ProcessingPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Copies the page's message lines into std::string so gmock matchers such as Contains can compare
// them with string literals and with counts built from Count.
std::vector<std::string> Lines(const ProcessingPage& page) {
    std::vector<std::string> lines;
    for (const QString& line : page.MessageLines()) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

// Ends every line with "\n", so one HasSubstr can check several consecutive lines; for example
// "records.\n\nThe batch" matches only when an empty message line sits between the two messages.
std::string Joined(const ProcessingPage& page) {
    std::string text;
    for (const std::string& line : Lines(page)) {
        text += line + "\n";
    }
    return text;
}

// The members are built in their declaration order: sample first, so its connection string exists
// when started is built, then dir, then started, and last wizard, which binds to the wizard that
// started owns.
class ProcessingTest : public ::testing::Test {
  protected:
    // The count is handed to SampleDatabase. It is zero by default. CancelTest passes 100000 and
    // later expects that many rows as the progress maximum of table Big.
    explicit ProcessingTest(long long bigAddresses = 0)
        : sample(bigAddresses), started(sample.ConnectionString()), wizard(*started.wizard) {}

    // Looks the page up again on each call rather than caching a pointer.
    ProcessingPage& Page() { return *wizard.PageAs<ProcessingPage>(FunctionProcessingPageIndex); }
    void Click(QWidget* w) { ClickWidget(w); }

    // The job reaches the processing page as a user would with job files: the .TQI through "&Load
    // Configuration" and Browse, Next through the pages, the .TQO with "&Load Output Configuration".
    void ReachProcessingPage(const Configuration& config, const OutputConfiguration& output) {
        // Both job files go into the test's temporary directory, so each test gets fresh copies.
        const std::string tqi = dir.File("job.TQI");
        const std::string tqo = dir.File("job.TQO");
        ASSERT_TRUE(config.SaveFile(tqi));
        ASSERT_TRUE(output.SaveFile(tqo));
        auto* selection = wizard.PageAs<FunctionSelectionPage>(FunctionSelectionPageIndex);
        // Each scripted answer is queued before the click that opens its dialog, because the
        // dialog takes the next queued answer when it appears. Here the .TQI path is queued before
        // Browse.
        Click(selection->LoadCheck());
        started.dialogs.AnswerFile(tqi);
        Click(selection->BrowseButton());
        Click(wizard.NextPushButton()); // setup page
        // The setup page depends on the loaded function id, so this check shows that the .TQI was
        // really loaded.
        ASSERT_EQ(wizard.CurrentIndex(), SetupPageFor(config.FunctionId.Value));
        Click(wizard.NextPushButton()); // general options
        Click(wizard.NextPushButton()); // output configuration
        ASSERT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);
        auto* outputPage = wizard.PageAs<OutputConfigurationPage>(OutputConfigurationPageIndex);
        started.dialogs.AnswerFile(tqo);
        // The Ok is queued with the file because loading the .TQO shows a confirmation box right
        // after the file dialog.
        started.dialogs.AnswerButton(Ok); // "File ... successfully loaded."
        Click(outputPage->LoadButton());
        // In text mode the loaded names are answered again through the two browse dialogs, error
        // file first and then output file, matching the order of the clicks.
        if (output.WriteToTextFiles != 0) {
            // A loaded text-mode job names its files again with the browse buttons.
            started.dialogs.AnswerFile(output.ErrorTableName);
            Click(outputPage->ErrorBrowseButton());
            started.dialogs.AnswerFile(output.OutputTableName);
            Click(outputPage->OutputBrowseButton());
        }
        Click(wizard.NextPushButton());
        // On failure, prints the text of the last message box to show which dialog was not
        // scripted.
        ASSERT_FALSE(started.dialogs.AnyUnexpected()) << started.dialogs.MessageTexts().back();
        ASSERT_EQ(wizard.CurrentIndex(), FunctionProcessingPageIndex);
    }

    // The default timeout of 120000 ms gives a whole job two minutes before the test fails.
    bool WaitForEnd(int timeoutMs = 120000) {
        return WaitFor([&] { return !Page().Running(); }, timeoutMs);
    }

    // Opens a separate connection so the check sees what the job committed. It returns the first
    // column of the first row as text, or "NULL", so the result can be spliced into expected
    // message lines.
    std::string Count(const std::string& sql) {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        connection.Open(sample.ConnectionString());
        return QueryRows(connection, sql).at(0).at(0).value_or("NULL");
    }

    // The page's state once no job runs: Start and Back usable, Cancel not, Next never usable.
    // Finish is usable only when finished is true, that is, after a job that completed.
    void ExpectIdle(bool finished) {
        EXPECT_TRUE(Page().StartButton()->isEnabled());
        EXPECT_FALSE(Page().CancelButton()->isEnabled());
        EXPECT_TRUE(wizard.BackPushButton()->isEnabled());
        EXPECT_EQ(wizard.FinishPushButton()->isVisible() && wizard.FinishPushButton()->isEnabled(), finished);
        EXPECT_FALSE(wizard.NextPushButton()->isVisible() && wizard.NextPushButton()->isEnabled());
        EXPECT_TRUE(wizard.CancelPushButton()->isEnabled());
    }

    SampleDatabase sample;
    TempDir dir;
    StartedWizard started;
    Wizard& wizard;
};

// Checks the state right after arrival: Start is the only action on the page, with no messages and
// no progress yet.
TEST_F(ProcessingTest, OnArrivalOnlyBackAndStart) {
    ReachProcessingPage(AddressJobConfig("Addresses"), AddressJobOutput("Addresses", "WizOut", "WizErr"));
    EXPECT_EQ(wizard.windowTitle().toStdString(), "TRAQ Corvel Edition -- Function Processing");
    EXPECT_TRUE(Page().StartButton()->isEnabled());
    EXPECT_FALSE(Page().CancelButton()->isEnabled());
    EXPECT_TRUE(wizard.BackPushButton()->isEnabled());
    EXPECT_FALSE(wizard.NextPushButton()->isEnabled());
    EXPECT_FALSE(wizard.FinishPushButton()->isVisible());
    EXPECT_EQ(Page().Messages()->count(), 0);
    EXPECT_EQ(Page().Progress()->value(), 0);
    EXPECT_EQ(Page().StartButton()->text(), QStringLiteral("&Start"));
    EXPECT_EQ(Page().CancelButton()->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(Page().Messages()->selectionMode(), QAbstractItemView::NoSelection);
}

TEST_F(ProcessingTest, AWholeF1EJobRunFromStart) {
    ReachProcessingPage(AddressJobConfig("Addresses"), AddressJobOutput("Addresses", "WizOut", "WizErr"));
    // The job may already have ended by the time the click returns, so the running-state checks
    // apply only while Running() is still true.
    Click(Page().StartButton());
    // While it runs: Start disabled, Cancel enabled, no wizard button usable, Finish shown disabled.
    if (Page().Running()) {
        EXPECT_FALSE(Page().StartButton()->isEnabled());
        EXPECT_TRUE(Page().CancelButton()->isEnabled());
        EXPECT_FALSE(wizard.BackPushButton()->isEnabled());
        EXPECT_TRUE(wizard.FinishPushButton()->isVisible());
        EXPECT_FALSE(wizard.FinishPushButton()->isEnabled());
        EXPECT_FALSE(wizard.CancelPushButton()->isEnabled());
    }
    ASSERT_TRUE(WaitForEnd());
    const std::vector<std::string> lines = Lines(Page());
    const std::string rows = Count("SELECT COUNT(*) FROM Addresses");
    const std::string out = Count("SELECT COUNT(*) FROM WizOut");
    const std::string err = Count("SELECT COUNT(*) FROM WizErr");
    // Every input row lands in exactly one of the two tables, so the output count plus the error
    // count equals the input count.
    EXPECT_EQ(std::stol(out) + std::stol(err), std::stol(rows));
    EXPECT_THAT(lines, Contains("Processing Input Table Addresses. This table has " + rows + " records."));
    EXPECT_THAT(lines, Contains("Job complete!"));
    EXPECT_THAT(lines, Contains(rows + " records were processed."));
    EXPECT_THAT(lines, Contains("Of these, " + err + " records were rejected."));
    EXPECT_THAT(lines, Contains("Output Table WizOut generated."));
    EXPECT_THAT(lines, Contains("Error Table WizErr generated."));
    // The elapsed-time prefix assumes the run takes less than one hour.
    EXPECT_THAT(lines.back(), ::testing::StartsWith("Elapsed time is 0 days, 00 hours, "));
    // The progress bar counts rows, so after a completed job both its maximum and its value equal
    // the input row count.
    EXPECT_EQ(Page().Progress()->maximum(), std::stoi(rows));
    EXPECT_EQ(Page().Progress()->value(), std::stoi(rows));
    ExpectIdle(true);
    ASSERT_TRUE(Page().LastOutcome().has_value());
    EXPECT_EQ(Page().LastOutcome()->End, JobEnd::Completed);
    // The summary: one line per return and reason code, adding up to every row read.
    std::uint64_t summed = 0;
    // Column 2 holds a row count, column 3 a percentage and column 4 text whose tooltip repeats
    // it. The column-2 counts must add up to the number of input rows.
    for (int i = 0; i < Page().Summary()->topLevelItemCount(); ++i) {
        summed += Page().Summary()->topLevelItem(i)->text(2).toULongLong();
        EXPECT_EQ(Page().Summary()->topLevelItem(i)->toolTip(4), Page().Summary()->topLevelItem(i)->text(4));
        EXPECT_THAT(Page().Summary()->topLevelItem(i)->text(3).toStdString(), HasSubstr("%"));
    }
    EXPECT_FALSE(Page().LastOutcome()->RowsByCode.empty());
    EXPECT_EQ(summed, std::stoul(rows));
    EXPECT_EQ(Page().LastOutcome()->RowsRejected, std::stoul(err));

    // Finish ends the wizard.
    Click(wizard.FinishPushButton());
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

// A second Start would drop the tables of the first run, and any corrections typed into the error table:
// it asks once, and offers the re-run of the rejects instead.
TEST_F(ProcessingTest, StartAgainAsksOnceAndOffersTheRerunOfTheRejects) {
    // A first complete run supplies the tables that the second Start would replace.
    ReachProcessingPage(AddressJobConfig("Addresses"), AddressJobOutput("Addresses", "WizOut", "WizErr"));
    Click(Page().StartButton());
    ASSERT_TRUE(WaitForEnd());
    const std::string rows = Count("SELECT COUNT(*) FROM Addresses");
    const std::string first = Count("SELECT COUNT(*) FROM WizOut");
    const std::string rejected = Count("SELECT COUNT(*) FROM WizErr");
    // The re-run branch below needs at least one rejected row to have anything to process.
    ASSERT_GT(std::stol(rejected), 0) << "the sample has rows the engine rejects";
    // A correction typed into the error table, which a whole run would drop.
    {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        connection.Open(sample.ConnectionString());
        // Marks one error row so the test can tell later whether the error table was kept or
        // dropped.
        connection.Execute(
            "UPDATE WizErr SET ReasonCode = 'typed' WHERE BadRecordId = (SELECT MIN(BadRecordId) "
            "FROM WizErr)");
    }

    // Cancel: nothing runs, nothing is replaced.
    started.dialogs.Forget();
    started.dialogs.AnswerButton(Cancel);
    Click(Page().StartButton());
    EXPECT_FALSE(Page().Running());
    ASSERT_EQ(started.dialogs.Questions().size(), 1U);
    const auto& asked = started.dialogs.Questions().front();
    EXPECT_EQ(asked.Caption, "Start Again");
    EXPECT_EQ(asked.ButtonsShown, Yes | No | Cancel);
    EXPECT_EQ(asked.DefaultButton, Cancel);
    EXPECT_THAT(asked.Text, HasSubstr("WizOut"));
    EXPECT_THAT(asked.Text, HasSubstr("WizErr"));
    // Cancel leaves the error table as it was, including the typed correction.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM WizErr WHERE ReasonCode = 'typed'"), "1");
    ExpectIdle(true);

    // Yes: the rejects alone go through the engine again; the rest of the output stays.
    started.dialogs.AnswerButton(Yes);
    Click(Page().StartButton());
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(Page().LastOutcome().has_value());
    // The re-run reads only the rows rejected by the first run.
    EXPECT_EQ(Page().LastOutcome()->RowsProcessed, std::stoul(rejected));
    EXPECT_EQ(std::stol(Count("SELECT COUNT(*) FROM WizOut")) +
                  std::stol(Count("SELECT COUNT(*) FROM WizErr")),
              std::stol(rows));
    // Re-run rows that now pass join the output, so it can only grow. Together the two tables
    // still hold every input row.
    EXPECT_GE(std::stol(Count("SELECT COUNT(*) FROM WizOut")), std::stol(first));

    // No: the whole job again, its tables replaced; the messages of the earlier runs are gone.
    started.dialogs.AnswerButton(No);
    Click(Page().StartButton());
    ASSERT_TRUE(WaitForEnd());
    // Answering No runs the whole input again and rebuilds both tables, so their counts return to
    // those of the first run.
    EXPECT_EQ(Page().LastOutcome()->RowsProcessed, std::stoul(rows));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM WizOut"), first);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM WizErr"), rejected);
    const std::vector<std::string> lines = Lines(Page());
    // Exactly one "Job complete!" after three runs shows that the message list is cleared when a
    // run starts.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Job complete!")), 1);
    EXPECT_FALSE(started.dialogs.AnyUnexpected());
    EXPECT_EQ(started.dialogs.AnswersLeft(), 0U);

    // Arriving at the page again (the output page has asked about the tables in use by then): no question.
    wizard.SetActivePage(OutputConfigurationPageIndex);
    wizard.SetActivePage(FunctionProcessingPageIndex);
    started.dialogs.Forget();
    Click(Page().StartButton());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(started.dialogs.Questions().empty());
}

TEST_F(ProcessingTest, AnEmptyTableEndsTheJobWithBackOnly) {
    {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        odbc::Diagnostic diag;
        ASSERT_NO_THROW(connection.Open(sample.ConnectionString()));
        connection.Execute(
            "CREATE TABLE EmptyInput (Id INTEGER, HouseNumber TEXT, StreetName TEXT, Borough TEXT)");
    }
    // Leaving for the selection page reloads its table list, so the table created just above can
    // be chosen.
    wizard.SetActivePage(FunctionSelectionPageIndex); // the table list is filled again
    ReachProcessingPage(AddressJobConfig("EmptyInput"), AddressJobOutput("EmptyInput", "WizOut", "WizErr"));
    Click(Page().StartButton());
    ASSERT_TRUE(WaitForEnd());
    const std::string text = Joined(Page());
    // The empty line after the error message comes before the abort notice and the elapsed time.
    EXPECT_THAT(text, HasSubstr("Error: Input Table EmptyInput has no records.\n\n"
                                "The batch job was aborted before having completed.\nElapsed time is "));
    // An aborted job leaves Finish unusable.
    ExpectIdle(false);
    EXPECT_NE(Page().LastOutcome()->End, JobEnd::Completed);
}

TEST_F(ProcessingTest, BackFromTheProcessingPageGoesToTheOutputPageWithNext) {
    ReachProcessingPage(AddressJobConfig("Addresses"), AddressJobOutput("Addresses", "WizOut", "WizErr"));
    Click(wizard.BackPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);
    EXPECT_TRUE(wizard.BackPushButton()->isEnabled());
    EXPECT_TRUE(wizard.NextPushButton()->isEnabled());
    EXPECT_TRUE(wizard.NextPushButton()->isVisible());
}

// An alert of a running job is a modal box on the window's thread; the job's thread waits until it is
// dismissed. Messages sent before it are in the list by then.
class ThreadRecordingBoxes : public ScriptedDialogs {
  public:
    // Records which thread shows the box, then answers it from the script as usual.
    Button MessageBox(Icon icon, const std::string& caption, const std::string& text, Buttons buttons,
                      Button defaultButton) override {
        askedOn = QThread::currentThread();
        return ScriptedDialogs::MessageBox(icon, caption, text, buttons, defaultButton);
    }
    QThread* askedOn = nullptr;
};

// Builds its own Application and Wizard, so the dialogs object that records threads handles every
// box.
TEST(ProcessingAlertTest, AnAlertFromTheJobsThreadIsShownOnTheWindowsThreadAndWaitedFor) {
    SampleDatabase sample;
    EnsureQtApplication();
    ThreadRecordingBoxes dialogs;
    // The welcome box appears during Start, so its answer must be queued before Start is called.
    dialogs.AnswerButton(Ok); // welcome
    Application app(dialogs);
    ASSERT_TRUE(app.Start(sample.ConnectionString()));
    Wizard wizard(app);
    auto* page = wizard.PageAs<ProcessingPage>(FunctionProcessingPageIndex);
    dialogs.AnswerButton(Ok); // the alert
    std::atomic<bool> done{false};
    // The worker stands in for the job's thread: it sends a message and then an alert, and it
    // blocks in Alert until the box is answered.
    std::thread worker([&] {
        page->RunObserver().Message("before the alert");
        page->RunObserver().Alert("SQLState:22002\n", "F3: GetFieldData");
        done = true;
    });
    // The main thread waits at most 10 seconds for the worker to get past the alert.
    const bool answered = WaitFor([&] { return done.load(); }, 10000);
    // The worker is joined before the assertion, because a std::thread destroyed while still
    // joinable calls std::terminate.
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(dialogs.askedOn, QApplication::instance()->thread());
    const auto& box = dialogs.Questions().back();
    EXPECT_EQ(box.Caption, "F3: GetFieldData");
    EXPECT_EQ(box.Text, "SQLState:22002\n");
    EXPECT_EQ(box.ButtonsShown, Ok);
    // The message sent before the alert is already in the list when the worker returns, and the
    // alert itself adds no line.
    EXPECT_EQ(page->MessageLines(), QStringList{QStringLiteral("before the alert")});
}

TEST_F(ProcessingTest, AListFileOfATextModeRunIsAskedForOnTheWindowsThread) {
    // Builds an F1A configuration field by field, each as a value paired with 1, with the extended
    // list written to a file.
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
    config.ExtendedListTable = {"F1AList.txt", 1};
    config.StreetByName = {1, 1};
    // The output and error names are paths in the temporary directory because this job writes text
    // files.
    OutputConfiguration output = AddressJobOutput("Addresses", dir.File("out.txt"), dir.File("err.txt"));
    output.WriteToTextFiles = 1;
    ReachProcessingPage(config, output);
    const std::string list = dir.File("chosen-list.txt");
    started.dialogs.Forget();
    // The job first shows a notice asking for a filename and then the save dialog, so Ok is queued
    // before the file.
    started.dialogs.AnswerButton(Ok); // the list's notice
    started.dialogs.AnswerFile(list);
    // The test runs on the window's thread, so every question must be recorded with this id.
    const std::thread::id windowThread = std::this_thread::get_id();
    Click(Page().StartButton());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_THAT(Lines(Page()), Contains("Job complete!")) << Joined(Page());
    EXPECT_THAT(Lines(Page()), Contains("Opened F1A extended data file " + list));
    bool askedForTheFile = false;
    for (const auto& asked : started.dialogs.Questions()) {
        EXPECT_EQ(asked.Thread, windowThread) << asked.Caption;
        EXPECT_FALSE(asked.Unexpected) << asked.Caption << ": " << asked.Text;
        askedForTheFile |= asked.What == ScriptedDialogs::Kind::SaveFile;
    }
    EXPECT_TRUE(askedForTheFile);
    // Question 0 is the notice and question 1 is the save dialog. AnswersLeft of zero shows that
    // both queued answers were used.
    ASSERT_GE(started.dialogs.Questions().size(), 2u);
    EXPECT_EQ(started.dialogs.Questions()[0].Text, "Please specify a filename for the Address Range list.");
    EXPECT_EQ(started.dialogs.Questions()[0].ButtonsShown, Ok);
    EXPECT_EQ(started.dialogs.Questions()[1].What, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(started.dialogs.AnswersLeft(), 0u);
    // std::filesystem::file_size throws if the file is missing, so this also checks that the list
    // was written to the chosen path.
    EXPECT_TRUE(std::filesystem::file_size(list) > 0);
}

// Runs the same fixture with 100000 as the sample's count, giving a job long enough to cancel
// partway.
class CancelTest : public ProcessingTest {
  protected:
    CancelTest() : ProcessingTest(100000) {}
};

TEST_F(CancelTest, CancelInTheMiddleOfA100000RowJobKeepsTheRowsWritten) {
    ReachProcessingPage(AddressJobConfig("Big"), AddressJobOutput("Big", "BigOut", "BigErr"));
    Click(Page().StartButton());
    // The window stays responsive while the rows are read.
    ASSERT_TRUE(WaitFor([&] { return Page().Progress()->value() >= 2000 || !Page().Running(); }));
    ASSERT_TRUE(Page().Running()) << Joined(Page());
    EXPECT_EQ(Page().Progress()->maximum(), 100000);
    Click(Page().CancelButton());
    // Cancel is disabled as soon as it is clicked, before the worker has stopped.
    EXPECT_FALSE(Page().CancelButton()->isEnabled());
    ASSERT_TRUE(WaitForEnd());
    const std::string text = Joined(Page());
    EXPECT_THAT(text, HasSubstr("\n\nThe batch job was aborted by the user.\nElapsed time is "));
    EXPECT_THAT(text, Not(HasSubstr("Job complete!")));
    ExpectIdle(false);
    EXPECT_EQ(Page().LastOutcome()->End, JobEnd::Cancelled);
    // Rows written before the cancel stay in the output table: some, but not all of them.
    const long written = std::stol(Count("SELECT COUNT(*) FROM BigOut"));
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 100000);

    // Start again offers to resume; resumed, the job ends with every row once, by its own record id.
    started.dialogs.AnswerButton(Yes);
    Click(Page().StartButton());
    ASSERT_FALSE(started.dialogs.AnyUnexpected());
    EXPECT_THAT(started.dialogs.MessageTexts().back(), HasSubstr("Yes: Resume it where it stopped."));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_THAT(Joined(Page()), HasSubstr("Resuming the stopped job after record "));
    EXPECT_EQ(Page().LastOutcome()->End, JobEnd::Completed);
    // A distinct count, a total count, a minimum of 1 and a maximum of 100000, all matching, show
    // that each record id from 1 to 100000 appears exactly once. The resume therefore duplicated
    // no row and skipped none.
    EXPECT_EQ(
        Count("SELECT COUNT(DISTINCT RecordId) || ' ' || MIN(RecordId) || ' ' || MAX(RecordId) || ' ' || "
              "COUNT(*) FROM BigOut"),
        "100000 1 100000 100000");
}

// A save dialog asked by a job on its worker thread is shown on the window's thread while the worker waits.
class ThreadRecordingDialogs : public ScriptedDialogs {
  public:
    // Records the thread that opens the save dialog before it returns the scripted answer.
    std::optional<std::string> SaveFile(const std::string& caption, const FileFilter& filter,
                                        const std::string& defaultExtension,
                                        const std::string& suggested) override {
        askedOn = QThread::currentThread();
        return ScriptedDialogs::SaveFile(caption, filter, defaultExtension, suggested);
    }
    QThread* askedOn = nullptr;
};

TEST(WizardPrompterTest, ASaveDialogAskedFromTheJobsThreadAppearsOnTheWindowsThread) {
    EnsureQtApplication();
    ThreadRecordingDialogs dialogs;
    dialogs.AnswerFile(std::string("/tmp/list.txt"));
    // The prompter is used on its own, without a wizard, so only the thread hop is tested.
    WizardPrompter prompter(dialogs);
    std::optional<std::string> answer;
    bool done = false;
    std::thread worker([&] {
        // The spec holds a description with its pattern, then the pattern, then "||". It is
        // followed by the default extension and the suggested name.
        answer = prompter.ChooseSaveFile("Text Files (*.txt)|*.txt||", "*.txt", "F1A.txt");
        done = true;
    });
    const bool answered = WaitFor([&] { return done; }, 10000);
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(dialogs.askedOn, QApplication::instance()->thread());
    EXPECT_EQ(answer, std::optional<std::string>("/tmp/list.txt"));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    // The scripted dialogs record the filter's description with "(*.txt)" removed, joined by "|"
    // to the suggested name.
    EXPECT_EQ(dialogs.Questions()[0].Text, "Text Files|F1A.txt");
}

TEST(WizardPrompterTest, FiltersOfTheSaveDialogs) {
    // FilterFromSpec takes the description from the first field without its parenthesised
    // patterns, and the patterns from the second field.
    const FileFilter filter = FilterFromSpec("TRAQ Input Configuration Files (*.TQI)|*.TQI||");
    EXPECT_EQ(filter.Description, "TRAQ Input Configuration Files");
    EXPECT_EQ(filter.Patterns, std::vector<std::string>{"*.TQI"});
}

} // namespace
} // namespace qeltraq::test
