// The wizard shell: nineteen pages with their captions, the title, SetupPageFor, explicit
// navigation, the "What's This?" menu where it belongs, the remembered window size.

#include "tests/wizard/WizardHarness.h"
#include "wizard/FunctionSelectionPage.h"
#include "wizard/WizardPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cctype>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;

// Expected window captions, indexed by page index, so entry 0 belongs to the function selection
// page and the rest follow the page order of the wizard; they are compared character for
// character.
const char* const Captions[] = {
    "TRAQ Corvel Edition --- Function Selection", "TRAQ Corvel Edition -- Function 1 Setup",
    "TRAQ Corvel Edition -- Function 1A Setup",   "TRAQ Corvel Edition -- Function 1B Setup",
    "TRAQ Corvel Edition -- Function 1E Setup",   "TRAQ Corvel Edition -- Function 1N Setup",
    "TRAQ Corvel Edition -- Function 2 Setup",    "TRAQ Corvel Edition -- Function 3 Setup",
    "TRAQ Corvel Edition -- Function 3C Setup",   "TRAQ Corvel Edition -- Function 3S Setup",
    "TRAQ Corvel Edition -- Function BL Setup",   "TRAQ Corvel Edition -- Function BN Setup",
    "TRAQ Corvel Edition -- Function D Setup",    "TRAQ Corvel Edition -- Function DG Setup",
    "TRAQ Corvel Edition -- Function DN Setup",   "TRAQ Corvel Edition -- Function AP Setup",
    "TRAQ Corvel Edition -- Configuration",       "TRAQ Corvel Edition -- Output Configuration",
    "TRAQ Corvel Edition -- Function Processing",
};

// Each test gets a fresh sample database and a wizard already started on it, so navigation done in
// one test never carries into another.
class ShellTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so the sample database exists before the wizard is
    // started on its connection string; the wizard reference is only valid while started lives.
    ShellTest() : started(sample.ConnectionString()), wizard(*started.wizard) {}

    FunctionSelectionPage& Selection() {
        return *wizard.PageAs<FunctionSelectionPage>(FunctionSelectionPageIndex);
    }
    // Selects a function's radio on the first page and presses Next; the assertion pins the
    // starting point, and a failed ASSERT here returns only from this helper, not from the calling
    // test.
    void ChooseAndNext(const std::string& functionId) {
        ASSERT_EQ(wizard.CurrentIndex(), FunctionSelectionPageIndex);
        ClickWidget(Selection().RadioFor(functionId));
        ClickWidget(wizard.NextPushButton());
    }

    SampleDatabase sample;
    StartedWizard started;
    Wizard& wizard;
};

// Checks every page index up to PageCount against its caption, then that the window title follows
// the current page: after choosing F3S and Next, the title becomes Captions[Function3SPageIndex].
TEST_F(ShellTest, NineteenPagesWithTheirCaptionsAndTheTitleOfTheCurrentPage) {
    for (int i = 0; i < PageCount; ++i) {
        ASSERT_NE(wizard.Page(i), nullptr);
        EXPECT_EQ(wizard.Page(i)->Caption().toStdString(), Captions[i]) << i;
    }
    EXPECT_EQ(wizard.CurrentIndex(), FunctionSelectionPageIndex);
    EXPECT_EQ(wizard.windowTitle().toStdString(), Captions[0]);
    ChooseAndNext("F3S");
    EXPECT_EQ(wizard.CurrentIndex(), Function3SPageIndex);
    EXPECT_EQ(wizard.windowTitle().toStdString(), Captions[Function3SPageIndex]);
}

