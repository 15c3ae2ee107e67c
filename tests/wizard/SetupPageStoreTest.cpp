// What the setup pages restore and store: the warnings about stored columns the table lacks, the settings
// stored differently from their controls, the checks of the list table name on Next, Back without checks,
// and for every page a whole job file made on it, compared byte for byte with the file written by hand.

#include "job/Job.h"
#include "tests/wizard/SetupPageHarness.h"
#include "wizard/ColumnGuess.h"

#include <QApplication>
#include <QFocusEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Builds the exact warning text the page is expected to show for one stored column the table
// lacks. The test at 45 calls it once per entry of a case's Items, in the page's order, so the
// whole expected list can be compared at once.
std::string MissingColumn(const std::string& item) {
    return "This configuration file was set to use a column for the " + item +
           " that does not exist in the currently selected table.";
}

// An empty subclass of the harness fixture. It gives these tests their own suite name while
// keeping the helpers they use: Open, OpenFresh, Next, Back, Click, Choose, Type, List, Edit,
// Checked, Dialogs and Config.
class SetupStoreTest : public SetupPageTest {};

// The sample table Addresses has 13 columns, so 13 and beyond are columns it lacks. -1 (saved from a list
// without a selection) names no column: no warning, and the list stays without a selection, so that a page
// visited again after such a Next does not warn again.
struct MissingCase {
    // The function code. It is passed to Open, and again to SetupPageFor to check that Back
    // returns to the same page.
    const char* Function;
    // Writes the out-of-range columns, and any flags that turn their lists on, into a fresh
    // Configuration before the page opens.
    std::function<void(Configuration&)> Set;
    std::vector<std::string> Items;                    // one warning per list, in the page's order
    std::vector<std::string> Lists;                    // the lists left without a selection
    std::function<IntSetting&(Configuration&)> Stored; // one of them, stored as -1 by Next
};

