// The enabling rules of the setup pages' groups of controls, each a table of clicks and the state of the
// controls after them, driven through the real widgets of every page that has the group.

#include "tests/wizard/SetupPageHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;

// What a case expects of a control: enabled, and for a box or radio also checked.
struct State {
    // Compared with the control's `isEnabled`.
    bool Enabled;
    // 1 expects the button checked, 0 unchecked.
    int Checked = -1; // -1: not a button, or not looked at
};

// A case's clicks start from a fresh page. Controls that aren't keys of `Expected` aren't checked.
struct RuleCase {
    const char* Name;
    std::vector<std::string> Clicks;
    std::map<std::string, State> Expected;
};

class SetupRulesTest : public SetupPageTest {
  protected:
    // Each case starts from a fresh configuration on the page of FUNCTION, as first made.
    void RunCases(const std::string& function, const std::vector<RuleCase>& cases) {
        // Each case gets both a new wizard and a fresh configuration. The widgets live in the
        // wizard and the settings live in the application, so resetting only one would let an
        // earlier case's state leak into the next.
        for (const RuleCase& c : cases) {
            SCOPED_TRACE(function + ": " + c.Name);
            NewWizard();
            OpenFresh(function);
            for (const std::string& click : c.Clicks) {
                // Clicks go through the real widgets, so a click on a disabled control has no
                // effect; several cases rely on that.
                Click(click);
            }
            for (const auto& [name, state] : c.Expected) {
                // The control's name is streamed into the message, so a failure shows which
                // control was wrong, and the trace shows which case.
                EXPECT_EQ(On(name), state.Enabled) << name << " enabled";
                if (state.Checked != -1) {
                    EXPECT_EQ(Checked(name), state.Checked == 1) << name << " checked";
                }
            }
        }
    }
};

// House number, street and borough groups of pages 1, 1E, 1A, 1B and AP.
const std::vector<RuleCase> AddressCases = {
    {"a fresh page",
     {},
     {{"houseNumber/address_number", {true, 1}},
      {"houseNumberColumn", {true}},
      {"street/street_name", {true, 1}},
      {"street/street_code", {true, 0}},
      {"streetCodeHasBorough", {false, 0}},
      {"borough/borough_code", {true, 1}},
      {"boroughColumn", {true}}}},
    {"street code with borough code enables the box",
     {"street/street_code"},
     {{"streetCodeHasBorough", {true, 0}}, {"boroughColumn", {true}}}},
    {"the checked box disables the borough list",
     {"street/street_code", "streetCodeHasBorough"},
     {{"streetCodeHasBorough", {true, 1}}, {"boroughColumn", {false}}}},
    {"street name clears and disables the box",
     {"street/street_code", "streetCodeHasBorough", "street/street_name"},
     {{"streetCodeHasBorough", {false, 0}}, {"boroughColumn", {true}}}},
    {"a freeform address forces street names",
     {"street/street_code", "streetCodeHasBorough", "houseNumber/freeform"},
     {{"houseNumberColumn", {false}},
      {"street/street_code", {false, 0}},
      {"street/street_name", {true, 1}},
      {"streetCodeHasBorough", {false, 0}},
      {"boroughColumn", {true}}}},
    {"HNS gives the house number list and street codes back",
     {"houseNumber/freeform", "houseNumber/hns"},
     {{"houseNumberColumn", {true}}, {"street/street_code", {true, 0}}, {"street/street_name", {true, 1}}}},
    {"zip code clears and disables the box",
     {"street/street_code", "streetCodeHasBorough", "borough/zip_code"},
     {{"streetCodeHasBorough", {false, 0}}, {"boroughColumn", {true}}}},
    {"street code chosen after zip code leaves the box disabled",
     {"borough/zip_code", "street/street_code"},
     {{"streetCodeHasBorough", {false, 0}}, {"boroughColumn", {true}}}},
    {"borough code after zip code enables the box again, unchecked",
     {"street/street_code", "borough/zip_code", "borough/borough_code"},
     {{"streetCodeHasBorough", {true, 0}}}},
};

// The five pages share the house number, street and borough groups, so one table of cases covers
// all of them.
TEST_F(SetupRulesTest, HouseNumberStreetAndBoroughGroups) {
    for (const char* function : {"F1", "F1E", "F1A", "F1B", "FAP"}) {
        RunCases(function, AddressCases);
    }
}

