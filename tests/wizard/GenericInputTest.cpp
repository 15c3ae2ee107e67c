// The general options page: what it offers for each kind of function, what it stores, the browse flag rules
// of Next, the street name length box, and the saved input configuration.

#include "tests/wizard/WizardHarness.h"
#include "wizard/GenericInputPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;

// A job on the sample's Addresses table for a function, as the pages before leave it.
Configuration JobFor(const std::string& functionId) {
    // Starts from the harness's address job on the Addresses table with FUNCTIONID as its
    // function; the cases below then overwrite single settings of it.
    Configuration config = AddressJobConfig("Addresses", functionId);
    return config;
}

class GenericInputTest : public ::testing::Test {
  protected:
    // Members are built in declaration order: sample comes before started, so the database exists
    // when its connection string is read, and wizard binds to the wizard that started owns.
    GenericInputTest() : started(sample.ConnectionString()), wizard(*started.wizard) {}

    // Each call goes through the wizard's page lookup; the fixture keeps no pointer of its own.
    GenericInputPage& Page() { return *wizard.PageAs<GenericInputPage>(GenericInputPageIndex); }
    // Every case calls this again with its own job, so one fixture serves a whole table of cases.
    void Show(const Configuration& config) { started.ShowPage(config, GenericInputPageIndex); }

    // Types TEXT into the street name length box and moves on to the next control, as Tab does.
    void TypeLengthAndLeave(const QString& text) {
        // Focus changes, and so the check made when the box is left, only take effect in an active
        // window; the assertion stops the test if the window never becomes active.
        wizard.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
        Page().StreetNameLengthBox()->setFocus(Qt::TabFocusReason);
        Page().StreetNameLengthBox()->clear();
        // keyClicks types character by character, as a user would, rather than setting the text at
        // once.
        QTest::keyClicks(Page().StreetNameLengthBox(), text);
        // Moving focus away is what runs the check; a refused value pulls focus back to the box,
        // as the length test expects.
        Page().CompactCheck()->setFocus(Qt::TabFocusReason);
    }

    // Must stay declared before started, which is built from its connection string.
    SampleDatabase sample;
    TempDir dir;
    StartedWizard started;
    Wizard& wizard;
};

// One row of the activation table: the job to build, then the enabled states and the length text
// the page must show for it.
struct ActivationCase {
    const char* Name;
    // Replaces the configuration passed in with the job of the case.
    std::function<void(Configuration&)> Setup;
    bool LengthEnabled;
    // Expected text of the length box: "32" when nothing is stored, the stored value when there is
    // one, empty when the length box is disabled.
    const char* LengthText;
    bool CrossEnabled;
    bool AlternateEnabled;
    bool BrowseEnabled;
};

// Street code and node identifier jobs disable the length box, its label and the compact check and
// leave the box empty. Cross streets are off for F1A, FBN, both FBL forms and node-identifier F2;
// alternate codes are off for FBN, full-BBL FBL and node-identifier F2; only node-identifier F2
// turns off the browse group.
TEST_F(GenericInputTest, WhatThePageOffersFollowsTheFunction) {
    const std::vector<ActivationCase> cases = {
        {"F1E by street name", [](Configuration& c) { c = JobFor("F1E"); }, true, "32", true, true, true},
        {"F1 by street code",
         [](Configuration& c) {
             c = JobFor("F1");
             // Marked as set but off, so the job looks up streets by code rather than by name.
             c.StreetByName = {0, 1};
         },
         false, "", true, true, true},
        {"F1A: no cross streets", [](Configuration& c) { c = JobFor("F1A"); }, true, "32", false, true, true},
        {"F2 by node identifier",
         [](Configuration& c) {
             c = JobFor("F2");
             // Together with the street code setting below, this is the node identifier job of the
             // case name; the page then turns off every control listed except Save.
             c.F2StreetKind = {1130, 1};
             c.StreetByName = {0, 1};
         },
         false, "", false, false, false},
        {"F2 by street name", [](Configuration& c) { c = JobFor("F2"); }, true, "32", true, true, true},
        {"FBN: no borough to translate", [](Configuration& c) { c = JobFor("FBN"); }, true, "32", false,
         false, true},
        {"FBL with the full BBL",
         [](Configuration& c) {
             c = JobFor("FBL");
             // With the full BBL the alternate borough check goes off; with borough, block and lot
             // given separately (next case) it stays on.
             c.BlFullBbl = {1, 1};
         },
         true, "32", false, false, true},
        {"FBL by borough, block and lot",
         [](Configuration& c) {
             c = JobFor("FBL");
             c.BlFullBbl = {0, 1};
         },
         true, "32", false, true, true},
        {"stored length",
         [](Configuration& c) {
             c = JobFor("F3");
             // A stored length replaces the default 32 in the box.
             c.StreetNameLength = {"20", 1};
         },
         true, "20", true, true, true},
    };
    // All cases reuse one wizard; Show reloads the page from each case's job.
    for (const ActivationCase& each : cases) {
        SCOPED_TRACE(each.Name);
        Configuration config;
        each.Setup(config);
        Show(config);
        EXPECT_EQ(Page().StreetNameLengthBox()->isEnabled(), each.LengthEnabled);
        EXPECT_EQ(Page().StreetNameLengthLabel()->isEnabled(), each.LengthEnabled);
        EXPECT_EQ(Page().CompactCheck()->isEnabled(), each.LengthEnabled);
        EXPECT_EQ(Page().StreetNameLengthBox()->text().toStdString(), each.LengthText);
        EXPECT_EQ(Page().CrossStreetsCheck()->isEnabled(), each.CrossEnabled);
        EXPECT_EQ(Page().AlternateCheck()->isEnabled(), each.AlternateEnabled);
        EXPECT_EQ(Page().BrowseGroup()->isEnabled(), each.BrowseEnabled);
        // The alias check is off for every function listed.
        EXPECT_FALSE(Page().AliasCheck()->isEnabled());
        EXPECT_TRUE(Page().SaveButton()->isEnabled());
    }
}