// Each case resets the configuration, opens the page, and compares its warnings and empty lists.
// It then goes Next to check what is stored, and Back to check that nothing is warned about again.
TEST_F(SetupStoreTest, StoredColumnsTheTableLacksAreWarnedAboutOncePerListAndStoredAsMinusOne) {
    const std::vector<MissingCase> cases = {
        {"F1",
         [](Configuration& c) {
             c.F1HouseNumberColumn = {13, 1};
             c.F1StreetColumn = {14, 1};
             // Borough is set to -1 with its flag on, yet F1 expects only two warnings. The three
             // lists without a selection include boroughColumn, so a set -1 empties the list
             // silently.
             c.F1BoroughColumn = {-1, 1};
         },
         {"house number", "street"},
         {"houseNumberColumn", "streetColumn", "boroughColumn"},
         [](Configuration& c) -> IntSetting& { return c.F1StreetColumn; }},
        {"F1N",
         [](Configuration& c) {
             c.F1StreetColumn = {13, 1};
             c.F1BoroughColumn = {13, 1};
         },
         {"street", "borough code"},
         {"streetColumn", "boroughColumn"},
         [](Configuration& c) -> IntSetting& { return c.F1BoroughColumn; }},
        {"F1A",
         [](Configuration& c) {
             c.F1aHouseNumberColumn = {13, 1};
             c.F1aUnitColumn = {20, 1};
             // The unit column 20 is stored with F1aInputUnit turned on. The expected warnings end
             // with "unit" after "house number".
             c.F1aInputUnit = {1, 1};
         },
         {"house number", "unit"},
         {"houseNumberColumn", "unitColumn"},
         [](Configuration& c) -> IntSetting& { return c.F1aUnitColumn; }},
        {"FBL",
         [](Configuration& c) {
             c.BlBoroughColumn = {13, 1};
             c.BlTaxBlockColumn = {14, 1};
             c.BlTaxLotColumn = {15, 1};
         },
         {"borough", "tax block", "tax lot"},
         {"boroughColumn", "taxBlockColumn", "taxLotColumn"},
         [](Configuration& c) -> IntSetting& { return c.BlTaxLotColumn; }},
        {"FBN",
         [](Configuration& c) {
             c.BnBinColumn = {13, 1};
         },
         {"BIN"},
         {"binColumn"},
         [](Configuration& c) -> IntSetting& { return c.BnBinColumn; }},
        {"F2",
         [](Configuration& c) {
             c.F2Street1Column = {13, 1};
             c.F2Street1BoroughColumn = {13, 1};
             c.F2Street2Column = {13, 1};
             c.F2Street2BoroughColumn = {13, 1};
             // The compass flag is turned on together with its column. The fifth expected warning
             // is the compass one.
             c.F2UseCompassDirection = {1, 1};
             c.F2CompassColumn = {13, 1};
         },
         {"first street", "first borough code", "second street", "second borough code",
          "compass direction code"},
         {"street1Column", "street1BoroughColumn", "street2Column", "street2BoroughColumn", "compassColumn"},
         [](Configuration& c) -> IntSetting& { return c.F2CompassColumn; }},
        {"F3C",
         [](Configuration& c) {
             // All seven street, borough and compass columns are set to 13, so seven warnings are
             // expected. Only three of the lists are sampled for an empty selection.
             for (IntSetting* s : {&c.F3OnStreetColumn, &c.F3OnStreetBoroughColumn, &c.F3CrossStreet1Column,
                                   &c.F3CrossStreet1BoroughColumn, &c.F3CrossStreet2Column,
                                   &c.F3CrossStreet2BoroughColumn, &c.F3cCompassColumn}) {
                 *s = {13, 1};
             }
         },
         {"first street code", "first borough code", "second street code", "second borough code",
          "third street code", "third borough code", "compass direction"},
         {"street1Column", "street3BoroughColumn", "compassColumn"},
         [](Configuration& c) -> IntSetting& { return c.F3CrossStreet2BoroughColumn; }},
        {"F3S",
         [](Configuration& c) {
             for (IntSetting* s : {&c.F3OnStreetColumn, &c.F3OnStreetBoroughColumn, &c.F3CrossStreet1Column,
                                   &c.F3CrossStreet2Column, &c.F3sCompass1Column, &c.F3sCompass2Column}) {
                 *s = {13, 1};
             }
             c.F3sUseCompass1 = {1, 1};
             c.F3sUseCompass2 = {1, 1};
             // Both compass flags are on, so the two compass columns give two identical "compass
             // direction code" warnings, one per list. The intersections list is off.
             c.F3sOutputIntersections = {0, 1};
         },
         {"first street code", "first borough code", "second street code", "third street code",
          "compass direction code", "compass direction code"},
         {"street1Column", "street1BoroughColumn", "compass1Column", "compass2Column"},
         [](Configuration& c) -> IntSetting& { return c.F3sCompass2Column; }},
        {"FDN",
         [](Configuration& c) {
             for (IntSetting* s : {&c.DStreet1Column, &c.DStreet1BoroughColumn, &c.DStreet2Column,
                                   &c.DStreet2BoroughColumn, &c.DStreet3Column, &c.DStreet3BoroughColumn}) {
                 *s = {13, 1};
             }
         },
         {"first street code", "first borough code", "second street code", "second borough code",
          "third street code", "third borough code"},
         {"street1Column", "street2Column", "street3BoroughColumn"},
         [](Configuration& c) -> IntSetting& { return c.DStreet3Column; }},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.Function);
        // A fresh Configuration keeps one case's out-of-range settings from leaking into the next
        // case's page.
        Config() = Configuration{};
        c.Set(Config());
        // Clears the recorded dialogs, so only the warnings raised while this page opens are
        // compared.
        Dialogs().Forget();
        Open(c.Function);
        std::vector<std::string> expected;
        for (const std::string& item : c.Items) {
            expected.push_back(MissingColumn(item));
        }
        // ElementsAreArray demands the same count and the same order. A missing warning, an extra
        // one, or two warnings swapped all fail.
        EXPECT_THAT(Dialogs().MessageTexts(), ElementsAreArray(expected));
        // Every recorded question must be a Warning with the exclamation icon, not just the first.
        for (const auto& asked : Dialogs().Questions()) {
            EXPECT_EQ(asked.Caption, "Warning");
            EXPECT_EQ(asked.IconShown, Icon::Exclamation);
        }
        for (const std::string& list : c.Lists) {
            EXPECT_EQ(List(list)->currentIndex(), -1) << list;
            // The list still offers all 13 columns of Addresses; it is only its selection that is
            // left empty.
            EXPECT_EQ(List(list)->count(), 13) << list;
        }
        // Next must move on even with lists left without a selection. Each such list is then
        // stored as -1 with its flag set, as the check of Stored shows.
        Next();
        EXPECT_EQ(Wiz().CurrentIndex(), GenericInputPageIndex);
        EXPECT_EQ(c.Stored(Config()), (IntSetting{-1, 1}));
        // Back to the page: the columns it stored as -1 are no news.
        Dialogs().Forget();
        // Back from the generic input page reopens the same setup page. This time the
        // configuration holds -1 rather than 13 or beyond.
        Back();
        ASSERT_EQ(Wiz().CurrentIndex(), SetupPageFor(c.Function));
        // No warning on the second visit: a stored -1 names no column, so it raises nothing.
        EXPECT_THAT(Dialogs().MessageTexts(), ::testing::IsEmpty());
        EXPECT_EQ(List(c.Lists.back())->currentIndex(), -1);
    }
}

// The -1 that Next stores for a column the table lacks is let through by the page. The job check
// is what refuses it.
TEST_F(SetupStoreTest, AColumnTheTableLacksStopsTheJobBeforeItsFirstRow) {
    Config() = Configuration{};
    Config().F1StreetColumn = {13, 1};
    Open("F1E");
    Next();
    // ASSERT rather than EXPECT, so the job check below is only made on a configuration that
    // really holds the -1.
    ASSERT_EQ(Config().F1StreetColumn, (IntSetting{-1, 1}));
    // The job as the function selection page makes it, checked as the output page checks it.
    Job& job = started.app.NewJob();
    const JobCheck check = job.Check();
    EXPECT_FALSE(check.CanRun());
    // Contains with Field matches any problem whose Text holds the substring. Other problems may
    // be reported alongside it without failing the test.
    EXPECT_THAT(check.Problems,
                ::testing::Contains(::testing::Field(
                    &Problem::Text, HasSubstr("The setting F1StreetColumn names column position -1"))));
}

