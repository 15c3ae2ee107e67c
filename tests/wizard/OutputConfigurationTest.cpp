// The output configuration page: its first-visit defaults, the output type rule, the field lists and their
// buttons, the name and reject boxes, the checks of Next in their order, and .TQO save and load.

#include "job/Job.h"
#include "odbc/Odbc.h"
#include "tests/wizard/WizardHarness.h"
#include "wizard/OutputConfigurationPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qeltraq::test {
namespace {

using namespace qeltraq::wizard;

// Item texts of LIST in row order, hidden rows included, for comparing with field names.
std::vector<std::string> Names(const QListWidget* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i) {
        names.push_back(list->item(i)->text().toStdString());
    }
    return names;
}

// Names of FIELDS in order, the same shape as the list helper so the two compare directly.
std::vector<std::string> Names(const OutputFieldList& fields) {
    std::vector<std::string> names;
    for (const OutputFieldPtr& field : fields) {
        names.push_back(field->Name);
    }
    return names;
}

class OutputConfigurationTest : public ::testing::Test {
  protected:
    // sample is declared before started, so the database exists when its connection string is
    // read.
    OutputConfigurationTest() : started(sample.ConnectionString()), wizard(*started.wizard) {}

    OutputConfigurationPage& Page() {
        return *wizard.PageAs<OutputConfigurationPage>(OutputConfigurationPageIndex);
    }
    // Defaults to the harness's job on the Addresses table; tests needing another input table pass
    // their own.
    void Show(const Configuration& config = AddressJobConfig("Addresses")) {
        started.ShowPage(config, OutputConfigurationPageIndex);
    }
    // Runs SQL on its own connection to the sample database, so a test can add tables before the
    // page reads them; a failed open stops the test.
    void Execute(const std::string& sql) {
        odbc::Environment environment;
        odbc::Connection connection(environment);
        odbc::Diagnostic diag;
        ASSERT_NO_THROW(connection.Open(sample.ConnectionString()));
        connection.Execute(sql);
    }
    // Sets the combo row directly; the tests rely on each output type constant being its row in
    // the list.
    void ChooseType(std::int32_t type) { Page().OutputTypeList()->setCurrentIndex(type); }
    // Selects the available rows ROWS (and only them) and presses "==>".
    void Add(std::initializer_list<int> rows) {
        // Clearing first makes the selection exactly ROWS, whatever earlier calls left selected.
        Page().AvailableList()->clearSelection();
        for (const int row : rows) {
            Page().AvailableList()->item(row)->setSelected(true);
        }
        ClickWidget(Page().AddButton());
    }
    // Like typing and pressing Tab: focus needs an active window, and moving to the
    // reject-warnings check is what runs the box's check on leaving.
    void TypeAndLeave(QLineEdit* box, const QString& text) {
        wizard.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
        box->setFocus(Qt::TabFocusReason);
        box->clear();
        QTest::keyClicks(box, text);
        Page().RejectWarningsCheck()->setFocus(Qt::TabFocusReason);
    }
    // Expects exactly one recorded box and returns the last; with none recorded it returns an
    // empty record, so the checks that follow fail instead of reading from an empty list.
    const ScriptedDialogs::Asked& OnlyQuestion() {
        EXPECT_EQ(started.dialogs.Questions().size(), 1u);
        static const ScriptedDialogs::Asked none{};
        return started.dialogs.Questions().empty() ? none : started.dialogs.Questions().back();
    }

    SampleDatabase sample;
    TempDir dir;
    StartedWizard started;
    Wizard& wizard;
};

