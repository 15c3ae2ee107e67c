// Saved jobs without the file dialogs: a .TQI dropped on the function selection page, a .TQO dropped on the
// output page, and the recent jobs offered again in a later session.

#include "tests/wizard/WizardHarness.h"
#include "wizard/FunctionSelectionPage.h"
#include "wizard/GenericInputPage.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/RecentJobs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;

// Drags DATA over WIDGET and drops it there, as a file manager does; whether the widget took it.
bool Drop(QWidget* widget, const std::vector<std::string>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files) {
        urls << QUrl::fromLocalFile(QString::fromStdString(file));
    }
    data.setUrls(urls);
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

class JobFilesTest : public ::testing::Test {
  protected:
    JobFilesTest() : started(sample.ConnectionString()), wizard(*started.wizard) {
        QSettings().remove(QStringLiteral("recentJobs"));
    }

    FunctionSelectionPage& Selection() {
        return *wizard.PageAs<FunctionSelectionPage>(FunctionSelectionPageIndex);
    }

    SampleDatabase sample;
    TempDir dir;
    StartedWizard started;
    Wizard& wizard;
};

TEST_F(JobFilesTest, ADroppedInputConfigurationLoadsAsWithBrowse) {
    Configuration config = AddressJobConfig("Lots", "FBL");
    const std::string tqi = dir.File("dropped.TQI");
    ASSERT_TRUE(config.SaveFile(tqi));
    // Other files are not taken.
    EXPECT_FALSE(Drop(&Selection(), {dir.File("notes.txt")}));
    EXPECT_FALSE(Selection().LoadCheck()->isChecked());

    EXPECT_TRUE(Drop(&Selection(), {dir.File("notes.txt"), tqi}));
    EXPECT_TRUE(Selection().LoadCheck()->isChecked());
    EXPECT_EQ(Selection().FileBox()->text().toStdString(), tqi);
    EXPECT_EQ(Selection().TableList()->currentText(), QStringLiteral("Lots"));
    EXPECT_TRUE(Selection().RadioFor("FBL")->isChecked());
    EXPECT_EQ(started.app.Config().FunctionId.Value, "FBL");
    EXPECT_TRUE(started.dialogs.Questions().empty());
}

TEST_F(JobFilesTest, ADroppedOutputConfigurationLoadsOnTheOutputPage) {
    OutputConfiguration output = AddressJobOutput("Addresses", "DropOut", "DropErr");
    const std::string tqo = dir.File("dropped.tqo"); // any case of the extension
    ASSERT_TRUE(output.SaveFile(tqo));
    started.ShowPage(AddressJobConfig("Addresses"), OutputConfigurationPageIndex);
    auto& page = *wizard.PageAs<OutputConfigurationPage>(OutputConfigurationPageIndex);
    started.dialogs.AnswerButton(Ok);
    EXPECT_TRUE(Drop(&page, {tqo}));
    EXPECT_EQ(started.dialogs.MessageTexts(),
              std::vector<std::string>{"File " + tqo + " successfully loaded."});
    EXPECT_EQ(page.OutputNameBox()->text(), QStringLiteral("DropOut"));
    EXPECT_EQ(page.SelectedList()->count(), 2);
}

TEST_F(JobFilesTest, RecentJobsAreOfferedInTheNextSession) {
    const std::string first = dir.File("first.TQI");
    const std::string second = dir.File("second.TQI");
    ASSERT_TRUE(AddressJobConfig("Addresses", "F1A").SaveFile(first));
    ASSERT_TRUE(Drop(&Selection(), {first}));
    // A job saved from the general options page counts too.
    started.ShowPage(AddressJobConfig("AddressesByCode", "F1E"), GenericInputPageIndex);
    started.dialogs.AnswerFile(second);
    started.dialogs.AnswerButton(Ok);
    ClickWidget(wizard.PageAs<GenericInputPage>(GenericInputPageIndex)->SaveButton());
    EXPECT_EQ(RecentJobFiles(), (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));

    // A later session: the list offers both, newest first; choosing one loads it.
    StartedWizard later(sample.ConnectionString());
    auto& selection = *later.wizard->PageAs<FunctionSelectionPage>(FunctionSelectionPageIndex);
    ASSERT_EQ(selection.RecentList()->count(), 2);
    EXPECT_EQ(selection.RecentList()->itemData(0).toString().toStdString(), second);
    EXPECT_EQ(selection.RecentList()->currentIndex(), -1);
    selection.RecentList()->setCurrentIndex(1);
    emit selection.RecentList()->activated(1);
    EXPECT_TRUE(selection.LoadCheck()->isChecked());
    EXPECT_EQ(selection.FileBox()->text().toStdString(), first);
    EXPECT_TRUE(selection.RadioFor("F1A")->isChecked());
    EXPECT_EQ(later.app.Config().FunctionId.Value, "F1A");
    // Loading it put it first again.
    EXPECT_EQ(RecentJobFiles().front().toStdString(), first);

    // At most eight are kept.
    for (int i = 0; i < 10; ++i) {
        RememberJobFile(QString::fromStdString(dir.File("job" + std::to_string(i) + ".TQI")));
    }
    EXPECT_EQ(RecentJobFiles().size(), RecentJobsKept);
    EXPECT_EQ(RecentJobFiles().front().toStdString(), dir.File("job9.TQI"));
}

} // namespace
} // namespace qeltraq::test