TEST_F(GenericInputTest, NodeIdentifiersOnAFirstVisitLeaveEveryControlButSaveDisabledAndStoreTheDefaultFlag) {
    Configuration config = JobFor("F2");
    config.F2StreetKind = {1130, 1};
    config.StreetByName = {0, 1};
    Show(config);
    // None of the four browse radios is checked, so no flag is chosen on screen.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(Page().BrowseRadio(i)->isChecked()) << i;
    }
    // All five borough boxes are off.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(Page().BoroughBox(i)->isEnabled()) << i;
    }
    EXPECT_FALSE(Page().CompactCheck()->isChecked());
    ClickWidget(wizard.NextPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);
    // Even with no radio checked, Next stores the default browse flag, a single space, marked as
    // set; length and compaction stay unset because their controls were off.
    EXPECT_EQ(started.app.Config().BrowseFlag, (StringSetting{" ", 1}));
    EXPECT_EQ(started.app.Config().StreetNameLength.IsSet, 0);
    EXPECT_EQ(started.app.Config().CompactStreetNames.IsSet, 0);
}

TEST_F(GenericInputTest, NextStoresTheGeneralSettings) {
    struct Case {
        const char* Name;
        Configuration Job;
        std::function<void(GenericInputPage&)> Act;
        std::function<void(const Configuration&)> Expect;
    };
    Configuration streetCode = JobFor("F1");
    streetCode.StreetByName = {0, 1};
    // A stored length and compaction on a street code job; Next drops both, since the length
    // controls are off for it.
    streetCode.StreetNameLength = {"20", 1};
    streetCode.CompactStreetNames = {1, 1};
    Configuration building = JobFor("FBN");
    // Alternate codes were on in the job, but FBN disables the check, so Next stores 0.
    building.AlternateBoroughCodes = 1;
    const std::vector<Case> cases = {
        {"street code clears length and compaction", streetCode, [](GenericInputPage&) {},
         [](const Configuration& c) {
             EXPECT_EQ(c.StreetNameLength.IsSet, 0);
             EXPECT_EQ(c.CompactStreetNames.IsSet, 0);
             EXPECT_EQ(c.CrossStreetNames, (IntSetting{0, 1}));
         }},
        {"building numbers store no alternate codes", building, [](GenericInputPage&) {},
         [](const Configuration& c) { EXPECT_EQ(c.AlternateBoroughCodes, 0); }},
        {"everything a user sets on F1E", JobFor("F1E"),
         [](GenericInputPage& page) {
             page.StreetNameLengthBox()->setText(QStringLiteral("24"));
             ClickWidget(page.CompactCheck());
             ClickWidget(page.CrossStreetsCheck());
             ClickWidget(page.AlternateCheck());
             // Only boxes 0 and 4 change; box 1 keeps what the page showed, which is stored as
             // "2".
             page.BoroughBox(0)->setText(QStringLiteral("M"));
             page.BoroughBox(4)->setText(QStringLiteral("S"));
             // Radio 2 is the "F" flag, in the radio order " ", "P", "F", "R".
             ClickWidget(page.BrowseRadio(2));
         },
         [](const Configuration& c) {
             EXPECT_EQ(c.StreetNameLength, (StringSetting{"24", 1}));
             EXPECT_EQ(c.CompactStreetNames, (IntSetting{1, 1}));
             EXPECT_EQ(c.CrossStreetNames, (IntSetting{1, 1}));
             EXPECT_EQ(c.AlternateBoroughCodes, 1);
             EXPECT_EQ(c.AlternateBoroughCode1, "M");
             EXPECT_EQ(c.AlternateBoroughCode2, "2");
             EXPECT_EQ(c.AlternateBoroughCode5, "S");
             EXPECT_EQ(c.BrowseFlag, (StringSetting{"F", 1}));
         }},
        {"F1A keeps no cross street setting", JobFor("F1A"), [](GenericInputPage&) {},
         [](const Configuration& c) { EXPECT_EQ(c.CrossStreetNames.IsSet, 0); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        Show(each.Job);
        each.Act(Page());
        ClickWidget(wizard.NextPushButton());
        EXPECT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);
        each.Expect(started.app.Config());
    }
}

TEST_F(GenericInputTest, StoredSettingsComeBackOnTheNextVisit) {
    Configuration config = JobFor("F1E");
    config.StreetNameLength = {"16", 1};
    config.CompactStreetNames = {1, 1};
    config.CrossStreetNames = {1, 1};
    config.AlternateBoroughCodes = 1;
    config.AlternateBoroughCode1 = "MN";
    config.AlternateBoroughCode2 = "BX";
    config.AlternateBoroughCode3 = "BK";
    config.AlternateBoroughCode4 = "QN";
    config.AlternateBoroughCode5 = "SI";
    // "R" comes back as radio 3, the last of the four.
    config.BrowseFlag = {"R", 1};
    Show(config);
    EXPECT_EQ(Page().StreetNameLengthBox()->text(), QStringLiteral("16"));
    EXPECT_TRUE(Page().CompactCheck()->isChecked());
    EXPECT_TRUE(Page().CrossStreetsCheck()->isChecked());
    EXPECT_TRUE(Page().AlternateCheck()->isChecked());
    const std::array<const char*, 5> codes = {"MN", "BX", "BK", "QN", "SI"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(Page().BoroughBox(i)->text().toStdString(), codes[i]);
        EXPECT_TRUE(Page().BoroughBox(i)->isEnabled());
        EXPECT_TRUE(Page().BoroughLabel(i)->isEnabled());
    }
    EXPECT_TRUE(Page().BrowseRadio(3)->isChecked());
    // Unchecking the box disables the codes; the codes stay in the configuration.
    ClickWidget(Page().AlternateCheck());
    // Unchecking disables the borough boxes at once.
    EXPECT_FALSE(Page().BoroughBox(0)->isEnabled());
    // Back stores the page as well: the check is stored off while the codes from before are kept.
    ClickWidget(wizard.BackPushButton());
    EXPECT_EQ(wizard.CurrentIndex(), Function1EPageIndex);
    EXPECT_EQ(started.app.Config().AlternateBoroughCodes, 0);
    EXPECT_EQ(started.app.Config().AlternateBoroughCode1, "MN");
}

TEST_F(GenericInputTest, TheBrowseFlagRulesOfNext) {
    struct Case {
        const char* FunctionId;
        std::size_t Radio;   // " ", "P", "F", "R"
        const char* Message; // empty: Next passes
    };
    // The exact texts the box must show; the caption is the application title and there is no
    // icon.
    const char* const onlyDefault = "Only Default Browse Flag accepted by Functions 3S, BL, BN, D, DG, or DN";
    const char* const noR = "Browse Flag = R not accepted by Function 1A or 1N";
    // Only radio 0, the default, passes for FD, F3S, FBL, FBN, FDG and FDN; radio 3 ("R") fails
    // for F1A and F1N, while their other radios, and "R" on other functions, pass.
    const std::vector<Case> cases = {
        {"FD", 1, onlyDefault},  {"F3S", 2, onlyDefault}, {"FBL", 3, onlyDefault}, {"FBN", 1, onlyDefault},
        {"FDG", 2, onlyDefault}, {"FDN", 3, onlyDefault}, {"FD", 0, ""},           {"F1A", 3, noR},
        {"F1N", 3, noR},         {"F1A", 1, ""},          {"F1", 3, ""},           {"F3C", 3, ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.FunctionId) + " radio " + std::to_string(each.Radio));
        Show(JobFor(each.FunctionId));
        ClickWidget(Page().BrowseRadio(each.Radio));
        // Drops boxes recorded by earlier cases so the counts below see only this Next.
        started.dialogs.Forget();
        ClickWidget(wizard.NextPushButton());
        // An empty message means Next must move on without any box; otherwise the wizard stays and
        // exactly one box explains why.
        if (std::string(each.Message).empty()) {
            EXPECT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);
            EXPECT_TRUE(started.dialogs.Questions().empty());
        } else {
            EXPECT_EQ(wizard.CurrentIndex(), GenericInputPageIndex);
            ASSERT_EQ(started.dialogs.Questions().size(), 1u);
            EXPECT_EQ(started.dialogs.Questions()[0].Text, each.Message);
            EXPECT_EQ(started.dialogs.Questions()[0].Caption, ApplicationTitle);
            EXPECT_EQ(started.dialogs.Questions()[0].IconShown, Icon::None);
        }
    }
}