TEST_F(OutputConfigurationTest, TheFirstVisitShowsWorkArea2OnlyWithEveryFieldSelected) {
    Show();
    // The job's own Work Area 2 list is the reference: every name in it must be both available and
    // selected.
    const OutputFieldList wa2 = started.app.CurrentJob()->AvailableFields(output_type::WorkArea2Only);
    ASSERT_FALSE(wa2.empty());
    EXPECT_EQ(Page().OutputTypeList()->currentText(), QStringLiteral("Work Area 2 Only"));
    EXPECT_EQ(Names(Page().SelectedList()), Names(wa2));
    EXPECT_EQ(Names(Page().AvailableList()), Names(wa2));
    // Outside Custom the lists are shown but cannot be edited.
    EXPECT_FALSE(Page().AvailableList()->isEnabled());
    EXPECT_FALSE(Page().SelectedList()->isEnabled());
    EXPECT_FALSE(Page().AvailableLabel()->isEnabled());
    EXPECT_EQ(Page().MaxRejectsBox()->text(), QStringLiteral("200"));
    EXPECT_TRUE(Page().EnableMaxRejectsCheck()->isChecked());
    EXPECT_TRUE(Page().MaxRejectsBox()->isEnabled());
    EXPECT_EQ(Page().OutputNameBox()->text(), QStringLiteral("TRAQOut"));
    EXPECT_EQ(Page().ErrorNameBox()->text(), QStringLiteral("TRAQErr"));
    EXPECT_FALSE(Page().RejectWarningsCheck()->isChecked());
    EXPECT_FALSE(Page().TextFilesCheck()->isChecked());
    // The error browse button only appears with text files.
    EXPECT_FALSE(Page().ErrorBrowseButton()->isVisible());
    EXPECT_FALSE(Page().AddButton()->isEnabled());
    EXPECT_FALSE(Page().RemoveButton()->isEnabled());
    // Leaving with Next stores the defaults.
    ClickWidget(wizard.NextPushButton());
    // Next moves on to processing and stores the defaults: rejects enabled at 200, the two default
    // table names and the whole Work Area 2 list.
    EXPECT_EQ(wizard.CurrentIndex(), FunctionProcessingPageIndex);
    const OutputConfiguration& output = started.app.Output();
    EXPECT_EQ(output.EnableMaxRejects, 1);
    EXPECT_EQ(output.MaxRejects, 200);
    EXPECT_EQ(output.OutputType, output_type::WorkArea2Only);
    EXPECT_EQ(output.OutputTableName, "TRAQOut");
    EXPECT_EQ(output.ErrorTableName, "TRAQErr");
    EXPECT_EQ(Names(output.SelectedFields), Names(wa2));
}

TEST_F(OutputConfigurationTest, TheOutputTypeDecidesTheListsAndTheOutputName) {
    Show();
    const Job& job = *started.app.CurrentJob();
    struct Case {
        std::int32_t Type;
        bool Custom;
        bool OutputName;
    };
    // Only Custom enables the lists and starts with nothing selected; every other type selects all
    // its available fields. Errors Only, which has no fields, also disables the output name box.
    const std::vector<Case> cases = {
        {output_type::WorkArea1Only, false, true}, {output_type::Custom, true, true},
        {output_type::Wa1AndWa2, false, true},     {output_type::ErrorsOnly, false, false},
        {output_type::WorkArea2Only, false, true},
    };
    // Types are switched one after another on one visit, so the case after Custom also shows that
    // leaving Custom refills the selected list.
    for (const Case& each : cases) {
        SCOPED_TRACE(OutputTypeCaption(each.Type));
        ChooseType(each.Type);
        const OutputFieldList available = job.AvailableFields(each.Type);
        EXPECT_EQ(Names(Page().AvailableList()), Names(available));
        EXPECT_EQ(Names(Page().SelectedList()), each.Custom ? std::vector<std::string>{} : Names(available));
        EXPECT_EQ(Page().AvailableList()->isEnabled(), each.Custom);
        EXPECT_EQ(Page().AvailableLabel()->isEnabled(), each.Custom);
        EXPECT_EQ(Page().SelectedList()->isEnabled(), each.Custom);
        EXPECT_EQ(Page().OutputNameBox()->isEnabled(), each.OutputName);
        EXPECT_EQ(Page().OutputNameLabel()->isEnabled(), each.OutputName);
        // With nothing picked in the available list, Add stays off for every type.
        EXPECT_FALSE(Page().AddButton()->isEnabled());
    }
    EXPECT_TRUE(job.AvailableFields(output_type::ErrorsOnly).empty());
}

TEST_F(OutputConfigurationTest, CustomListsTheInputColumnsFirst) {
    Execute("CREATE TABLE Streets (ID INTEGER, Addr TEXT)");
    Configuration config = AddressJobConfig("Streets");
    Show(config);
    ChooseType(output_type::Custom);
    const OutputFieldList& available = Page().AvailableFields();
    ASSERT_GE(available.size(), 3u);
    struct Expected {
        const char* Name;
        int Offset, Length, Column;
    };
    // Input columns come first, named table_column, in work area 0 with column numbers 1 and 2 in
    // table order, at the offsets and lengths listed.
    const std::array<Expected, 2> columns = {{{"Streets_ID", 8, 2, 1}, {"Streets_Addr", 8, 4, 2}}};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(available[i]->Name, columns[i].Name);
        EXPECT_EQ(available[i]->WorkArea, 0);
        EXPECT_EQ(available[i]->Offset, columns[i].Offset);
        EXPECT_EQ(available[i]->Length, columns[i].Length);
        EXPECT_EQ(available[i]->ColumnNumber, columns[i].Column);
    }
    // Work area 1 fields follow right after the two input columns, and the list ends with work
    // area 2.
    EXPECT_EQ(available[2]->WorkArea, 1);
    EXPECT_EQ(available.back()->WorkArea, 2);
}