// Choices made on the F1A page survive Back to the function selection page and a fresh Open of the
// same page.
TEST_F(SetupStoreTest, ColumnsAndChoicesComeBackOnTheNextVisit) {
    OpenFresh("F1A");
    Click("houseNumber/hns");
    Click("street/street_code");
    Click("streetCodeHasBorough");
    Click("borough/borough_code");
    Choose("houseNumberColumn", 4);
    Click("inputUnit");
    Choose("unitColumn", 5);
    Click("modeSwitch");
    Click("morvDataRequest");
    // Back stores the page's state without running the checks Next makes. The test at 458 shows
    // this for the list table name.
    Back();
    EXPECT_EQ(Wiz().CurrentIndex(), FunctionSelectionPageIndex);
    Open("F1A");
    EXPECT_TRUE(Checked("houseNumber/hns"));
    EXPECT_TRUE(Checked("street/street_code"));
    EXPECT_EQ(List("houseNumberColumn")->currentIndex(), 4);
    EXPECT_TRUE(Checked("inputUnit"));
    EXPECT_EQ(List("unitColumn")->currentIndex(), 5);
    // The unit list is on after the restore because inputUnit was checked before leaving.
    EXPECT_TRUE(On("unitColumn"));
    EXPECT_TRUE(Checked("modeSwitch"));
    EXPECT_TRUE(Checked("morvDataRequest"));
}

// The settings are written into Config directly, as a loaded job would leave them, before the page
// opens. The boxes and the list table name must be filled from them on both pages.
TEST_F(SetupStoreTest, ModeSwitchOfBLAndBNComesBackFromALoadedJob) {
    for (const char* function : {"FBL", "FBN"}) {
        SCOPED_TRACE(function);
        Config() = Configuration{};
        Config().ExtendedModeSwitch = {1, 1};
        Config().MorvDataRequest = {1, 1};
        Config().ExtendedListTable = {"Props", 1};
        Open(function);
        EXPECT_TRUE(Checked("modeSwitch"));
        EXPECT_TRUE(Checked("morvDataRequest"));
        EXPECT_EQ(Edit("listTable")->text(), QStringLiteral("Props"));
    }
}

// One body serves F1A and F1B: the pointers to members pick each page's own unit flag and unit
// column from Configuration.
TEST_F(SetupStoreTest, UnitOf1AAnd1BIsStoredWithItsColumnOnlyWhenChecked) {
    struct UnitCase {
        const char* Function;
        IntSetting Configuration::*Input;
        IntSetting Configuration::*Column;
    };
    for (const UnitCase& c : {UnitCase{"F1A", &Configuration::F1aInputUnit, &Configuration::F1aUnitColumn},
                              UnitCase{"F1B", &Configuration::F1bInputUnit, &Configuration::F1bUnitColumn}}) {
        SCOPED_TRACE(c.Function);
        OpenFresh(c.Function);
        // A column is preset as if chosen before. With the unit box off, the 3 chosen next must
        // not overwrite it.
        Config().*c.Column = {7, 1}; // chosen on an earlier visit
        Choose("unitColumn", 3);
        Next();
        // The unchecked unit is stored unset, with value 0 and flag 0, rather than as a set 0.
        EXPECT_EQ(Config().*c.Input, (IntSetting{0, 0}));
        EXPECT_EQ(Config().*c.Column, (IntSetting{7, 1})) << "the unit column is left as it was";
        Open(c.Function);
        // The flag was stored unset above, so the reopened page shows the box off. This click
        // turns it on, and now the chosen column 3 is stored with the flag.
        Click("inputUnit");
        Choose("unitColumn", 3);
        Next();
        EXPECT_EQ(Config().*c.Input, (IntSetting{1, 1}));
        EXPECT_EQ(Config().*c.Column, (IntSetting{3, 1}));
    }
}

TEST_F(SetupStoreTest, FullBblClearsTheBlockAndLotFlagsAndComesBack) {
    OpenFresh("FBL");
    Choose("boroughColumn", 1);
    Choose("taxBlockColumn", 2);
    Choose("taxLotColumn", 3);
    Next();
    // With full_bbl off, Next stores it as a set 0, and the block and lot columns 2 and 3 are
    // stored set.
    EXPECT_EQ(Config().BlFullBbl, (IntSetting{0, 1}));
    EXPECT_EQ(Config().BlTaxBlockColumn, (IntSetting{2, 1}));
    EXPECT_EQ(Config().BlTaxLotColumn, (IntSetting{3, 1}));
    Open("FBL");
    Click("borough/full_bbl");
    Choose("boroughColumn", 4);
    Next();
    EXPECT_EQ(Config().BlFullBbl, (IntSetting{1, 1}));
    EXPECT_EQ(Config().BlBoroughColumn, (IntSetting{4, 1}));
    // With full_bbl on, block and lot lose their flags. Only IsSet is compared, so their old
    // values 2 and 3 may remain.
    EXPECT_EQ(Config().BlTaxBlockColumn.IsSet, 0);
    EXPECT_EQ(Config().BlTaxLotColumn.IsSet, 0);
    Open("FBL");
    EXPECT_TRUE(Checked("borough/full_bbl"));
    // On the next visit the restored full_bbl choice is reflected in the tax block list.
    EXPECT_FALSE(On("taxBlockColumn"));
}