TEST_F(SetupRulesTest, ExtendedDataGroupOfPages1ABLAndBN) {
    // Choosing BIN List unchecks and disables the mode switch, and going back to Address List
    // enables it again but leaves it unchecked.
    const std::vector<RuleCase> cases = {
        {"a fresh page",
         {},
         {{"extendedList/address_list", {true, 1}},
          {"extendedList/bin_list", {true, 0}},
          {"outputCompleteList", {true, 0}},
          {"listTable", {false}},
          {"modeSwitch", {true, 0}}}},
        {"the complete list enables its table", {"outputCompleteList"}, {{"listTable", {true}}}},
        {"BIN List clears and disables the mode switch",
         {"modeSwitch", "extendedList/bin_list"},
         {{"modeSwitch", {false, 0}}}},
        {"Address List enables the mode switch without checking it",
         {"modeSwitch", "extendedList/bin_list", "extendedList/address_list"},
         {{"modeSwitch", {true, 0}}}},
        {"a click on the disabled mode switch changes nothing",
         {"extendedList/bin_list", "modeSwitch"},
         {{"modeSwitch", {false, 0}}}},
    };
    for (const char* function : {"F1A", "FBL", "FBN"}) {
        RunCases(function, cases);
    }
    // Beyond the enabling rules, the label of `listTable` must follow its edit's enabled state,
    // and the edit must show "TRAQExt". That is the same table name the batch test's F1A JSON
    // expects as `ExtendedListTable`.
    for (const char* function : {"F1A", "FBL", "FBN"}) {
        SCOPED_TRACE(function);
        // A new wizard is needed because `RunCases` leaves the last case's page and state current.
        NewWizard();
        OpenFresh(function);
        EXPECT_FALSE(LabelOf("listTable")->isEnabled());
        Click("outputCompleteList");
        EXPECT_TRUE(LabelOf("listTable")->isEnabled());
        EXPECT_EQ(Edit("listTable")->text(), QStringLiteral("TRAQExt"));
    }
}

TEST_F(SetupRulesTest, Page1BKeepsBinListAndModeSwitchOff) {
    // On page 1B, BIN List and the mode switch start disabled and unchecked, and clicks don't
    // change them.
    RunCases("F1B", {{"a fresh page",
                      {},
                      {{"extendedList/address_list", {true, 1}},
                       {"extendedList/bin_list", {false, 0}},
                       {"modeSwitch", {false, 0}},
                       {"morvDataRequest", {true, 0}},
                       {"roadBed", {true, 0}}}},
                     {"clicks on the disabled controls change nothing",
                      {"extendedList/bin_list", "modeSwitch"},
                      {{"extendedList/address_list", {true, 1}}, {"modeSwitch", {false, 0}}}}});
}

TEST_F(SetupRulesTest, UnitGroupOfPages1AAnd1B) {
    for (const char* function : {"F1A", "F1B"}) {
        // `unitColumn` is enabled only while `inputUnit` is checked.
        RunCases(function, {{"no unit", {}, {{"inputUnit", {true, 0}}, {"unitColumn", {false}}}},
                            {"a unit", {"inputUnit"}, {{"inputUnit", {true, 1}}, {"unitColumn", {true}}}}});
    }
}

TEST_F(SetupRulesTest, BoroughOrFullBblOfPageBL) {
    // Full BBL disables the block and lot lists, but the borough list stays enabled.
    RunCases("FBL", {{"borough, block and lot",
                      {},
                      {{"borough/borough_code", {true, 1}},
                       {"boroughColumn", {true}},
                       {"taxBlockColumn", {true}},
                       {"taxLotColumn", {true}}}},
                     {"full BBL",
                      {"borough/full_bbl"},
                      {{"boroughColumn", {true}}, {"taxBlockColumn", {false}}, {"taxLotColumn", {false}}}},
                     {"back to the borough code",
                      {"borough/full_bbl", "borough/borough_code"},
                      {{"taxBlockColumn", {true}}, {"taxLotColumn", {true}}}}});
}