TEST_F(OutputConfigurationTest, AddingAndRemovingFields) {
    Show();
    ChooseType(output_type::Custom);
    EXPECT_TRUE(Page().AvailableList()->isEnabled());
    // One selected available entry is enough to enable Add.
    Page().AvailableList()->item(1)->setSelected(true);
    EXPECT_TRUE(Page().AddButton()->isEnabled());
    // Rows are picked out of order on purpose; the check below wants them ascending.
    Add({3, 1, 2});
    const std::vector<std::string> all = Names(Page().AvailableList());
    // In ascending order, whatever the order of selection.
    EXPECT_EQ(Names(Page().SelectedList()), (std::vector<std::string>{all[1], all[2], all[3]}));
    // A clean add raises no box.
    EXPECT_TRUE(started.dialogs.Questions().empty());

    // An entry already selected is refused with one box; the others are added.
    Add({0, 2, 4});
    // Rows 0 and 4 are appended after the earlier three; row 2, already there, is neither added
    // again nor moved.
    const auto& box = OnlyQuestion();
    EXPECT_EQ(box.Caption, "Could Not Add Item(s) To List");
    EXPECT_EQ(box.Text, "One or more output fields that you selected was already on the Selected List.");
    EXPECT_EQ(box.IconShown, Icon::None);
    EXPECT_EQ(Names(Page().SelectedList()),
              (std::vector<std::string>{all[1], all[2], all[3], all[0], all[4]}));
    // The selected entries are the page's available objects, not copies.
    EXPECT_EQ(Page().SelectedFields()[0].get(), Page().AvailableFields()[1].get());

    // "<==" removes the selected entries.
    EXPECT_FALSE(Page().RemoveButton()->isEnabled());
    // Rows 0 and 3 of [all1, all2, all3, all0, all4] are all1 and all0, leaving all2, all3 and
    // all4.
    Page().SelectedList()->item(0)->setSelected(true);
    Page().SelectedList()->item(3)->setSelected(true);
    EXPECT_TRUE(Page().RemoveButton()->isEnabled());
    ClickWidget(Page().RemoveButton());
    EXPECT_EQ(Names(Page().SelectedList()), (std::vector<std::string>{all[2], all[3], all[4]}));
    // Remove goes off again once nothing is selected.
    EXPECT_FALSE(Page().RemoveButton()->isEnabled());
}

TEST_F(OutputConfigurationTest, SinkNamesTakeTheExtensionOfAnInputFile) {
    struct Case {
        const char* Name;
        const char* Input;
        const char* Expected;
    };
    // Names are trimmed, then take the input's extension. Of these inputs only those ending in
    // ".csv" give one; "a.b.c", "data.csvx" and "csv" give none. A name already ending in ".csv"
    // in that case keeps it; "Out.CSV" and "Out.txt" still get ".csv" appended.
    const std::vector<Case> cases = {
        {"Out", "data.csv", "Out.csv"},
        {"Out.csv", "data.csv", "Out.csv"},
        {"  Out ", "data.csv", "Out.csv"},
        {"Out", "Addresses", "Out"},
        {" Out\t", "Addresses", "Out"},
        {"Out.CSV", "data.csv", "Out.CSV.csv"},
        {"Out", "a.b.c", "Out"},
        {"Out", "data.csvx", "Out"},
        {"Out", ".csv", "Out.csv"},
        {"Out", "csv", "Out"},
        {"Out.txt", "data.csv", "Out.txt.csv"},
        // An emptied box stays empty, so that Next asks for a name.
        {"", "data.csv", ""},
        {"  ", "data.csv", ""},
    };
    // Calls the function directly on the two strings; nothing on the page is involved.
    for (const Case& each : cases) {
        EXPECT_EQ(NormalisedSinkName(each.Name, each.Input), each.Expected)
            << "\"" << each.Name << "\" for input " << each.Input;
    }
}