TEST_F(GenericInputTest, TheStreetNameLengthBoxIsCheckedWhenLeft) {
    struct Case {
        const char* Typed;
        const char* Kept;
        bool Refused;
    };
    // Values from 4 to 32 pass. Surrounding spaces are trimmed ("32 " keeps "32"), while "+8" and
    // "20x" pass and stay as typed; 3, 33, letters, a negative number and an empty box are refused
    // and keep their text.
    const std::vector<Case> cases = {
        {"3", "3", true},    {"4", "4", false},     {"32 ", "32", false}, {" 12", "12", false},
        {"33", "33", true},  {"abc", "abc", true},  {"-5", "-5", true},   {"", "", true},
        {"+8", "+8", false}, {"20x", "20x", false},
    };
    // One visit serves every case; each typing replaces the box's whole text.
    Show(JobFor("F1E"));
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string("typed \"") + each.Typed + "\"");
        started.dialogs.Forget();
        TypeLengthAndLeave(QString::fromUtf8(each.Typed));
        EXPECT_EQ(Page().StreetNameLengthBox()->text().toStdString(), each.Kept);
        if (each.Refused) {
            ASSERT_EQ(started.dialogs.Questions().size(), 1u);
            EXPECT_EQ(started.dialogs.Questions()[0].Caption, "Error");
            EXPECT_EQ(started.dialogs.Questions()[0].IconShown, Icon::Error);
            EXPECT_EQ(started.dialogs.Questions()[0].Text,
                      "The Street Name Length field must contain a value between 4 and 32, inclusive!");
            // After a refusal focus is back in the box, so the value must be corrected before the
            // box can be left.
            EXPECT_TRUE(Page().StreetNameLengthBox()->hasFocus());
        } else {
            EXPECT_TRUE(started.dialogs.Questions().empty());
            // An accepted value lets focus move on.
            EXPECT_FALSE(Page().StreetNameLengthBox()->hasFocus());
        }
    }
}