TEST_F(SetupRulesTest, StreetsCompassAndNodesOfFunction2) {
    // Choosing a node ID disables every control except the first street's list. Choosing street
    // names afterwards enables them again, unchecked.
    RunCases("F2", {{"street names",
                     {},
                     {{"streetKind/street_name", {true, 1}},
                      {"street1CodeHasBorough", {false, 0}},
                      {"street2CodeHasBorough", {false, 0}},
                      {"street1BoroughColumn", {true}},
                      {"street2Column", {true}},
                      {"street2BoroughColumn", {true}},
                      {"useCompass", {true, 0}},
                      {"compassColumn", {false}},
                      {"outputAuxNodes", {true, 0}},
                      {"listTable", {false}}}},
                    {"street codes enable both boxes; each box takes its street's borough",
                     {"streetKind/street_code", "street1CodeHasBorough"},
                     {{"street1CodeHasBorough", {true, 1}},
                      {"street2CodeHasBorough", {true, 0}},
                      {"street1BoroughColumn", {false}},
                      {"street2BoroughColumn", {true}}}},
                    {"compass and auxiliary nodes follow their boxes",
                     {"useCompass", "outputAuxNodes"},
                     {{"compassColumn", {true}}, {"listTable", {true}}}},
                    {"street names after codes clear the boxes",
                     {"streetKind/street_code", "street1CodeHasBorough", "street2CodeHasBorough",
                      "streetKind/street_name"},
                     {{"street1CodeHasBorough", {false, 0}},
                      {"street2CodeHasBorough", {false, 0}},
                      {"street1BoroughColumn", {true}},
                      {"street2BoroughColumn", {true}}}},
                    {"a node disables everything but the first street",
                     {"streetKind/street_code", "street1CodeHasBorough", "useCompass", "outputAuxNodes",
                      "streetKind/node_id"},
                     {{"street1Column", {true}},
                      {"street1CodeHasBorough", {false, 0}},
                      {"street1BoroughColumn", {false}},
                      {"street2Column", {false}},
                      {"street2CodeHasBorough", {false, 0}},
                      {"street2BoroughColumn", {false}},
                      {"useCompass", {false, 0}},
                      {"compassColumn", {false}},
                      {"outputAuxNodes", {false, 0}},
                      {"listTable", {false}}}},
                    {"street names after a node give everything back",
                     {"streetKind/node_id", "streetKind/street_name"},
                     {{"street2Column", {true}},
                      {"street1BoroughColumn", {true}},
                      {"street2BoroughColumn", {true}},
                      {"useCompass", {true, 0}},
                      {"outputAuxNodes", {true, 0}}}}});
}

TEST_F(SetupRulesTest, StreetGroupsOfFunctions3And3C) {
    for (const char* function : {"F3", "F3C"}) {
        // Here a checked box leaves its street's borough list enabled, and unchecking it disables
        // the list. With street names the boxes are disabled but stay checked.
        RunCases(
            function,
            {{"street names: boroughs from columns",
              {},
              {{"streetKind/street_name", {true, 1}},
               {"street1ExternalBorough", {false, 1}},
               {"street2ExternalBorough", {false, 1}},
               {"street3ExternalBorough", {false, 1}},
               {"street1BoroughColumn", {true}},
               {"street3BoroughColumn", {true}},
               {"listTable", {false}}}},
             {"street codes enable the boxes; a box takes its street's borough list",
              {"streetKind/street_code", "street2ExternalBorough"},
              {{"street1ExternalBorough", {true, 1}},
               {"street2ExternalBorough", {true, 0}},
               {"street1BoroughColumn", {true}},
               {"street2BoroughColumn", {false}}}},
             {"street names check the boxes again",
              {"streetKind/street_code", "street2ExternalBorough", "streetKind/street_name"},
              {{"street2ExternalBorough", {false, 1}}, {"street2BoroughColumn", {true}}}},
             {"the auxiliary segments take their table", {"outputAuxSegments"}, {{"listTable", {true}}}}});
        // The labels name codes or names after the street kind, checked on a fresh page and again
        // after choosing codes.
        SCOPED_TRACE(function);
        OpenFresh(function);
        EXPECT_EQ(LabelOf("street1Column")->text(), QStringLiteral("First Street Name"));
        EXPECT_EQ(LabelOf("street3Column")->text(), QStringLiteral("Third Street Name"));
        Click("streetKind/street_code");
        EXPECT_EQ(LabelOf("street1Column")->text(), QStringLiteral("First Street Code"));
        EXPECT_EQ(LabelOf("street2Column")->text(), QStringLiteral("Second Street Code"));
        EXPECT_EQ(LabelOf("street3Column")->text(), QStringLiteral("Third Street Code"));
    }
}