TEST_F(ShellTest, SetupPageForEveryFunctionAndNoneForAnythingElse) {
    // Each function id paired with the setup page SetupPageFor must return for it.
    const std::pair<const char*, int> expected[] = {
        {"F1", Function1PageIndex},   {"F1A", Function1APageIndex}, {"F1B", Function1BPageIndex},
        {"F1E", Function1EPageIndex}, {"F1N", Function1NPageIndex}, {"F2", Function2PageIndex},
        {"F3", Function3PageIndex},   {"F3C", Function3CPageIndex}, {"F3S", Function3SPageIndex},
        {"FBL", FunctionBLPageIndex}, {"FBN", FunctionBNPageIndex}, {"FD", FunctionDPageIndex},
        {"FDG", FunctionDGPageIndex}, {"FDN", FunctionDNPageIndex}, {"FAP", FunctionAPPageIndex}};
    for (const auto& [id, page] : expected) {
        EXPECT_EQ(SetupPageFor(id), page) << id;
        // id + 1 skips the leading 'F', so "F3S" must give the object name "Function3SDlg" and
        // "FAP" must give "FunctionAPDlg".
        EXPECT_EQ(wizard.Page(page)->objectName().toStdString(), std::string("Function") + (id + 1) + "Dlg");
    }
    // Matching is exact: an empty id, lower case, a trailing space and an id with no page all give
    // StayHere.
    EXPECT_EQ(SetupPageFor(""), StayHere);
    EXPECT_EQ(SetupPageFor("f1e"), StayHere);
    EXPECT_EQ(SetupPageFor("F1E "), StayHere);
    EXPECT_EQ(SetupPageFor("F4"), StayHere);
}

TEST_F(ShellTest, TheFirstPageHasNextOnly) {
    EXPECT_FALSE(wizard.BackPushButton()->isEnabled());
    EXPECT_TRUE(wizard.NextPushButton()->isEnabled());
    EXPECT_TRUE(wizard.NextPushButton()->isVisible());
    EXPECT_FALSE(wizard.FinishPushButton()->isVisible());
}

// Back always leads to the selection page, so the loop can choose the next function without
// restarting the wizard.
TEST_F(ShellTest, BackOnEverySetupPageGoesToTheFunctionSelectionPage) {
    for (const FunctionRadio& radio : FunctionRadios) {
        const std::string id(radio.FunctionId);
        ChooseAndNext(id);
        ASSERT_EQ(wizard.CurrentIndex(), SetupPageFor(id)) << id;
        EXPECT_TRUE(wizard.BackPushButton()->isEnabled());
        EXPECT_TRUE(wizard.NextPushButton()->isEnabled());
        ClickWidget(wizard.BackPushButton());
        EXPECT_EQ(wizard.CurrentIndex(), FunctionSelectionPageIndex) << id;
    }
}

// After F3C the general options page sits between setup and output; Back from it must find the
// setup page again from the function that was stored, not from a fixed page.
TEST_F(ShellTest, BackOnTheGeneralOptionsPageReturnsToTheSetupPageOfTheStoredFunction) {
    ChooseAndNext("F3C");
    ASSERT_EQ(wizard.CurrentIndex(), Function3CPageIndex);
    ClickWidget(wizard.NextPushButton());
    ASSERT_EQ(wizard.CurrentIndex(), GenericInputPageIndex);
    EXPECT_EQ(wizard.windowTitle().toStdString(), "TRAQ Corvel Edition -- Configuration");
    ClickWidget(wizard.BackPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), Function3CPageIndex);
}

TEST_F(ShellTest, TheWholeRoadForwardAndBack) {
    // A job that can run, so the output page lets it on to the processing page.
    started.app.Config() = AddressJobConfig("Addresses");
    // The road runs from the F1E setup page through general options and output configuration to
    // processing, so three Next clicks are made.
    ChooseAndNext("F1E");
    const int road[] = {Function1EPageIndex, GenericInputPageIndex, OutputConfigurationPageIndex,
                        FunctionProcessingPageIndex};
    for (std::size_t i = 1; i < std::size(road); ++i) {
        ASSERT_EQ(wizard.CurrentIndex(), road[i - 1]);
        ClickWidget(wizard.NextPushButton());
    }
    ASSERT_EQ(wizard.CurrentIndex(), FunctionProcessingPageIndex);
    // Arrival at the processing page: only Back.
    EXPECT_TRUE(wizard.BackPushButton()->isEnabled());
    EXPECT_FALSE(wizard.NextPushButton()->isEnabled());
    // Walks back from road[2] down to road[0], checking Next comes back on each page, then one
    // more Back from the setup page reaches the selection page.
    for (int i = static_cast<int>(std::size(road)) - 2; i >= 0; --i) {
        ClickWidget(wizard.BackPushButton());
        EXPECT_EQ(wizard.CurrentIndex(), road[i]);
        EXPECT_TRUE(wizard.NextPushButton()->isEnabled());
    }
    ClickWidget(wizard.BackPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), FunctionSelectionPageIndex);
}