TEST_F(SetupStoreTest, NodeIdOfFunction2ClearsEverythingButTheFirstStreet) {
    OpenFresh("F2");
    Click("streetKind/street_code");
    Click("street1CodeHasBorough");
    Click("useCompass");
    Click("outputAuxNodes");
    Type("listTable", QStringLiteral("NodeList"));
    Next();
    // Checking useCompass alone is enough for the compass column to be stored set, though no
    // column was picked for it.
    EXPECT_EQ(Config().F2CompassColumn.IsSet, 1);
    EXPECT_EQ(Config().F2AuxNodesTable, (StringSetting{"NodeList", 1}));
    Open("F2");
    Click("streetKind/node_id");
    Choose("street1Column", 6);
    Next();
    const Configuration& c = Config();
    EXPECT_EQ(c.F2StreetKind, (IntSetting{1130, 1}));
    EXPECT_EQ(c.F2Street1Column, (IntSetting{6, 1}));
    // Picking node_id clears the flags of everything tied to the second street, to boroughs, to
    // the compass and to the aux nodes list. Only IsSet is compared, not the old values.
    for (const IntSetting* cleared :
         {&c.F2Street1CodeHasBorough, &c.F2Street2CodeHasBorough, &c.F2Street1BoroughColumn,
          &c.F2Street2BoroughColumn, &c.F2Street2Column, &c.F2CompassColumn, &c.F2OutputAuxNodes}) {
        EXPECT_EQ(cleared->IsSet, 0);
    }
    EXPECT_EQ(c.F2AuxNodesTable.IsSet, 0);
    // Unlike the cleared settings above, the compass flag and StreetByName are stored as a set 0,
    // not left unset.
    EXPECT_EQ(c.F2UseCompassDirection, (IntSetting{0, 1}));
    EXPECT_EQ(c.StreetByName, (IntSetting{0, 1}));
}

TEST_F(SetupStoreTest, TheExternalBoroughBoxesOf3And3CAreStoredAndRestoredAsTheirOpposite) {
    for (const char* function : {"F3", "F3C"}) {
        SCOPED_TRACE(function);
        OpenFresh(function);
        Click("streetKind/street_code");
        Click("street1ExternalBorough"); // off: the on-street's code holds its borough
        Next();
        // The external box is off, so the on-street is stored as having its borough in its code
        // (1). The two cross-street boxes, left as the fresh page had them, are stored as 0, which
        // is the opposite of checked.
        EXPECT_EQ(Config().F3OnStreetCodeHasBorough, (IntSetting{1, 1}));
        EXPECT_EQ(Config().F3CrossStreet1CodeHasBorough, (IntSetting{0, 1}));
        EXPECT_EQ(Config().F3CrossStreet2CodeHasBorough, (IntSetting{0, 1}));
        // Only the second cross street is changed to 1. On reopening, street3ExternalBorough comes
        // back off and its borough list with it. street2ExternalBorough, whose setting is still 0,
        // comes back checked.
        Config().F3CrossStreet2CodeHasBorough = {1, 1};
        Open(function);
        EXPECT_FALSE(Checked("street1ExternalBorough"));
        EXPECT_TRUE(Checked("street2ExternalBorough"));
        EXPECT_FALSE(Checked("street3ExternalBorough"));
        EXPECT_FALSE(On("street3BoroughColumn"));
    }
}

// Unlike F3 and F3C, the F3S boxes are stored as they stand: checked is 1 and unchecked is 0.
TEST_F(SetupStoreTest, TheBoroughBoxesOf3SAreStoredAsTheirStateAndComeBack) {
    OpenFresh("F3S");
    Click("outputIntersections"); // no list: no table name asked for
    Click("streetKind/street_code");
    Click("street1CodeHasBorough");
    // street3CodeHasBorough maps to F3CrossStreet2CodeHasBorough, and street2 (left off) maps to
    // F3CrossStreet1CodeHasBorough. This gives the 1, 0, 1 checked below.
    Click("street3CodeHasBorough");
    Click("useCompass2");
    Next();
    EXPECT_EQ(Config().F3OnStreetCodeHasBorough, (IntSetting{1, 1}));
    EXPECT_EQ(Config().F3CrossStreet1CodeHasBorough, (IntSetting{0, 1}));
    EXPECT_EQ(Config().F3CrossStreet2CodeHasBorough, (IntSetting{1, 1}));
    // Only the compass that is on has its column stored with a flag. Compass 1 is off and stays
    // unset.
    EXPECT_EQ(Config().F3sCompass1Column.IsSet, 0);
    EXPECT_EQ(Config().F3sCompass2Column, (IntSetting{0, 1}));
    Back(); // from the general options page
    Open("F3S");
    EXPECT_TRUE(Checked("streetKind/street_code"));
    EXPECT_TRUE(Checked("street1CodeHasBorough"));
    EXPECT_FALSE(Checked("street2CodeHasBorough"));
    EXPECT_TRUE(Checked("street3CodeHasBorough"));
    EXPECT_FALSE(Checked("useCompass1"));
    EXPECT_TRUE(Checked("useCompass2"));
    // The on-street borough list follows street1CodeHasBorough, which came back checked.
    EXPECT_FALSE(On("street1BoroughColumn"));
}