TEST_F(OutputConfigurationTest, LeavingANameBoxNormalisesIt) {
    // A table named like a file, so the input carries the ".csv" extension.
    Execute("CREATE TABLE \"data.csv\" (Id INTEGER, HouseNumber TEXT, StreetName TEXT, Borough TEXT)");
    Show(AddressJobConfig("data.csv"));
    // On arrival both defaults are normalised too.
    EXPECT_EQ(Page().OutputNameBox()->text(), QStringLiteral("TRAQOut.csv"));
    EXPECT_EQ(Page().ErrorNameBox()->text(), QStringLiteral("TRAQErr.csv"));
    // Spaces go and ".csv" is added when the box loses focus.
    TypeAndLeave(Page().OutputNameBox(), QStringLiteral(" Out "));
    EXPECT_EQ(Page().OutputNameBox()->text(), QStringLiteral("Out.csv"));
    // Already ending in ".csv", so kept as typed.
    TypeAndLeave(Page().ErrorNameBox(), QStringLiteral("Err.csv"));
    EXPECT_EQ(Page().ErrorNameBox()->text(), QStringLiteral("Err.csv"));
    // Normalising never raises a box.
    EXPECT_TRUE(started.dialogs.Questions().empty());
}

// The extension is for table names in a database of files; text file paths and empty boxes keep what they
// hold however often the page is shown.
TEST_F(OutputConfigurationTest, VisitsLeaveFilePathsAndEmptyNamesAlone) {
    Execute("CREATE TABLE \"data.csv\" (Id INTEGER, HouseNumber TEXT, StreetName TEXT, Borough TEXT)");
    const Configuration config = AddressJobConfig("data.csv");
    Show(config);
    // The emptied box must stay empty after leaving it and after another visit, rather than become
    // ".csv".
    TypeAndLeave(Page().OutputNameBox(), QString());
    EXPECT_EQ(Page().OutputNameBox()->text(), QString());
    Show(config);
    EXPECT_EQ(Page().OutputNameBox()->text(), QString());
    started.dialogs.Forget();
    // With the output name empty, Next refuses with the missing output name box.
    ClickWidget(wizard.NextPushButton());
    EXPECT_EQ(OnlyQuestion().Caption, "No Output Table Name Specified");

    // In text-file mode both boxes get paths through the browse buttons, each answered by the
    // scripted save dialog.
    ClickWidget(Page().TextFilesCheck());
    const std::string errors = sample.File("errs.txt");
    const std::string output = sample.File("out");
    started.dialogs.AnswerFile(errors);
    ClickWidget(Page().ErrorBrowseButton());
    started.dialogs.AnswerFile(output);
    ClickWidget(Page().OutputBrowseButton());
    // Two round trips through the previous page: the paths must come back unchanged each time,
    // with no extension added.
    for (int visit = 0; visit < 2; ++visit) {
        ClickWidget(wizard.BackPushButton());
        ASSERT_EQ(wizard.CurrentIndex(), GenericInputPageIndex);
        ClickWidget(wizard.NextPushButton());
        ASSERT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);
        EXPECT_EQ(Page().ErrorNameBox()->text().toStdString(), errors);
        EXPECT_EQ(Page().OutputNameBox()->text().toStdString(), output);
    }
}

