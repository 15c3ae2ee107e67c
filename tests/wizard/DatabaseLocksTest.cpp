// The wizard keeps its SQLite locks whatever the person does. SQLite's locks are POSIX advisory locks: they
// belong to the process, and closing any descriptor of the database file (or of its -wal and -shm files) in
// the process releases all of them. Another program then believes it is alone, checkpoints and deletes the
// write-ahead log the wizard still writes into, and the wizard's pages later overwrite that program's
// committed rows. A real file dialog listing the database's folder must therefore leave every lock in place
// while a second program writes, and after a job and the wizard's exit every committed row of both is there.

#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/wizard/WizardHarness.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/ProcessingPage.h"
#include "wizard/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;

// The POSIX locks this process holds, as "kind range inode" (without the kernel's running number), sorted.
std::vector<std::string> OurLocks() {
    std::ifstream in("/proc/locks");
    std::vector<std::string> locks;
    const std::string pid = std::to_string(getpid());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string number, klass, advisory, kind, owner, inode, start, end;
        fields >> number >> klass >> advisory >> kind >> owner >> inode >> start >> end;
        if (klass == "POSIX" && owner == pid) {
            locks.push_back(kind + " " + start + "-" + end + " " + inode);
        }
    }
    std::sort(locks.begin(), locks.end());
    return locks;
}

// Another program's write: the sqlite3 shell, a process of its own, as QGIS or qeltraq-batch would be.
void OtherProgramWrites(const std::string& file, const std::string& sql) {
    const std::string command = "sqlite3 '" + file + "' \"" + sql + "\" >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Runs the program's open-file dialog on FOLDER; while it lists the folder (the database's type and icon
// asked for), WHILE_OPEN runs; then the person cancels.
void BrowseAndCancel(const std::string& folder, const std::string& database,
                     const std::function<void()>& whileOpen) {
    bool listed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(folder));
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // Listed once the database's row carries the type the dialog shows for it.
        listed = WaitFor(
            [&] {
                const QModelIndex index = model->index(QString::fromStdString(database));
                return index.isValid() && !model->type(index).isEmpty() && !model->fileIcon(index).isNull();
            },
            20000);
        // The details view asks for every column of every row too.
        dialog->setViewMode(QFileDialog::Detail);
        WaitFor([] { return false; }, 500);
        whileOpen();
        dialog->reject();
    });
    // Started in the database's folder too, so that the dialog lists it from its first moment.
    const std::filesystem::path wasCurrent = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    QtDialogs dialogs;
    EXPECT_FALSE(dialogs.OpenFile("Open", {"TRAQ Input Configuration Files", {"*.TQI"}}, "TQI").has_value());
    std::filesystem::current_path(wasCurrent);
    EXPECT_TRUE(listed);
}