// With the stored function changed to "F9", which has no setup page, Back from general options has
// nowhere to go and the wizard stays put.
TEST_F(ShellTest, GeneralOptionsWithAnUnknownStoredFunctionStays) {
    ChooseAndNext("F1");
    ClickWidget(wizard.NextPushButton());
    ASSERT_EQ(wizard.CurrentIndex(), GenericInputPageIndex);
    started.app.Config().FunctionId.Value = "F9";
    ClickWidget(wizard.BackPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), GenericInputPageIndex);
}

TEST_F(ShellTest, WhatsThisMenuOnTheListedPagesOnly) {
    // Pages with the menu: every setup page except 3S, and general options; the selection, output
    // and processing pages are left out.
    const std::set<int> withMenu = {Function1APageIndex, Function1BPageIndex,  Function1EPageIndex,
                                    Function1NPageIndex, Function2PageIndex,   Function3PageIndex,
                                    Function3CPageIndex, FunctionAPPageIndex,  FunctionBLPageIndex,
                                    FunctionBNPageIndex, FunctionDPageIndex,   FunctionDGPageIndex,
                                    FunctionDNPageIndex, GenericInputPageIndex};
    for (int i = 0; i < PageCount; ++i) {
        WizardPage* page = wizard.Page(i);
        // Gives the page a size and lays it out so the first child has real geometry before its
        // centre is mapped into page coordinates.
        page->resize(600, 400);
        page->layout()->activate();
        QWidget* control = page->findChild<QWidget*>();
        ASSERT_NE(control, nullptr);
        const QPoint onControl = control->mapTo(page, control->rect().center());
        // The point two pixels in from the bottom-right corner is taken to be background, away
        // from any control.
        EXPECT_EQ(page->ShowsWhatsThisAt(onControl), withMenu.count(i) == 1) << i;
        // Never on the page's background.
        EXPECT_FALSE(page->ShowsWhatsThisAt(QPoint(page->width() - 2, page->height() - 2))) << i;
    }
}

// The timer must fire while sendEvent is still handling the event, which relies on the menu
// running its own event loop; it records the menu's entries and closes it so sendEvent returns.
TEST_F(ShellTest, ARightClickOnAControlOfASetupPageShowsWhatsThis) {
    ChooseAndNext("F1A");
    WizardPage* page = wizard.CurrentPage();
    QWidget* control = page->findChild<QWidget*>();
    ASSERT_NE(control, nullptr);
    QStringList shown;
    QTimer::singleShot(100, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                shown << action->text();
            }
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, control->rect().center(),
                            control->mapToGlobal(control->rect().center()));
    QApplication::sendEvent(control, &event);
    EXPECT_EQ(shown, QStringList{QStringLiteral("What's This?")});
}

// A second wizard on the same application must come up with the size the first one saved.
TEST_F(ShellTest, TheWindowRemembersItsSize) {
    wizard.resize(777, 620);
    wizard.SaveSize();
    Wizard other(started.app);
    other.RestoreSize();
    EXPECT_EQ(other.size(), QSize(777, 620));
}

// The '&' marks each button's Alt key, and every label except the placeholder note must name the
// control its key moves to.
TEST_F(ShellTest, AccessKeysAndBuddies) {
    EXPECT_EQ(wizard.BackPushButton()->text(), QStringLiteral("< &Back"));
    EXPECT_EQ(wizard.NextPushButton()->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(wizard.FinishPushButton()->text(), QStringLiteral("&Finish"));
    for (QLabel* label : wizard.findChildren<QLabel*>()) {
        if (label->objectName() == QStringLiteral("placeholderNote")) {
            continue;
        }
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
}

} // namespace
} // namespace qeltraq::test

namespace qeltraq::test {
namespace {

// The letter after the '&' of TEXT, in lower case; 0 for none ("&&" is a plain ampersand).
char AccessKey(const QString& text) {
    // Stops one short of the end, so a trailing '&' gives no key; for "Fish && &Chips" the "&&" is
    // skipped and 'c' is returned, for "< &Back" it is 'b'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            // toLatin1 gives 0 for a character outside Latin-1, which the caller treats as no key.
            return static_cast<char>(std::tolower(text[i + 1].toLatin1()));
        }
    }
    return 0;
}