// A few letters in the filter box leave the available fields whose names hold them; "==>" adds only what
// is shown.
TEST_F(OutputConfigurationTest, TheFilterShowsTheFieldsWhoseNamesHoldItsText) {
    Show();
    ChooseType(output_type::Custom);
    QListWidget* available = Page().AvailableList();
    const int all = available->count();
    // Enough fields that a three-letter filter must hide some.
    ASSERT_GT(all, 80);
    // Everything is selected before filtering, so the Add below shows that hidden rows stay out
    // even when selected.
    available->selectAll();
    QTest::keyClicks(Page().AvailableFilter(), QStringLiteral("grc"));
    std::vector<std::string> shown;
    for (int i = 0; i < available->count(); ++i) {
        if (!available->item(i)->isHidden()) {
            shown.push_back(available->item(i)->text().toStdString());
            // The match is checked against the lower-cased item text, so case in field names does
            // not matter.
            EXPECT_THAT(available->item(i)->text().toLower().toStdString(), ::testing::HasSubstr("grc"));
        }
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(static_cast<int>(shown.size()), all);
    ClickWidget(Page().AddButton());
    // Only the shown rows were added, in list order.
    EXPECT_EQ(Names(Page().SelectedList()), shown);
    // Clearing the filter shows every row again.
    Page().AvailableFilter()->clear();
    for (int i = 0; i < available->count(); ++i) {
        EXPECT_FALSE(available->item(i)->isHidden());
    }
    // The filter follows the list: only "Custom" offers fields to pick.
    ChooseType(output_type::WorkArea2Only);
    EXPECT_FALSE(Page().AvailableFilter()->isEnabled());
}

TEST_F(OutputConfigurationTest, TheMaximumRejectsBoxIsCheckedWhenLeft) {
    struct Case {
        const char* Typed;
        const char* Kept;
        bool Refused;
    };
    // Zero and up pass, leading zeros and a plus sign included, and a trailing space is trimmed;
    // any minus sign, even on zero, letters and an empty box are refused and stay as typed.
    const std::vector<Case> cases = {
        {"0", "0", false},    {"12 ", "12", false}, {"007", "007", false}, {"-1", "-1", true},
        {"abc", "abc", true}, {"", "", true},       {"-0", "-0", true},    {"+3", "+3", false},
    };
    Show();
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string("typed \"") + each.Typed + "\"");
        started.dialogs.Forget();
        TypeAndLeave(Page().MaxRejectsBox(), QString::fromUtf8(each.Typed));
        EXPECT_EQ(Page().MaxRejectsBox()->text().toStdString(), each.Kept);
        if (each.Refused) {
            const auto& box = OnlyQuestion();
            EXPECT_EQ(box.Caption, "Error");
            EXPECT_EQ(box.IconShown, Icon::Error);
            EXPECT_EQ(box.Text, "The Maximum Rejects field must contain a non-negative integral value!");
            // A refusal returns focus to the box.
            EXPECT_TRUE(Page().MaxRejectsBox()->hasFocus());
        } else {
            EXPECT_TRUE(started.dialogs.Questions().empty());
        }
    }
    // Unchecking "Enable Max &Rejects" disables the box and keeps the stored number.
    Page().MaxRejectsBox()->setText(QStringLiteral("5"));
    // The 5 set just before was never checked, as focus did not leave the box.
    ClickWidget(Page().EnableMaxRejectsCheck());
    EXPECT_FALSE(Page().MaxRejectsBox()->isEnabled());
    EXPECT_FALSE(Page().MaxRejectsLabel()->isEnabled());
    // Writes a different number straight into the stored output, so Back can be seen to leave
    // MaxRejects alone while the box is off.
    started.app.Output().MaxRejects = 77;
    ClickWidget(wizard.BackPushButton());
    // Back stores the unchecked state but not the disabled box's 5.
    EXPECT_EQ(started.app.Output().EnableMaxRejects, 0);
    EXPECT_EQ(started.app.Output().MaxRejects, 77);
}

TEST_F(OutputConfigurationTest, TheChecksOfNextInTheirOrder) {
    struct Case {
        const char* Name;
        std::function<void(OutputConfigurationPage&)> Setup;
        Icon IconShown;
        const char* Caption; // null: the application's title
        const char* Text;    // null: Next passes
    };
    // Builds a setup step that only picks output type T.
    const auto type = [](std::int32_t t) {
        return [t](OutputConfigurationPage& p) { p.OutputTypeList()->setCurrentIndex(t); };
    };
    // The cases walk the checks in order: an empty Custom list is reported before missing names, a
    // missing output name before a missing error name, an output clash with the input table before
    // an error clash, and in text-file mode the error file before the output file.
    const std::vector<Case> cases = {
        {"custom with no field", type(output_type::Custom), Icon::None, nullptr,
         "Please select at least one output field"},
        {"custom with no field and no names",
         [](OutputConfigurationPage& p) {
             p.OutputTypeList()->setCurrentIndex(output_type::Custom);
             p.OutputNameBox()->clear();
             p.ErrorNameBox()->clear();
         },
         Icon::None, nullptr, "Please select at least one output field"},
        {"no output name",
         [](OutputConfigurationPage& p) {
             // Both names cleared: the output name is the one asked for.
             p.OutputNameBox()->clear();
             p.ErrorNameBox()->clear();
         },
         Icon::None, "No Output Table Name Specified",
         "Please specify an Output Table name before proceeding."},
        {"no error name", [](OutputConfigurationPage& p) { p.ErrorNameBox()->setText(QStringLiteral("  ")); },
         Icon::None, "No Error Table Name Specified",
         "Please specify an Error Table name before proceeding."},
        {"output on the input table",
         [](OutputConfigurationPage& p) {
             p.OutputNameBox()->setText(QStringLiteral("Addresses"));
             p.ErrorNameBox()->setText(QStringLiteral("Addresses"));
         },
         Icon::Error, "Bad Output Table Name Specified",
         "The table name that you have requested for output is already in use by the input table. Please "
         "specify a different table name."},
        {"errors on the input table",
         [](OutputConfigurationPage& p) { p.ErrorNameBox()->setText(QStringLiteral("Addresses")); },
         Icon::Error, "Bad Error Table Name Specified",
         "The table name that you have requested for error repoting is already in use by the input table. "
         "Please specify a different table name."},
        {"errors only: the output name is not checked",
         [](OutputConfigurationPage& p) {
             p.OutputTypeList()->setCurrentIndex(output_type::ErrorsOnly);
             // With Errors Only the output name is not checked, even when it equals the input
             // table.
             p.OutputNameBox()->setText(QStringLiteral("Addresses"));
         },
         Icon::None, nullptr, nullptr},
        {"text files: the error file first",
         [](OutputConfigurationPage& p) { ClickWidget(p.TextFilesCheck()); }, Icon::None, nullptr,
         "Please specify a filename for Errors."},
        {"text files: then the output file",
         [](OutputConfigurationPage& p) {
             ClickWidget(p.TextFilesCheck());
             // The error file is filled in, so the output file is the one asked for.
             p.ErrorNameBox()->setText(QStringLiteral("/tmp/err.txt"));
         },
         Icon::None, nullptr, "Please specify a filename for Output."},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        Show();
        // Clears a text-files check left on by an earlier case, so each case starts from table
        // output.
        if (Page().TextFilesCheck()->isChecked()) {
            ClickWidget(Page().TextFilesCheck());
        }
        // A starting point that passes every check: Work Area 2 Only with two unused table names;
        // each case then breaks one thing.
        Page().OutputTypeList()->setCurrentIndex(output_type::WorkArea2Only);
        Page().OutputNameBox()->setText(QStringLiteral("CheckOut"));
        Page().ErrorNameBox()->setText(QStringLiteral("CheckErr"));
        each.Setup(Page());
        // Only boxes raised by this Next are counted.
        started.dialogs.Forget();
        ClickWidget(wizard.NextPushButton());
        if (each.Text == nullptr) {
            EXPECT_EQ(wizard.CurrentIndex(), FunctionProcessingPageIndex);
            EXPECT_TRUE(started.dialogs.Questions().empty());
            continue;
        }
        EXPECT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);
        const auto& box = OnlyQuestion();
        EXPECT_EQ(box.Text, each.Text);
        EXPECT_EQ(box.Caption, each.Caption != nullptr ? each.Caption : ApplicationTitle);
        EXPECT_EQ(box.IconShown, each.IconShown);
        // Every refusal offers only Ok.
        EXPECT_EQ(box.ButtonsShown, Ok);
    }
}

