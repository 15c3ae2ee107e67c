// The pictures of a finished job on the processing page: the accepted rows' points by borough, read back
// from the output table or file, and the rejected rows by return and reason code with the engine's words.

#include "odbc/Odbc.h"
#include "tests/support/QueryRows.h"
#include "tests/wizard/WizardHarness.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/PointCloudView.h"
#include "wizard/ProcessingPage.h"
#include "wizard/ResultsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;
using ::testing::HasSubstr;
using ::testing::Not;

class ResultsTest : public ::testing::Test {
  protected:
    explicit ResultsTest(long long bigAddresses = 0)
        : sample(bigAddresses), started(sample.ConnectionString()), wizard(*started.wizard) {}

    ProcessingPage& Page() { return *wizard.PageAs<ProcessingPage>(FunctionProcessingPageIndex); }

    // An F1E job on TABLE whose "Custom" output holds the fields NAMES, run from Start to its end.
    void RunJob(const std::string& table, const std::vector<std::string>& names, bool textFiles = false) {
        started.ChooseCustomOutput(table, names, textFiles ? dir.File("out.txt") : "PicOut",
                                   textFiles ? dir.File("err.txt") : "PicErr", textFiles);
        ClickWidget(wizard.NextPushButton());
        ASSERT_EQ(wizard.CurrentIndex(), FunctionProcessingPageIndex);
        EXPECT_FALSE(Page().Tabs()->isTabEnabled(ProcessingPage::ResultsTab));
        ClickWidget(Page().StartButton());
        ASSERT_TRUE(WaitFor([&] { return !Page().Running(); }, 300000));
    }

    bool WaitForPoints() {
        return WaitFor([&] { return !Page().Results()->Reading(); }, 300000);
    }

    // Zooms in about the plane's point (X, Y), as a person does to pick one of the points of a crowd, and
    // clicks it.
    void ClickAt(double x, double y) {
        Page().Tabs()->setCurrentIndex(ProcessingPage::ResultsTab);
        PointCloudView* map = Page().Results()->Points();
        ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->width() > 100; }));
        const QPointF at = map->WidgetPoint(x, y);
        QWheelEvent wheel(at, map->mapToGlobal(at), QPoint(), QPoint(0, 120 * 25), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map, &wheel);
        QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, map->WidgetPoint(x, y).toPoint());
    }

    std::string PointRowText() { return Page().Results()->PointRow()->text().toStdString(); }

    std::vector<Row> Query(const std::string& sql) {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        odbc::Diagnostic diag;
        EXPECT_NO_THROW(connection.Open(sample.ConnectionString()));
        return QueryRows(connection, sql);
    }

    SampleDatabase sample;
    TempDir dir;
    StartedWizard started;
    Wizard& wizard;
};