TEST_F(SetupStoreTest, SecondAndThirdStreetsOfDAreStoredOnlyWhenChecked) {
    OpenFresh("FD");
    Click("useStreet2");
    Choose("street2Column", 4);
    Click("useStreet3");
    Choose("street3Column", 5);
    // Here the external box is the opposite again. Street 3 with the box clicked is stored as code
    // without borough (0), while street 2, untouched, is stored as 1.
    Click("street3ExternalBorough");
    Choose("street3BoroughColumn", 6);
    Next();
    EXPECT_EQ(Config().DStreet2Column, (IntSetting{4, 1}));
    EXPECT_EQ(Config().DStreet2CodeHasBorough, (IntSetting{1, 1}));
    EXPECT_EQ(Config().DStreet3Column, (IntSetting{5, 1}));
    EXPECT_EQ(Config().DStreet3CodeHasBorough, (IntSetting{0, 1}));
    EXPECT_EQ(Config().DStreet3BoroughColumn, (IntSetting{6, 1}));
    Open("FD");
    EXPECT_TRUE(Checked("useStreet3"));
    EXPECT_TRUE(Checked("street3ExternalBorough"));
    EXPECT_EQ(List("street3BoroughColumn")->currentIndex(), 6);
    // Unchecking useStreet3 keeps the values of street 3's settings but drops their flags. The
    // borough flag goes too: {0, 0} is no longer {0, 1}.
    Click("useStreet3");
    Next();
    EXPECT_EQ(Config().DStreet2Column, (IntSetting{4, 1}));
    EXPECT_EQ(Config().DStreet3Column, (IntSetting{5, 0})) << "the value stays, the flag goes";
    EXPECT_EQ(Config().DStreet3CodeHasBorough, (IntSetting{0, 0}));
    EXPECT_EQ(Config().DStreet3BoroughColumn, (IntSetting{6, 0}));
    Open("FD");
    EXPECT_FALSE(Checked("useStreet3"));
    // Street 2 is unaffected by turning off street 3 and comes back checked.
    EXPECT_TRUE(Checked("useStreet2"));
}

// The pages that write a list, the box that asks for it and the settings of its table name.
struct ListCase {
    // The function code of a page that can write a list table.
    const char* Function;
    // The name of the box on that page which asks for the list. The table name is only checked on
    // Next while this box is checked.
    const char* Option;
    // The string setting the typed table name is stored in. F1A, FBL and FBN share
    // ExtendedListTable, while F1B has its own.
    StringSetting Configuration::*Name;
};

const ListCase ListCases[] = {
    {"F1A", "outputCompleteList", &Configuration::ExtendedListTable},
    {"F1B", "outputCompleteList", &Configuration::F1bExtendedListTable},
    {"FBL", "outputCompleteList", &Configuration::ExtendedListTable},
    {"FBN", "outputCompleteList", &Configuration::ExtendedListTable},
    {"F2", "outputAuxNodes", &Configuration::F2AuxNodesTable},
    {"F3", "outputAuxSegments", &Configuration::F3AuxSegmentsTable},
    {"F3C", "outputAuxSegments", &Configuration::F3cAuxSegmentsTable},
    {"F3S", "outputIntersections", &Configuration::F3sIntersectionsTable},
};

// The question expected when the typed name matches an existing table. The test at 391 uses
// "Lots", so the harness database must hold a table with that exact name.
const std::string InUse = "The table name \"Lots\" is already in use.If you continue, that table will be "
                          "overwritten by the output and its current schema and data will be lost. Are you "
                          "sure you want to use this table name for output?";

TEST_F(SetupStoreTest, TheListTableNameIsCheckedOnNextWhenItsBoxIsChecked) {
    for (const ListCase& c : ListCases) {
        SCOPED_TRACE(c.Function);
        OpenFresh(c.Function);
        // A fresh page may start with the box on or off. Clicking only when it is off leaves it on
        // in every case.
        if (!Checked(c.Option)) {
            Click(c.Option);
        }
        Dialogs().Forget();

        // An empty name (blanks count as none): a plain box, the page stays.
        Type("listTable", QStringLiteral("   "));
        Next();
        EXPECT_EQ(Wiz().CurrentIndex(), SetupPageFor(c.Function));
        // Exactly one question: the blank name stops Next before any check of the name against
        // existing tables.
        ASSERT_EQ(Dialogs().Questions().size(), 1u);
        EXPECT_EQ(Dialogs().Questions()[0].Caption, "No Table Name Specified");
        EXPECT_EQ(Dialogs().Questions()[0].Text, "Please specify a Table name before proceeding.");
        EXPECT_EQ(Dialogs().Questions()[0].IconShown, Icon::None);
        // The refused name is not stored, so the setting stays unset.
        EXPECT_EQ((Config().*c.Name).IsSet, 0);

        // An existing table: Yes or No, No by default; No keeps the page and stores nothing.
        Dialogs().Forget();
        Type("listTable", QStringLiteral("Lots"));
        // The answer is preset before Next, because the question is asked during Next.
        Dialogs().AnswerButton(No);
        Next();
        EXPECT_EQ(Wiz().CurrentIndex(), SetupPageFor(c.Function));
        ASSERT_EQ(Dialogs().Questions().size(), 1u);
        EXPECT_EQ(Dialogs().Questions()[0].Caption, "Warning");
        EXPECT_EQ(Dialogs().Questions()[0].Text, InUse);
        EXPECT_EQ(Dialogs().Questions()[0].IconShown, Icon::Exclamation);
        EXPECT_EQ(Dialogs().Questions()[0].ButtonsShown, Buttons{Yes | No});
        EXPECT_EQ(Dialogs().Questions()[0].DefaultButton, No);
        EXPECT_EQ((Config().*c.Name).IsSet, 0);

        // Yes: the page goes on and stores the name.
        Dialogs().Forget();
        // "Lots" is still typed from the step above. This time Yes is preset, so the same question
        // lets the page go on.
        Dialogs().AnswerButton(Yes);
        Next();
        EXPECT_EQ(Wiz().CurrentIndex(), GenericInputPageIndex);
        EXPECT_EQ(Config().*c.Name, (StringSetting{"Lots", 1}));

        // Table names are compared exactly: "lots" is a new table.
        Open(c.Function);
        Dialogs().Forget();
        // The blanks are dropped before the check, giving "lots". That differs from "Lots" only in
        // case, so no table is found, no question is asked, and the trimmed name is stored.
        Type("listTable", QStringLiteral(" lots "));
        Next();
        EXPECT_EQ(Wiz().CurrentIndex(), GenericInputPageIndex);
        EXPECT_TRUE(Dialogs().Questions().empty());
        EXPECT_EQ(Config().*c.Name, (StringSetting{"lots", 1}));
        EXPECT_FALSE(Dialogs().AnyUnexpected());
    }
}