TEST_F(OutputConfigurationTest, ExistingTablesAreReplacedOnlyWithYes) {
    Execute("CREATE TABLE OldOut (A TEXT)");
    Execute("CREATE TABLE OldErr (A TEXT)");
    const std::string outQuestion =
        "The table name \"OldOut\" is already in use.If you continue, that table will be overwritten by the "
        "output and its current schema and data will be lost. Are you sure you want to use this table name "
        "for "
        "output?";
    const std::string errQuestion =
        "The table name \"OldErr\" is already in use. If you continue, that table will be overwritten by the "
        "output and its current schema and data will be lost. Are you sure you want to use this table name "
        "for "
        "error reporting?";
    struct Case {
        std::vector<Button> Answers;
        std::vector<std::string> Asked;
        bool Passes;
    };
    // Answers are used in order: No to the first question stops Next before the error table is
    // asked about; Yes then No asks both and still stays; only two Yes answers move on.
    const std::vector<Case> cases = {
        {{No}, {outQuestion}, false},
        {{Yes, No}, {outQuestion, errQuestion}, false},
        {{Yes, Yes}, {outQuestion, errQuestion}, true},
    };
    for (const Case& each : cases) {
        Show();
        Page().OutputNameBox()->setText(QStringLiteral("OldOut"));
        Page().ErrorNameBox()->setText(QStringLiteral("OldErr"));
        started.dialogs.Forget();
        for (const Button b : each.Answers) {
            started.dialogs.AnswerButton(b);
        }
        ClickWidget(wizard.NextPushButton());
        // MessageTexts lists the texts of the boxes actually shown, in order.
        EXPECT_EQ(started.dialogs.MessageTexts(), each.Asked);
        for (const auto& asked : started.dialogs.Questions()) {
            EXPECT_EQ(asked.Caption, "Warning");
            EXPECT_EQ(asked.IconShown, Icon::Exclamation);
            EXPECT_EQ(asked.ButtonsShown, Yes | No);
            // No is the default button, so accepting the box without choosing keeps the existing
            // table.
            EXPECT_EQ(asked.DefaultButton, No);
        }
        EXPECT_EQ(wizard.CurrentIndex(),
                  each.Passes ? FunctionProcessingPageIndex : OutputConfigurationPageIndex);
    }

    // "Errors Only" does not ask about the output table.
    Show();
    // Errors Only writes no output table, so only the error table is asked about.
    Page().OutputTypeList()->setCurrentIndex(output_type::ErrorsOnly);
    Page().ErrorNameBox()->setText(QStringLiteral("OldErr"));
    started.dialogs.Forget();
    started.dialogs.AnswerButton(Yes);
    ClickWidget(wizard.NextPushButton());
    EXPECT_EQ(started.dialogs.MessageTexts(), std::vector<std::string>{errQuestion});
}