TEST_F(ResultsTest, AcceptedRowsByBoroughAndRejectedRowsByCode) {
    RunJob("Addresses", {"Addresses_Id", "WA1_STREET1_BoroughCode", "WA2_XCoordinate", "WA2_YCoordinate"});
    ASSERT_TRUE(WaitForPoints());
    EXPECT_TRUE(Page().Tabs()->isTabEnabled(ProcessingPage::ResultsTab));
    const ResultsView& results = *Page().Results();

    // Every located accepted row is drawn, in the colour of its borough.
    const auto located = Query("SELECT substr(trim(\"WA1_STREET1_BoroughCode\"), 1, 1), COUNT(*) FROM PicOut "
                               "WHERE trim(\"WA2_XCoordinate\") <> '' GROUP BY 1");
    std::size_t total = 0;
    for (const Row& row : located) {
        const int borough = std::stoi(row.at(0).value_or("0"));
        const std::size_t count = std::stoul(row.at(1).value_or("0"));
        EXPECT_EQ(results.Points()->PointsOf(borough >= 1 && borough <= 5 ? borough : 0), count) << borough;
        total += count;
    }
    EXPECT_GT(total, 100u);
    // The picture spans the city: its bounds are those of the located rows.
    const Row extent =
        Query("SELECT MIN(CAST(\"WA2_XCoordinate\" AS REAL)), MAX(CAST(\"WA2_XCoordinate\" AS REAL)), "
              "MIN(CAST(\"WA2_YCoordinate\" AS REAL)), MAX(CAST(\"WA2_YCoordinate\" AS REAL)) "
              "FROM PicOut WHERE trim(\"WA2_XCoordinate\") <> ''")
            .at(0);
    const QRectF bounds = results.Points()->Bounds();
    EXPECT_DOUBLE_EQ(bounds.left(), std::stod(extent.at(0).value_or("0")));
    EXPECT_DOUBLE_EQ(bounds.right(), std::stod(extent.at(1).value_or("0")));
    EXPECT_DOUBLE_EQ(bounds.top(), std::stod(extent.at(2).value_or("0")));
    EXPECT_DOUBLE_EQ(bounds.bottom(), std::stod(extent.at(3).value_or("0")));
    EXPECT_EQ(results.Points()->PointCount(), total);
    EXPECT_NE(results.PointsNote()->text().indexOf(QStringLiteral("coloured by WA1_STREET1_BoroughCode")), -1)
        << results.PointsNote()->text().toStdString();

    // One bar per return and reason code of the error table, with the engine's message for it.
    const auto rejected = Query("SELECT GRC, ReasonCode, COUNT(*) FROM PicErr GROUP BY 1, 2 ORDER BY 1, 2");
    ASSERT_FALSE(rejected.empty());
    ASSERT_EQ(results.RejectLabels().size(), static_cast<qsizetype>(rejected.size()));
    for (std::size_t i = 0; i < rejected.size(); ++i) {
        const std::string code = rejected[i].at(0).value_or("") + " " + rejected[i].at(1).value_or("");
        const std::string label = results.RejectLabels().at(static_cast<qsizetype>(i)).toStdString();
        EXPECT_EQ(label.rfind(code + ": ", 0), 0u) << label;
        EXPECT_GT(label.size(), code.size() + 3) << label;
        EXPECT_EQ(results.RejectCounts().at(i), std::stoul(rejected[i].at(2).value_or("0"))) << label;
    }

    // A map to move about: the wheel zooms in about the pointer, a drag moves the part shown, a double click
    // shows every point again.
    Page().Tabs()->setCurrentIndex(ProcessingPage::ResultsTab);
    PointCloudView* map = results.Points();
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->width() > 100; }));
    const auto covers = [](const QRectF& shown, const QRectF& area) {
        const double slack = 1e-6 * std::max(area.width(), area.height());
        return shown.left() <= area.left() + slack && shown.right() >= area.right() - slack &&
               shown.top() <= area.top() + slack && shown.bottom() >= area.bottom() - slack;
    };
    const QRectF whole = map->Shown();
    EXPECT_TRUE(covers(whole, bounds));
    const QPointF centre(map->width() / 2.0, map->height() / 2.0);
    QWheelEvent wheel(centre, map->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(map, &wheel);
    const QRectF zoomed = map->Shown();
    EXPECT_NEAR(zoomed.width(), whole.width() * 0.8, whole.width() * 1e-6);
    EXPECT_NEAR(zoomed.height(), whole.height() * 0.8, whole.height() * 1e-6);
    EXPECT_TRUE(covers(whole, zoomed));
    QTest::mousePress(map, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTest::mouseMove(map, (centre + QPointF(40, 0)).toPoint());
    QTest::mouseRelease(map, Qt::LeftButton, Qt::NoModifier, (centre + QPointF(40, 0)).toPoint());
    EXPECT_LT(map->Shown().left(), zoomed.left()); // dragged right: farther west comes into view
    EXPECT_NEAR(map->Shown().width(), zoomed.width(), zoomed.width() * 1e-6);
    EXPECT_NEAR(map->Shown().top(), zoomed.top(), zoomed.height() * 1e-6);
    QTest::mouseDClick(map, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_NEAR(map->Shown().width(), whole.width(), whole.width() * 1e-6);
    EXPECT_TRUE(covers(map->Shown(), bounds));

    // A click on a point shows its row: record id, input values, codes.
    // (Rows of one address share a point: the easternmost point that is one row's only.)
    const Row east = Query("SELECT MIN(RecordId), CAST(\"WA2_XCoordinate\" AS REAL), "
                           "CAST(\"WA2_YCoordinate\" AS REAL) FROM PicOut "
                           "WHERE trim(\"WA2_XCoordinate\") <> '' GROUP BY 2, 3 HAVING COUNT(*) = 1 "
                           "ORDER BY 2 DESC LIMIT 1")
                         .at(0);
    const std::string street =
        Query("SELECT StreetName FROM Addresses WHERE rowid = " + east.at(0).value_or("0"))
            .at(0)
            .at(0)
            .value_or("");
    EXPECT_FALSE(map->HasPick());
    ClickAt(std::stod(east.at(1).value_or("0")), std::stod(east.at(2).value_or("0")));
    EXPECT_TRUE(map->HasPick());
    EXPECT_EQ(PointRowText().rfind("Record " + east.at(0).value_or("") + ": ", 0), 0u) << PointRowText();
    EXPECT_THAT(PointRowText(), HasSubstr("StreetName " + street));
    EXPECT_THAT(PointRowText(), HasSubstr("Return code 0"));
    EXPECT_THAT(PointRowText(), Not(HasSubstr("rejected")));
    // A click beside every point shows nothing new.
    const std::string shown = PointRowText();
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, QPoint(map->width() - 3, map->height() / 2));
    EXPECT_EQ(PointRowText(), shown);
    Page().Tabs()->setCurrentIndex(ProcessingPage::MessagesTab);

    // Back empties the pictures and closes the tab until the next run has ended.
    ClickWidget(wizard.BackPushButton());
    EXPECT_EQ(results.Points()->PointCount(), 0u);
    EXPECT_FALSE(Page().Tabs()->isTabEnabled(ProcessingPage::ResultsTab));
}

TEST_F(ResultsTest, PointsOfATextFileWithoutABoroughFieldAndAJobWithoutCoordinates) {
    RunJob("Addresses", {"Addresses_Id", "WA2_XCoordinate", "WA2_YCoordinate"}, true);
    ASSERT_TRUE(WaitForPoints());
    const ResultsView& results = *Page().Results();
    EXPECT_GT(results.Points()->PointCount(), 100u);
    EXPECT_EQ(results.Points()->PointsOf(0), results.Points()->PointCount());
    EXPECT_NE(results.PointsNote()->text().indexOf(QStringLiteral("without boroughs")), -1);
    // The record id of a point comes from the file's first field: the row under a point is found.
    std::ifstream out(dir.File("out.txt"));
    std::string line;
    std::vector<std::string> fields; // record id, Addresses_Id, X, Y
    while (std::getline(out, line)) {
        fields.clear();
        std::stringstream quoted(line);
        std::string field;
        while (quoted >> std::quoted(field) && fields.size() < 4) {
            fields.push_back(field);
            quoted.ignore(1); // the comma
        }
        if (fields.size() == 4 && fields[2].find_first_not_of(' ') != std::string::npos) {
            break;
        }
    }
    ASSERT_EQ(fields.size(), 4u);
    ClickAt(std::stod(fields[2]), std::stod(fields[3]));
    // The sample's Id is the row's place in the table.
    EXPECT_EQ(PointRowText().rfind("Record " + fields[0] + ": Id " + fields[0] + ", ", 0), 0u)
        << PointRowText();

    ClickWidget(wizard.BackPushButton());
    RunJob("Addresses", {"Addresses_Id", "WA1_GRC"});
    ASSERT_TRUE(WaitForPoints());
    EXPECT_EQ(results.Points()->PointCount(), 0u);
    EXPECT_EQ(results.PointsNote()->text().indexOf(QStringLiteral("No points to draw: ")), 0)
        << results.PointsNote()->text().toStdString();
    EXPECT_FALSE(results.RejectLabels().isEmpty());
}

class ManyResultsTest : public ResultsTest {
  protected:
    ManyResultsTest() : ResultsTest(60000) {}
};

TEST_F(ManyResultsTest, TheWindowsEventsRunWhileTheRowsAreRead) {
    RunJob("Big", {"Big_Id", "WA1_STREET1_BoroughCode", "WA2_XCoordinate", "WA2_YCoordinate"});
    ASSERT_TRUE(Page().Results()->Reading());
    // An event posted now is served before the last row is read: the reading goes in slices.
    bool served = false;
    bool readingWhenServed = false;
    QTimer::singleShot(0, [&] {
        served = true;
        readingWhenServed = Page().Results()->Reading();
    });
    ASSERT_TRUE(WaitForPoints());
    EXPECT_TRUE(served);
    EXPECT_TRUE(readingWhenServed);
    EXPECT_EQ(Page().Results()->Points()->PointCount(),
              std::stoul(Query("SELECT COUNT(*) FROM PicOut").at(0).at(0).value_or("0")));
}

} // namespace
} // namespace qeltraq::test