TEST_F(SetupStoreTest, WithItsBoxOffTheListTableNameIsNotChecked) {
    for (const ListCase& c : ListCases) {
        SCOPED_TRACE(c.Function);
        OpenFresh(c.Function);
        if (Checked(c.Option)) {
            Click(c.Option);
        }
        Dialogs().Forget();
        // With the box off even an existing table name passes: Next moves on and asks nothing.
        Edit("listTable")->setText(QStringLiteral("Lots"));
        Next();
        EXPECT_EQ(Wiz().CurrentIndex(), GenericInputPageIndex);
        EXPECT_TRUE(Dialogs().Questions().empty());
    }
}

TEST_F(SetupStoreTest, BackStoresWithoutCheckingTheListTable) {
    for (const ListCase& c : ListCases) {
        SCOPED_TRACE(c.Function);
        OpenFresh(c.Function);
        if (!Checked(c.Option)) {
            Click(c.Option);
        }
        // An empty name would stop Next, as the test at 391 shows, but Back must not check it.
        Edit("listTable")->clear();
        Dialogs().Forget();
        Back();
        EXPECT_EQ(Wiz().CurrentIndex(), FunctionSelectionPageIndex);
        EXPECT_TRUE(Dialogs().Questions().empty());
        // The empty name is still stored, with its flag set.
        EXPECT_EQ(Config().*c.Name, (StringSetting{"", 1}));
    }
}

TEST_F(SetupStoreTest, TheListTableBoxLosesItsBlanksWhenItLosesTheFocus) {
    OpenFresh("F1A");
    Click("outputCompleteList");
    Type("listTable", QStringLiteral("  Props  "));
    // The focus moves on (sent as the window system would: an offscreen window is never active).
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Edit("listTable"), &out);
    // Only the surrounding blanks go; the name inside is kept as typed.
    EXPECT_EQ(Edit("listTable")->text(), QStringLiteral("Props"));
}

// One job per page: choices made on the page, Next, and the whole .TQI compared with the file written by
// hand. Table Addresses: Id 0, HouseNumber 1, StreetName 2, Borough 3, ZipCode 4, Unit 5, ... Note 8.
class SetupRoundTripTest : public SetupPageTest {
  public:
    // Public wrappers over the harness helpers, so the case lambdas, which receive the fixture as
    // a T&, can make the page's choices.
    void Do(const std::string& name) { Click(name); }
    void Pick(const std::string& list, int column) { Choose(list, column); }
    void Write(const std::string& name, const char* text) { Type(name, QString::fromUtf8(text)); }
};