TEST_F(GenericInputTest, SaveInputConfigurationStoresThePageFirst) {
    Show(JobFor("F1E"));
    // Set without leaving the box, so no check runs; the saved file must still hold 28, so Save
    // copies the page into the configuration first.
    Page().StreetNameLengthBox()->setText(QStringLiteral("28"));
    ClickWidget(Page().BrowseRadio(1));
    const std::string path = dir.File("saved.TQI");
    // The scripted answers are used in order: the path for the save dialog, then Ok for the
    // confirmation box.
    started.dialogs.AnswerFile(path);
    started.dialogs.AnswerButton(Ok);
    ClickWidget(Page().SaveButton());
    // The save dialog counts as the first question and the confirmation box as the second.
    ASSERT_EQ(started.dialogs.Questions().size(), 2u);
    EXPECT_EQ(started.dialogs.Questions()[0].What, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(started.dialogs.Questions()[1].Caption, "Save File");
    EXPECT_EQ(started.dialogs.Questions()[1].Text, "File " + path + " successfully saved.");
    Configuration saved;
    ASSERT_TRUE(saved.LoadFile(path));
    EXPECT_EQ(saved.StreetNameLength, (StringSetting{"28", 1}));
    EXPECT_EQ(saved.BrowseFlag, (StringSetting{"P", 1}));
    // The function chosen on the earlier pages is saved alongside this page's settings.
    EXPECT_EQ(saved.FunctionId, (StringSetting{"F1E", 1}));
    // Saving does not leave the page.
    EXPECT_EQ(wizard.CurrentIndex(), GenericInputPageIndex);

    // A folder that does not exist: the failure box.
    const std::string bad = dir.File("missing/saved.TQI");
    // Writing into a folder that does not exist fails; the second question is then the error box
    // naming the path.
    started.dialogs.Forget();
    started.dialogs.AnswerFile(bad);
    started.dialogs.AnswerButton(Ok);
    ClickWidget(Page().SaveButton());
    ASSERT_EQ(started.dialogs.Questions().size(), 2u);
    EXPECT_EQ(started.dialogs.Questions()[1].Caption, "Error Saving File");
    EXPECT_EQ(started.dialogs.Questions()[1].IconShown, Icon::Error);
    EXPECT_EQ(started.dialogs.Questions()[1].Text, "Could not save configuration file " + bad + ".");
}

} // namespace
} // namespace qeltraq::test