// Every access key a person can press on the current page, with the texts that carry it: the visible
// buttons, labels that lead to a control, group titles and tabs of the page, and the wizard's own buttons.
std::map<char, std::vector<std::string>> AccessKeys(Wizard& wizard) {
    // Maps each key to every text that carries it; the same text twice under one key is allowed by
    // the test, two different texts are not.
    std::map<char, std::vector<std::string>> keys;
    const auto add = [&](const QWidget* widget, const QString& text) {
        // The alias table's controls are never enabled, so their keys never fire.
        const bool neverEnabled = widget->objectName() == QStringLiteral("useAliasTable") ||
                                  (widget->parentWidget() != nullptr &&
                                   widget->parentWidget()->objectName() == QStringLiteral("aliasTable"));
        // isVisibleTo measures against the wizard, so this works whether or not the wizard window
        // itself is shown.
        if (widget->isVisibleTo(&wizard) && !neverEnabled) {
            if (const char key = AccessKey(text); key != 0) {
                keys[key].push_back(text.toStdString());
            }
        }
    };
    // The wizard's buttons when usable: the first page's Back never is.
    for (QPushButton* button :
         {wizard.BackPushButton(), wizard.NextPushButton(), wizard.FinishPushButton()}) {
        // Only enabled wizard buttons count, since a disabled button's key does nothing.
        if (button->isEnabled()) {
            add(button, button->text());
        }
    }
    QWidget* page = wizard.CurrentPage();
    // findChildren searches the whole page, so push, radio and check buttons inside group boxes
    // and tabs are all counted.
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        add(button, button->text());
    }
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            add(label, label->text());
        }
    }
    for (const QGroupBox* group : page->findChildren<QGroupBox*>()) {
        add(group, group->title());
    }
    for (const QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            // Tab texts are checked against the tab widget's visibility, since the tabs themselves
            // are not widgets.
            add(tabs, tabs->tabText(i));
        }
    }
    return keys;
}

// A separate fixture name gives this test its own suite while reusing the started wizard.
class AccessKeysTest : public ShellTest {};

// Alt and a letter goes to one control of the page; the wizard's "< &Back", "&Next >" and "&Finish" keep
// theirs, so a label that had one of their letters has another.
TEST_F(AccessKeysTest, NoTwoControlsOfAPageShareAnAccessKey) {
    const char* const functions[] = {"F1",  "F1A", "F1B", "F1E", "F1N", "F2",  "F3", "F3C",
                                     "F3S", "FBL", "FBN", "FD",  "FDG", "FDN", "FAP"};
    // Pairs each page index with the function whose configuration is loaded before showing it;
    // pages not tied to one function use F1E.
    std::vector<std::pair<int, std::string>> pages = {{FunctionSelectionPageIndex, "F1E"}};
    for (const char* function : functions) {
        pages.emplace_back(SetupPageFor(function), function);
    }
    pages.emplace_back(GenericInputPageIndex, "F1E");
    pages.emplace_back(OutputConfigurationPageIndex, "F1E");
    pages.emplace_back(FunctionProcessingPageIndex, "F1E");
    for (const auto& [index, function] : pages) {
        Configuration config = AddressJobConfig("Addresses", function);
        started.ShowPage(config, index);
        // Finish is enabled by hand on the processing page so its key takes part in the check.
        if (index == FunctionProcessingPageIndex) {
            wizard.SetWizardButtons(BackButton | FinishButton);
        }
        for (const auto& [key, texts] : AccessKeys(wizard)) {
            EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 1U)
                << "page " << index << " (" << function << "), Alt+" << key << ": "
                << ::testing::PrintToString(texts);
        }
    }
    // Writing text files shows the browse buttons; their labels are hidden then.
    started.ShowPage(AddressJobConfig("Addresses"), OutputConfigurationPageIndex);
    // Turning on text-file output changes which controls are visible, so the keys are gathered and
    // checked a second time.
    ClickWidget(wizard.CurrentPage()->findChild<QCheckBox*>(QStringLiteral("writeToTextFiles")));
    for (const auto& [key, texts] : AccessKeys(wizard)) {
        EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 1U)
            << "text files, Alt+" << key << ": " << ::testing::PrintToString(texts);
    }
}

} // namespace
} // namespace qeltraq::test