TEST(DatabaseLocksTest, AFileDialogKeepsTheLocksAndEveryCommittedRowSurvives) {
    SampleDatabase sample;
    const std::string database = sample.File("sample.sqlite");
    const std::string folder = std::filesystem::path(database).parent_path().string();
    // Write-ahead logging, as a database shared with a desktop GIS usually runs.
    OtherProgramWrites(database, "PRAGMA journal_mode=WAL;");

    auto started = std::make_unique<StartedWizard>(sample.ConnectionString());
    const std::vector<std::string> before = OurLocks();
    ASSERT_FALSE(before.empty()) << "an open WAL connection holds its shared-memory lock";

    BrowseAndCancel(folder, database, [&] {
        OtherProgramWrites(database, "CREATE TABLE Meanwhile(Id INTEGER); INSERT INTO Meanwhile VALUES (1);");
    });
    EXPECT_EQ(OurLocks(), before);
    // The next program to come and go finds the wizard still there and leaves its log alone.
    OtherProgramWrites(database, "INSERT INTO Meanwhile VALUES (2);");

    // A job on the wizard's connection, as Start runs it.
    started->app.Output() = AddressJobOutput("Addresses", "WizOut", "WizErr");
    started->ShowPage(AddressJobConfig("Addresses"), FunctionProcessingPageIndex);
    auto* page = started->wizard->PageAs<ProcessingPage>(FunctionProcessingPageIndex);
    ClickWidget(page->StartButton());
    ASSERT_TRUE(WaitFor([&] { return !page->Running(); }, 120000));
    ASSERT_TRUE(page->LastOutcome().has_value());
    EXPECT_EQ(page->LastOutcome()->End, JobEnd::Completed);
    const std::uint64_t processed = page->LastOutcome()->RowsProcessed;
    OtherProgramWrites(database, "INSERT INTO Meanwhile VALUES (3);");
    started.reset(); // the wizard exits

    odbc::Environment environment;
    odbc::Connection connection(environment);
    connection.Open(sample.ConnectionString());
    EXPECT_EQ(QueryRows(connection, "PRAGMA integrity_check").at(0).at(0), "ok");
    EXPECT_EQ(QueryRows(connection, "SELECT group_concat(Id) FROM Meanwhile").at(0).at(0), "1,2,3");
    const auto written =
        QueryRows(connection, "SELECT (SELECT COUNT(*) FROM WizOut) + (SELECT COUNT(*) FROM WizErr)");
    EXPECT_EQ(written.at(0).at(0), std::to_string(processed));
    EXPECT_GT(processed, 0U);
}

// The database file (or its write-ahead log) picked in a file dialog is refused before anything opens it:
// saved over, the database would be gone; only read as a job file, the locks would be.
TEST(DatabaseLocksTest, TheDatabaseFileIsRefusedInTheFileDialogs) {
    SampleDatabase sample;
    const std::string database = sample.File("sample.sqlite");
    OtherProgramWrites(database, "PRAGMA journal_mode=WAL;");
    StartedWizard started(sample.ConnectionString());
    const std::vector<std::string> before = OurLocks();
    started.app.Output() = AddressJobOutput("Addresses", "WizOut", "WizErr");
    started.ShowPage(AddressJobConfig("Addresses"), OutputConfigurationPageIndex);
    auto* page = started.wizard->PageAs<OutputConfigurationPage>(OutputConfigurationPageIndex);

    // Saved: refused, asked again, saved where the person then says.
    const std::string saved = sample.File("job.TQO");
    started.dialogs.AnswerFile(sample.File(
        "../" + std::filesystem::path(database).parent_path().filename().string() + "/sample.sqlite"));
    started.dialogs.AnswerButton(Ok);
    started.dialogs.AnswerFile(saved);
    started.dialogs.AnswerButton(Ok);
    ClickWidget(page->SaveButton());
    const auto& asked = started.dialogs.Questions();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[1].IconShown, Icon::Exclamation);
    EXPECT_THAT(asked[1].Text, ::testing::HasSubstr("is the database the wizard works on"));
    EXPECT_EQ(asked[3].Text, "File " + saved + " successfully saved.");

    // Opened: the write-ahead log is refused too; the person then cancels.
    started.dialogs.Forget();
    started.dialogs.AnswerFile(database + "-wal");
    started.dialogs.AnswerButton(Ok);
    started.dialogs.AnswerFile(std::nullopt);
    ClickWidget(page->LoadButton());
    ASSERT_EQ(started.dialogs.Questions().size(), 3u);
    EXPECT_THAT(started.dialogs.Questions()[1].Text, ::testing::HasSubstr(database + "-wal is the database"));

    EXPECT_EQ(OurLocks(), before);
    odbc::Environment environment;
    odbc::Connection connection(environment);
    connection.Open(sample.ConnectionString());
    EXPECT_EQ(QueryRows(connection, "PRAGMA integrity_check").at(0).at(0), "ok");
}

} // namespace
} // namespace qeltraq::test