TEST_F(SetupRulesTest, StreetsAndFullStretchOfFunction3S) {
    // On F3S, `outputIntersections` starts checked with its table enabled, and `roadBed` starts
    // disabled and unchecked. The full stretch disables the cross streets, their boxes and both
    // compass boxes, but keeps the on-street's box as the user left it.
    RunCases("F3S",
             {{"street names",
               {},
               {{"streetKind/street_name", {true, 1}},
                {"street1CodeHasBorough", {false, 0}},
                {"street2CodeHasBorough", {false, 0}},
                {"street3CodeHasBorough", {false, 0}},
                {"street1BoroughColumn", {true}},
                {"fullStretch", {true, 0}},
                {"useCompass1", {true, 0}},
                {"compass1Column", {false}},
                {"roadBed", {false, 0}},
                {"outputIntersections", {true, 1}},
                {"listTable", {true}}}},
              {"street codes enable the three boxes; the on-street's box takes its borough list",
               {"streetKind/street_code", "street1CodeHasBorough", "street3CodeHasBorough"},
               {{"street1CodeHasBorough", {true, 1}},
                {"street2CodeHasBorough", {true, 0}},
                {"street3CodeHasBorough", {true, 1}},
                {"street1BoroughColumn", {false}}}},
              {"the full stretch needs no cross streets and no compass",
               {"streetKind/street_code", "street2CodeHasBorough", "useCompass1", "fullStretch"},
               {{"street1CodeHasBorough", {true, 0}},
                {"street2Column", {false}},
                {"street3Column", {false}},
                {"street2CodeHasBorough", {false, 0}},
                {"street3CodeHasBorough", {false, 0}},
                {"useCompass1", {false, 0}},
                {"useCompass2", {false, 0}},
                {"compass1Column", {false}}}},
              {"without the full stretch the cross streets come back",
               {"streetKind/street_code", "fullStretch", "fullStretch"},
               {{"street2Column", {true}},
                {"street2CodeHasBorough", {true, 0}},
                {"street3CodeHasBorough", {true, 0}},
                {"useCompass1", {true, 0}},
                {"useCompass2", {true, 0}}}},
              {"the full stretch keeps the on-street's box as the person left it",
               {"streetKind/street_code", "street1CodeHasBorough", "fullStretch"},
               {{"street1CodeHasBorough", {true, 1}}, {"street1BoroughColumn", {false}}}},
              {"and so does turning it off again",
               {"streetKind/street_code", "street1CodeHasBorough", "fullStretch", "fullStretch"},
               {{"street1CodeHasBorough", {true, 1}},
                {"street1BoroughColumn", {false}},
                {"street2CodeHasBorough", {true, 0}}}},
              {"each compass box takes its list",
               {"useCompass2"},
               {{"compass1Column", {false}}, {"compass2Column", {true}}}},
              {"the intersections box takes the table", {"outputIntersections"}, {{"listTable", {false}}}},
              {"a click on the road bed changes nothing", {"roadBed"}, {{"roadBed", {false, 0}}}}});
    // The F3S labels read as one on-street and two cross streets, with Name or Code following the
    // street kind.
    OpenFresh("F3S");
    EXPECT_EQ(LabelOf("street1Column")->text(), QStringLiteral("On Street Name"));
    EXPECT_EQ(LabelOf("street2Column")->text(), QStringLiteral("First Cross Street Name"));
    EXPECT_EQ(LabelOf("street3Column")->text(), QStringLiteral("Second Cross Street Name"));
    Click("streetKind/street_code");
    EXPECT_EQ(LabelOf("street1Column")->text(), QStringLiteral("On Street Code"));
    EXPECT_EQ(LabelOf("street2Column")->text(), QStringLiteral("First Cross Street Code"));
    EXPECT_EQ(LabelOf("street3Column")->text(), QStringLiteral("Second Cross Street Code"));
}