TEST_F(OutputConfigurationTest, ReturningFromTheProcessingPageEmptiesACustomList) {
    Show();
    ChooseType(output_type::Custom);
    // Picks two fields, then goes on to processing and back.
    Add({0, 1});
    ClickWidget(wizard.NextPushButton());
    ASSERT_EQ(wizard.CurrentIndex(), FunctionProcessingPageIndex);
    ClickWidget(wizard.BackPushButton());
    ASSERT_EQ(wizard.CurrentIndex(), OutputConfigurationPageIndex);
    // The selected list comes back empty while the type stays Custom, so Next refuses until fields
    // are picked again.
    EXPECT_EQ(Page().SelectedList()->count(), 0);
    EXPECT_EQ(Page().OutputTypeList()->currentIndex(), output_type::Custom);
    started.dialogs.Forget();
    ClickWidget(wizard.NextPushButton());
    EXPECT_EQ(started.dialogs.MessageTexts(),
              std::vector<std::string>{"Please select at least one output field"});
}

TEST_F(OutputConfigurationTest, TextFilesAreChosenWithTheBrowseButtons) {
    Show();
    ClickWidget(Page().TextFilesCheck());
    // Text files show both browse buttons, hide the error label, make the boxes read-only and
    // empty the error box.
    EXPECT_TRUE(Page().ErrorBrowseButton()->isVisible());
    EXPECT_TRUE(Page().OutputBrowseButton()->isVisible());
    EXPECT_FALSE(Page().ErrorNameLabel()->isVisible());
    EXPECT_TRUE(Page().OutputNameBox()->isReadOnly());
    EXPECT_TRUE(Page().ErrorNameBox()->text().isEmpty());
    started.dialogs.AnswerFile(dir.File("err.txt"));
    ClickWidget(Page().ErrorBrowseButton());
    started.dialogs.AnswerFile(std::nullopt); // cancelled: nothing changes
    ClickWidget(Page().OutputBrowseButton());
    // Both browse clicks open a save dialog, each recorded as a question, whether answered or
    // cancelled.
    ASSERT_EQ(started.dialogs.Questions().size(), 2u);
    EXPECT_EQ(started.dialogs.Questions()[0].What, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(Page().ErrorNameBox()->text().toStdString(), dir.File("err.txt"));
    EXPECT_TRUE(Page().OutputNameBox()->text().isEmpty());
    // Unchecked: the labels come back, the boxes are editable and keep their text.
    ClickWidget(Page().TextFilesCheck());
    // The browse buttons are hidden again.
    EXPECT_FALSE(Page().ErrorBrowseButton()->isVisible());
    EXPECT_TRUE(Page().ErrorNameLabel()->isVisible());
    EXPECT_FALSE(Page().ErrorNameBox()->isReadOnly());
    EXPECT_EQ(Page().ErrorNameBox()->text().toStdString(), dir.File("err.txt"));
}

TEST_F(OutputConfigurationTest, SavedOutputConfigurationsLoadBack) {
    Show();
    ChooseType(output_type::Custom);
    // Picked out of order; picked records the ascending order the list holds them in.
    Add({4, 0, 7});
    const std::vector<std::string> picked = Names(Page().SelectedList());
    Page().MaxRejectsBox()->setText(QStringLiteral("9"));
    ClickWidget(Page().RejectWarningsCheck());
    Page().OutputNameBox()->setText(QStringLiteral("SavedOut"));
    const std::string path = dir.File("saved.TQO");
    started.dialogs.AnswerFile(path);
    started.dialogs.AnswerButton(Ok);
    ClickWidget(Page().SaveButton());
    EXPECT_EQ(started.dialogs.MessageTexts(),
              std::vector<std::string>{"File " + path + " successfully saved."});
    EXPECT_EQ(started.dialogs.Questions().back().Caption, "Save File");

    // Another visit on defaults, then the load puts everything back.
    ChooseType(output_type::WorkArea1Only);
    // Unticks the reject-warnings check, undoing the earlier click before the load.
    ClickWidget(Page().RejectWarningsCheck());
    Page().MaxRejectsBox()->setText(QStringLiteral("200"));
    started.dialogs.Forget();
    started.dialogs.AnswerFile(path);
    started.dialogs.AnswerButton(Ok);
    ClickWidget(Page().LoadButton());
    EXPECT_EQ(started.dialogs.MessageTexts(),
              std::vector<std::string>{"File " + path + " successfully loaded."});
    EXPECT_EQ(started.dialogs.Questions().back().Caption, "Load File");
    EXPECT_EQ(Page().OutputTypeList()->currentIndex(), output_type::Custom);
    EXPECT_EQ(Names(Page().SelectedList()), picked);
    EXPECT_EQ(Page().MaxRejectsBox()->text(), QStringLiteral("9"));
    EXPECT_TRUE(Page().RejectWarningsCheck()->isChecked());
    EXPECT_EQ(Page().OutputNameBox()->text(), QStringLiteral("SavedOut"));
    // The application's output holds the same fields after the load.
    EXPECT_EQ(Names(started.app.Output().SelectedFields), picked);

    // Loaded for another input table: its input-column fields are dropped with the warning.
    Execute("CREATE TABLE Other (Id INTEGER, HouseNumber TEXT, StreetName TEXT, Borough TEXT)");
    // Another input table: the saved Addresses_ fields have no match there.
    started.ShowPage(AddressJobConfig("Other"), OutputConfigurationPageIndex);
    started.dialogs.Forget();
    started.dialogs.AnswerFile(path);
    started.dialogs.AnswerButton(Ok);
    // Two Ok answers: one for the warning, one for the loaded box.
    started.dialogs.AnswerButton(Ok);
    ClickWidget(Page().LoadButton());
    // Questions also holds the open dialog at index 0, so the warning is Questions()[1] but
    // MessageTexts()[0].
    ASSERT_EQ(started.dialogs.MessageTexts().size(), 2u);
    EXPECT_EQ(started.dialogs.Questions()[1].Caption, "Warning");
    EXPECT_EQ(
        started.dialogs.MessageTexts()[0],
        "The saved configuration in file " + path +
            " was created with a different function or input table in mind than that with which you are "
            "currently working. As a result, some or all of the output fields specified by this file can "
            "not be used and will not appear in the Selected Fields list.");
    EXPECT_EQ(started.dialogs.Questions()[2].Caption, "Load File");
    std::vector<std::string> kept;
    for (const std::string& name : picked) {
        // Fields named with the old table's prefix are its input columns; only they are expected
        // to go.
        if (name.rfind("Addresses_", 0) != 0) {
            kept.push_back(name);
        }
    }
    // At least one picked field must have been an input column, or the comparison below would
    // prove nothing.
    ASSERT_LT(kept.size(), picked.size());
    EXPECT_EQ(Names(Page().SelectedList()), kept);
}

TEST_F(OutputConfigurationTest, ALoadedTextFileJobAsksForItsPathsAgain) {
    // Saved in text-file mode with paths in both names.
    OutputConfiguration output = AddressJobOutput("Addresses", "/somewhere/out.txt", "/somewhere/err.txt");
    output.WriteToTextFiles = 1;
    output.EnableMaxRejects = 1;
    output.MaxRejects = -2; // shown as the unsigned number it is in the file
    const std::string path = dir.File("text.TQO");
    ASSERT_TRUE(output.SaveFile(path));
    Show();
    started.dialogs.AnswerFile(path);
    started.dialogs.AnswerButton(Ok);
    ClickWidget(Page().LoadButton());
    EXPECT_TRUE(Page().TextFilesCheck()->isChecked());
    // The stored paths are not shown; the boxes stay empty until files are chosen again.
    EXPECT_TRUE(Page().OutputNameBox()->text().isEmpty());
    EXPECT_TRUE(Page().ErrorNameBox()->text().isEmpty());
    EXPECT_TRUE(Page().ErrorNameBox()->isReadOnly());
    EXPECT_TRUE(Page().ErrorBrowseButton()->isVisible());
    // -2 read as an unsigned 32-bit number is 2^32 - 2 = 4294967294.
    EXPECT_EQ(Page().MaxRejectsBox()->text(), QStringLiteral("4294967294"));

    // A file that is not an output configuration: the failure box, nothing else.
    const std::string bad = dir.File("bad.TQO");
    {
        // Writes a few bytes that are not a saved output configuration.
        std::FILE* f = std::fopen(bad.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a job", f);
        std::fclose(f);
    }
    started.dialogs.Forget();
    started.dialogs.AnswerFile(bad);
    started.dialogs.AnswerButton(Ok);
    ClickWidget(Page().LoadButton());
    // Only the failure box appears; no load confirmation follows.
    EXPECT_EQ(started.dialogs.MessageTexts(),
              std::vector<std::string>{"Could not load configuration file " + bad + "."});
    EXPECT_EQ(started.dialogs.Questions().back().Caption, "Error Loading File");
}

} // namespace
} // namespace qeltraq::test