TEST_F(SetupRoundTripTest, EachPageMakesTheJobFileItsChoicesSay) {
    using T = SetupRoundTripTest;
    struct Case {
        const char* Function;
        std::function<void(T&)> Choices;
        // The rows handed to ExpectedJobFile with the function code to build the hand-written file
        // for that page. A row with a string also carries a flag and the stored table name.
        std::vector<ExpectedRow> Rows;
    };
    const std::vector<Case> cases = {
        {"F1",
         [](T& t) {
             t.Do("houseNumber/hns");
             t.Pick("houseNumberColumn", 1);
             t.Do("street/street_code");
             t.Pick("streetColumn", 2);
             t.Pick("boroughColumn", 3);
             t.Do("streetCodeHasBorough");
             t.Do("roadBed");
             t.Do("modeSwitch");
         },
         {{45, 1035},
          {46, 1},
          {47, 1043},
          {48, 2},
          {49, 1},
          {50, 3},
          {51, 1},
          {52, 1175},
          {53, 1},
          {100, 0}}},
        {"F1E",
         [](T& t) {
             t.Do("houseNumber/freeform");
             t.Pick("streetColumn", 2);
             t.Do("borough/zip_code");
             // Column 4 of Addresses is ZipCode, matching the zip_code borough choice made just
             // before.
             t.Pick("boroughColumn", 4);
         },
         {{45, 1036},
          {46, 0},
          {47, 1042},
          {48, 2},
          {49, 0},
          {50, 4},
          {51, 0},
          {52, 1176},
          {53, 0},
          {100, 1}}},
        {"F1N",
         [](T& t) {
             t.Pick("streetColumn", 2);
             t.Pick("boroughColumn", 3);
         },
         {{45, 1036}, {47, 1042}, {48, 2}, {50, 3}, {100, 1}}},
        {"F1A",
         [](T& t) {
             t.Pick("houseNumberColumn", 1);
             t.Pick("streetColumn", 2);
             t.Do("borough/zip_code");
             t.Pick("boroughColumn", 4);
             t.Do("extendedList/bin_list");
             t.Do("outputCompleteList");
             // Typed while outputCompleteList is on, so the name PropList is checked on Next. It
             // is a new name, so no question is asked.
             t.Write("listTable", "PropList");
             t.Do("morvDataRequest");
             t.Do("inputUnit");
             t.Pick("unitColumn", 5);
         },
         {{8, 1081},
          {9, 1},
          {10, 1088},
          {11, 2},
          {12, 0},
          {13, 4},
          {14, 1201},
          {15, 1110},
          {16, 1},
          {17, 0, 1, "PropList"},
          {18, 1},
          {19, 0},
          {20, 1},
          {21, 5},
          {100, 1}}},
        {"F1B",
         [](T& t) {
             t.Do("houseNumber/hns");
             t.Pick("houseNumberColumn", 1);
             t.Do("street/street_code");
             t.Pick("streetColumn", 2);
             t.Pick("boroughColumn", 3);
             t.Do("streetCodeHasBorough");
             t.Do("roadBed");
             t.Do("borough/zip_code");
         },
         // Zip code cleared the box; no unit: its setting is stored unset.
         {{30, 1082},
          {31, 1},
          {32, 1089},
          {33, 2},
          {34, 0},
          {35, 3},
          {36, 1202},
          {37, 1108},
          {38, 0},
          {39, 0, 1, "TRAQExt"},
          {40, 0},
          {41, 0},
          {42, 1},
          {43, 0, 0},
          {100, 0}}},
        {"FAP",
         [](T& t) {
             t.Pick("houseNumberColumn", 1);
             t.Pick("streetColumn", 2);
             t.Do("borough/zip_code");
             t.Pick("boroughColumn", 4);
             t.Do("modeSwitch");
         },
         {{22, 1204}, {23, 1}, {24, 1210}, {25, 2}, {26, 0}, {27, 4}, {28, 1217}, {29, 1}, {100, 1}}},
        {"FBL",
         [](T& t) {
             t.Pick("boroughColumn", 3);
             t.Pick("taxBlockColumn", 1);
             t.Pick("taxLotColumn", 2);
             t.Do("modeSwitch");
         },
         {{4, 0},
          {5, 3},
          {6, 1},
          {7, 2},
          {15, 1108},
          {16, 0},
          {17, 0, 1, "TRAQExt"},
          {18, 0},
          {19, 1},
          {100, 0}}},
        {"FBN",
         [](T& t) {
             // Column 8 of Addresses is Note; the BIN list may take any column of the table.
             t.Pick("binColumn", 8);
             t.Do("extendedList/bin_list");
             t.Do("outputCompleteList");
             t.Write("listTable", "BinList");
         },
         {{3, 8}, {15, 1110}, {16, 1}, {17, 0, 1, "BinList"}, {18, 0}, {19, 0}, {100, 0}}},
        {"F2",
         [](T& t) {
             t.Do("streetKind/street_code");
             t.Pick("street1Column", 2);
             t.Do("street1CodeHasBorough");
             t.Pick("street1BoroughColumn", 3);
             t.Pick("street2Column", 4);
             t.Pick("street2BoroughColumn", 5);
             t.Do("useCompass");
             t.Pick("compassColumn", 6);
             t.Do("outputAuxNodes");
             t.Write("listTable", "AuxNodes");
         },
         {{54, 1129},
          {55, 2},
          {56, 1},
          {57, 3},
          {58, 4},
          {59, 0},
          {60, 5},
          {61, 1},
          {62, 6},
          {63, 1},
          {64, 0, 1, "AuxNodes"},
          {100, 0}}},
        {"F3",
         [](T& t) {
             t.Do("streetKind/street_code");
             t.Pick("street1Column", 1);
             t.Pick("street2Column", 2);
             t.Pick("street3Column", 3);
             // Clicking the second street's external box stores it the opposite way, as the test
             // at 297 shows.
             t.Do("street2ExternalBorough");
             t.Pick("street1BoroughColumn", 4);
             t.Pick("street3BoroughColumn", 6);
             t.Do("modeSwitch");
         },
         {{74, 1164},
          {75, 1},
          {76, 0},
          {77, 4},
          {78, 2},
          {79, 1},
          {80, 0},
          {81, 3},
          {82, 0},
          {83, 6},
          {84, 0},
          {85, 0, 1, ""},
          {86, 1},
          {100, 0}}},
        {"F3C",
         [](T& t) {
             t.Pick("compassColumn", 7);
             t.Do("outputAuxSegments");
             t.Write("listTable", "AuxSegs");
         },
         {{74, 1163},
          {75, 0},
          {76, 0},
          {77, 0},
          {78, 0},
          {79, 0},
          {80, 0},
          {81, 0},
          {82, 0},
          {83, 0},
          {87, 7},
          {88, 1},
          {89, 0, 1, "AuxSegs"},
          {90, 0},
          {100, 1}}},
        {"F3S",
         [](T& t) {
             t.Do("streetKind/street_code");
             t.Pick("street1Column", 2);
             t.Do("street1CodeHasBorough");
             t.Pick("street2Column", 3);
             t.Do("street2CodeHasBorough");
             t.Pick("street3Column", 4);
             t.Do("useCompass1");
             t.Pick("compass1Column", 5);
             t.Do("realStreetsOnly");
             // The intersections box is left as the fresh page has it. The typed name Stretch must
             // still be passed on Next for the case to reach the generic input page.
             t.Write("listTable", "Stretch");
         },
         {{74, 1164},
          {75, 2},
          {76, 1},
          {77, 0},
          {78, 3},
          {79, 1},
          {81, 4},
          {82, 0},
          {91, 1},
          {92, 0, 1, "Stretch"},
          {93, 1},
          {94, 5},
          {95, 0},
          {96, 0, 0},
          {97, 1},
          {98, 0},
          {99, 0},
          {100, 0}}},
        {"FD",
         [](T& t) {
             t.Pick("street1Column", 2);
             t.Do("street1ExternalBorough");
             t.Pick("street1BoroughColumn", 3);
             t.Do("useStreet2");
             t.Pick("street2Column", 4);
         },
         {{65, 2}, {66, 0}, {67, 3}, {68, 4}, {69, 1}, {70, 0}, {100, 1}}},
        {"FDG", [](T&) {}, {{65, 0}, {66, 1}, {67, 0}, {100, 1}}},
        {"FDN",
         [](T& t) {
             t.Do("useStreet2");
             t.Do("useStreet3");
             t.Do("street3ExternalBorough");
             t.Pick("street3BoroughColumn", 9);
         },
         {{65, 0}, {66, 1}, {67, 0}, {68, 0}, {69, 1}, {70, 0}, {71, 0}, {72, 0}, {73, 9}, {100, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Function);
        OpenFresh(c.Function);
        // Runs after OpenFresh and before the case's choices, so each case's picks are made over
        // the state it leaves.
        FirstColumns();
        c.Choices(*this);
        Next();
        // ASSERT, because a page that refused Next would have stored nothing worth comparing.
        ASSERT_EQ(Wiz().CurrentIndex(), GenericInputPageIndex);
        const ByteBuffer bytes = Config().SaveBytes();
        // The whole saved buffer is compared, not just the listed rows. Any difference anywhere in
        // the file fails the case.
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), ExpectedJobFile(c.Function, c.Rows));
    }
}