TEST_F(SetupRulesTest, StreetCodesOfFunctionsDDGAndDN) {
    // Streets 2 and 3 are turned on by their `useStreet` boxes. A street's borough list is enabled
    // only while its street is on and its external borough box is checked. A box checked before
    // its street is turned off keeps its check.
    const std::vector<RuleCase> cases = {
        {"the first street alone",
         {},
         {{"street1Column", {true}},
          {"street1ExternalBorough", {true, 0}},
          {"street1BoroughColumn", {false}},
          {"useStreet2", {true, 0}},
          {"street2Column", {false}},
          {"street2ExternalBorough", {false, 0}},
          {"street2BoroughColumn", {false}},
          {"street3Column", {false}}}},
        {"an external borough takes its list",
         {"street1ExternalBorough"},
         {{"street1BoroughColumn", {true}}}},
        {"the second street enables its list and box; its borough follows the box",
         {"useStreet2"},
         {{"street2Column", {true}},
          {"street2ExternalBorough", {true, 0}},
          {"street2BoroughColumn", {false}},
          {"street3Column", {false}}}},
        {"the third street with its external borough",
         {"useStreet3", "street3ExternalBorough"},
         {{"street3Column", {true}}, {"street3BoroughColumn", {true}}, {"street2Column", {false}}}},
        {"a street turned off again disables its borough whatever its box",
         {"useStreet3", "street3ExternalBorough", "useStreet3"},
         {{"street3Column", {false}},
          {"street3ExternalBorough", {false, 1}},
          {"street3BoroughColumn", {false}}}},
    };
    // Each function is paired with the digit count that its labels show. FDG gives the suffix " (7
    // Digits)", so its first label reads "First Street Code (7 Digits)".
    const std::pair<const char*, const char*> digits[] = {{"FD", "5"}, {"FDG", "7"}, {"FDN", "10"}};
    for (const auto& [function, n] : digits) {
        // The label checks that follow read the page that the last case left current.
        RunCases(function, cases);
        SCOPED_TRACE(function);
        const QString suffix = QStringLiteral(" (%1 Digits)").arg(QString::fromLatin1(n));
        EXPECT_EQ(LabelOf("street1Column")->text(), QStringLiteral("First Street Code") + suffix);
        EXPECT_EQ(Box("useStreet2")->text(), QStringLiteral("Second Street Code") + suffix);
        EXPECT_EQ(Box("useStreet3")->text(), QStringLiteral("Third Street Code") + suffix);
    }
}

} // namespace
} // namespace qeltraq::test

namespace qeltraq::test {
namespace {

// The order in which Tab visits NAMES on the current page (names not on the chain are left out).
std::vector<std::string> TabOrderOf(QWidget* page, const std::vector<std::string>& names) {
    // The walk starts after the page and stops once the chain comes back to the page. The 500-step
    // bound ends it even if the chain never returns. Only the first visit of each listed name is
    // kept, so the result is NAMES in focus order.
    std::vector<std::string> visited;
    QWidget* w = page->nextInFocusChain();
    for (int steps = 0; w != page && steps < 500; ++steps, w = w->nextInFocusChain()) {
        const std::string name = w->objectName().toStdString();
        // If the chain meets `streetColumn` before `houseNumberColumn` and both are listed, the
        // result starts `streetColumn, houseNumberColumn`, whatever order NAMES gives.
        if (std::find(names.begin(), names.end(), name) != names.end() &&
            std::find(visited.begin(), visited.end(), name) == visited.end()) {
            visited.push_back(name);
        }
    }
    return visited;
}

// A listed name that isn't on the chain is dropped from the result, so it also fails the
// comparison.
TEST_F(SetupPageTest, TabFollowsThePageInReadingOrder) {
    // Each list is the reading order of the page's controls, top to bottom and left to right.
    // Radio buttons are named by group and choice.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"F1A",
         {"houseNumber/address_number", "houseNumber/freeform", "houseNumberColumn", "street/street_name",
          "streetCodeHasBorough", "streetColumn", "borough/zip_code", "boroughColumn",
          "extendedList/address_list", "morvDataRequest", "modeSwitch", "outputCompleteList", "listTable",
          "inputUnit", "unitColumn"}},
        {"F3S",
         {"streetKind/street_name", "street1Column", "street1CodeHasBorough", "street1BoroughColumn",
          "street2Column", "street2CodeHasBorough", "street3Column", "fullStretch", "useCompass1",
          "compass1Column", "useCompass2", "compass2Column", "realStreetsOnly", "outputIntersections",
          "listTable"}},
        {"FD",
         {"street1Column", "street1ExternalBorough", "street1BoroughColumn", "useStreet2", "street2Column",
          "street2ExternalBorough", "street2BoroughColumn", "useStreet3", "street3Column"}},
        {"F2",
         {"streetKind/node_id", "street1Column", "street1CodeHasBorough", "street1BoroughColumn",
          "street2Column", "useCompass", "compassColumn", "outputAuxNodes", "listTable"}},
    };
    for (const auto& [function, order] : cases) {
        SCOPED_TRACE(function);
        OpenFresh(function);
        EXPECT_EQ(TabOrderOf(Wiz().CurrentPage(), order), order);
    }
}

} // namespace
} // namespace qeltraq::test