// A list the job has not set starts at the column whose name says what the list asks for.
TEST(ColumnGuess, NamesThatSayWhatAColumnHolds) {
    struct Case {
        const char* List;
        std::vector<std::string> Columns;
        int Expected;
    };
    const std::vector<Case> cases = {
        {"houseNumberColumn", {"Id", "HouseNumber", "StreetName", "Borough"}, 1},
        {"streetColumn", {"Id", "HouseNumber", "StreetName", "Borough"}, 2},
        {"boroughColumn", {"Id", "HouseNumber", "StreetName", "Borough"}, 3},
        {"houseNumberColumn", {"id", "num", "street", "boro"}, 1},
        {"boroughColumn", {"id", "num", "street", "BORO_CODE"}, 3},
        {"houseNumberColumn", {"ID", "House Number", "Street"}, 1},
        {"taxBlockColumn", {"boro", "block", "lot"}, 1},
        {"taxLotColumn", {"boro", "block", "lot"}, 2},
        {"binColumn", {"id", "BIN"}, 1},
        // The best name wins over an earlier column with a weaker one.
        {"street1Column", {"street", "on_street", "cross1", "cross2"}, 1},
        {"street2Column", {"street", "on_street", "cross1", "cross2"}, 2},
        {"street3Column", {"street", "on_street", "cross1", "cross2"}, 3},
        // Nothing fits, or the list is unknown: none.
        {"houseNumberColumn", {"a", "b"}, -1},
        {"boroughColumn", {"zip"}, -1},
        {"somethingElse", {"street"}, -1},
        {"streetColumn", {}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuessColumn(c.List, c.Columns), c.Expected)
            << c.List << " among " << ::testing::PrintToString(c.Columns);
    }
}

TEST_F(SetupStoreTest, AFreshPageStartsAtTheColumnsTheirNamesSuggest) {
    OpenFresh("F1E");
    // Guessed from Addresses: HouseNumber at 1, StreetName at 2 and Borough at 3.
    EXPECT_EQ(List("houseNumberColumn")->currentText(), QStringLiteral("HouseNumber"));
    EXPECT_EQ(List("streetColumn")->currentText(), QStringLiteral("StreetName"));
    EXPECT_EQ(List("boroughColumn")->currentText(), QStringLiteral("Borough"));
    // A stored choice comes first, and the person can change any of them.
    Choose("streetColumn", 0);
    Next();
    EXPECT_EQ(Config().F1StreetColumn, (IntSetting{0, 1}));
    Back();
    Open("F1E");
    // The stored 0 wins over the guess, which would be StreetName at 2.
    EXPECT_EQ(List("streetColumn")->currentIndex(), 0);
}

} // namespace
} // namespace qeltraq::test
