// The start sequence with each answer: the welcome box, the data source loop with its two
// messages, the table check, a driver's refusal, --connect; the data source dialog; the exit clean-up.

#include "tests/support/QueryRows.h"
#include "tests/wizard/WizardHarness.h"
#include "wizard/DataSourceDialog.h"
#include "wizard/DataSources.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace qeltraq::test {
namespace {

using wizard::Application;
using wizard::Icon;
using wizard::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;

// Expected welcome text, compared exactly with what the first message box shows.
const char* const Welcome =
    "Welcome to Qeltraq Corvel Edition! This is an application that allows for the batch processing of "
    "Veltrane function calls. First, let's select a database. Later, you will select a table from this "
    "database. Each Veltrane call will be constructed using data from one particular row of this table.";

class StartSequenceTest : public ::testing::Test {
  protected:
    // Widgets and message boxes need a Qt application object before any test builds them.
    void SetUp() override { EnsureQtApplication(); }
    // Answers queued with AnswerButton and AnswerDataSource are consumed in order as the start
    // sequence asks; every question asked is recorded for inspection.
    ScriptedDialogs dialogs;
};

// One Cancel in the welcome box ends Start before any database question or connection.
TEST_F(StartSequenceTest, CancelInTheWelcomeBoxEndsTheProgram) {
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Cancel);
    EXPECT_FALSE(app.Start());
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    const auto& welcome = dialogs.Questions()[0];
    EXPECT_EQ(welcome.What, Kind::MessageBox);
    EXPECT_EQ(welcome.IconShown, Icon::Information);
    EXPECT_EQ(welcome.Caption, "Qeltraq Corvel Edition");
    EXPECT_EQ(welcome.Text, Welcome);
    EXPECT_EQ(welcome.ButtonsShown, wizard::Ok | wizard::Cancel);
    EXPECT_FALSE(app.Connection().IsOpen());
}

// A nullopt data source stands for a cancelled dialog; the reminder that follows offers OK and
// Cancel, and Cancel ends the start with three questions asked.
TEST_F(StartSequenceTest, CancelledDialogThenCancelEndsTheProgram) {
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerDataSource(std::nullopt);
    dialogs.AnswerButton(wizard::Cancel);
    EXPECT_FALSE(app.Start());
    ASSERT_EQ(dialogs.Questions().size(), 3u);
    EXPECT_EQ(dialogs.Questions()[1].What, Kind::DataSource);
    const auto& message = dialogs.Questions()[2];
    EXPECT_EQ(message.IconShown, Icon::Exclamation);
    EXPECT_EQ(message.Caption, "Qeltraq");
    EXPECT_EQ(message.Text, "You must select a database before continuing.");
    EXPECT_EQ(message.ButtonsShown, wizard::Ok | wizard::Cancel);
    EXPECT_FALSE(app.Connection().IsOpen());
    EXPECT_FALSE(dialogs.AnyUnexpected());
}

// OK on the reminder loops back to the dialog, so the fourth question is a second data-source
// dialog, whose answer opens the connection.
TEST_F(StartSequenceTest, CancelledDialogThenOkAsksAgain) {
    SampleDatabase sample;
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerDataSource(std::nullopt);
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerDataSource(sample.ConnectionString());
    EXPECT_TRUE(app.Start());
    ASSERT_EQ(dialogs.Questions().size(), 4u);
    EXPECT_EQ(dialogs.Questions()[3].What, Kind::DataSource);
    EXPECT_TRUE(app.Connection().IsOpen());
    EXPECT_FALSE(dialogs.AnyUnexpected());
}

// An empty file is an SQLite database without tables.
std::string EmptyDatabase(const TempDir& dir) {
    const std::string file = dir.File("empty.sqlite");
    // The temporary stream creates a zero-length file and closes it at the end of the statement.
    std::ofstream{file};
    return SqliteConnectionString(file);
}

// Message texts are numbered welcome 0 and table check 1; among all questions the check is 2,
// after the welcome and the first dialog.
TEST_F(StartSequenceTest, ADatabaseWithoutTablesIsClosedAndAskedAgain) {
    SampleDatabase sample;
    TempDir dir;
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerDataSource(EmptyDatabase(dir));
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerDataSource(sample.ConnectionString());
    EXPECT_TRUE(app.Start());
    ASSERT_EQ(dialogs.MessageTexts().size(), 2u);
    EXPECT_EQ(dialogs.MessageTexts()[1], "The database must have at least one table.");
    EXPECT_EQ(dialogs.Questions()[2].Caption, "Qeltraq");
    EXPECT_EQ(dialogs.Questions()[2].IconShown, Icon::Exclamation);
    EXPECT_TRUE(app.Connection().IsOpen());
}

// The table-less database was opened to be checked, and must be closed again when the user gives
// up.
TEST_F(StartSequenceTest, ADatabaseWithoutTablesThenCancelEndsWithTheConnectionClosed) {
    TempDir dir;
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerDataSource(EmptyDatabase(dir));
    dialogs.AnswerButton(wizard::Cancel);
    EXPECT_FALSE(app.Start());
    EXPECT_FALSE(app.Connection().IsOpen());
}

// The SQLite driver would make an empty database of a name it does not find; the start refuses the name as
// qeltraq-batch does, and leaves no file behind.
TEST_F(StartSequenceTest, AConnectionStringNamingAMissingSqliteFileIsRefused) {
    // Three spellings of the same file: the helper's form, braces around driver and file, and
    // mixed case with spaces and an extra key; each must be recognised as naming the missing file.
    SampleDatabase sample;
    TempDir dir;
    const std::string missing = dir.File("mistyped.sqlite");
    for (const std::string& connection :
         {SqliteConnectionString(missing), "Driver={SQLite3};Database={" + missing + "}",
          "driver=sqlite3 ; DATABASE=" + missing + ";Timeout=100"}) {
        SCOPED_TRACE(connection);
        // Clears what was recorded in the previous iteration, so each pass counts its messages
        // from zero.
        dialogs.Forget();
        Application app(dialogs);
        dialogs.AnswerButton(wizard::Ok);
        dialogs.AnswerDataSource(connection);
        dialogs.AnswerButton(wizard::Ok);
        dialogs.AnswerDataSource(sample.ConnectionString());
        EXPECT_TRUE(app.Start());
        ASSERT_EQ(dialogs.MessageTexts().size(), 2u);
        EXPECT_EQ(dialogs.MessageTexts()[1], "The SQLite database file " + missing + " does not exist.");
        EXPECT_EQ(dialogs.Questions()[2].Caption, "Qeltraq");
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

// The driver manager's refusal is passed on with its SQLState and error text, and the user is
// asked again.
TEST_F(StartSequenceTest, ADriversRefusalShowsItsDiagnosticAndAsksAgain) {
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerDataSource("Driver=NoSuchDriverAnywhere;Database=x");
    dialogs.AnswerButton(wizard::Cancel);
    EXPECT_FALSE(app.Start());
    ASSERT_EQ(dialogs.MessageTexts().size(), 2u);
    EXPECT_THAT(dialogs.MessageTexts()[1],
                ::testing::StartsWith("The database could not be opened.\nSQLState: "));
    EXPECT_THAT(dialogs.MessageTexts()[1], ::testing::HasSubstr("\nError: "));
    EXPECT_EQ(dialogs.Questions()[2].Caption, "Qeltraq");
}

// A connection string passed to Start replaces the dialog; only the welcome box is asked.
TEST_F(StartSequenceTest, ConnectSkipsTheDialog) {
    SampleDatabase sample;
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Ok);
    EXPECT_TRUE(app.Start(sample.ConnectionString()));
    ASSERT_EQ(dialogs.Questions().size(), 1u); // the welcome box only
    EXPECT_TRUE(app.Connection().IsOpen());
}

// A --connect database still gets the table check; its message is question 1, and the dialog that
// follows is question 2.
TEST_F(StartSequenceTest, ConnectToADatabaseWithoutTablesGetsTheSameCheckThenTheDialog) {
    SampleDatabase sample;
    TempDir dir;
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerDataSource(sample.ConnectionString());
    EXPECT_TRUE(app.Start(EmptyDatabase(dir)));
    ASSERT_EQ(dialogs.Questions().size(), 3u);
    EXPECT_EQ(dialogs.Questions()[1].Text, "The database must have at least one table.");
    EXPECT_EQ(dialogs.Questions()[2].What, Kind::DataSource);
}

TEST_F(StartSequenceTest, ExitDestroysTheJobAndClosesTheConnection) {
    SampleDatabase sample;
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Ok);
    ASSERT_TRUE(app.Start(sample.ConnectionString()));
    // A function is set before NewJob so that a job is made and Exit has one to destroy.
    app.Config().FunctionId = {"F1E", 1};
    app.NewJob();
    ASSERT_NE(app.CurrentJob(), nullptr);
    app.Exit();
    EXPECT_EQ(app.CurrentJob(), nullptr);
    EXPECT_FALSE(app.Connection().IsOpen());
}

TEST_F(StartSequenceTest, DataSourceDialogOffersTheSourcesAndBuildsConnectionStrings) {
    // The first entry is preselected, so the connection edit starts with its DSN string; choosing
    // row 1 switches it to "DSN=Other".
    const std::vector<wizard::DataSourceEntry> sources = {{"QeltraqSample", "SQLite3", false},
                                                          {"Other", "PostgreSQL", true}};
    wizard::DataSourceDialog dialog(sources, dialogs);
    ASSERT_EQ(dialog.SourceList()->count(), 2);
    EXPECT_EQ(dialog.ConnectionEdit()->text().toStdString(), "DSN=QeltraqSample");
    dialog.SourceList()->setCurrentRow(1);
    EXPECT_EQ(dialog.ConnectionString(), "DSN=Other");

    TempDir dir;
    const std::string missing = dir.File("missing.sqlite");
    // A missing SQLite file is refused with one message, the connection string keeps its earlier
    // value, and no file is created.
    EXPECT_FALSE(dialog.UseSqliteFile(missing));
    EXPECT_EQ(dialog.ConnectionString(), "DSN=Other");
    ASSERT_EQ(dialogs.MessageTexts().size(), 1u);
    EXPECT_EQ(dialogs.MessageTexts()[0],
              "The file " + missing + " does not exist. Choose an existing SQLite database file.");
    EXPECT_FALSE(std::filesystem::exists(missing)); // refused, not created empty

    const std::string existing = dir.File("there.sqlite");
    // An empty but existing file is accepted and turned into a driver-and-file connection string.
    std::ofstream(existing) << "";
    EXPECT_TRUE(dialog.UseSqliteFile(existing));
    EXPECT_EQ(dialog.ConnectionString(), "Driver=SQLite3;Database=" + existing);
}

// "Spreadsheet or CSV file..." names the database it makes beside the file and the table before it writes; a
// Cancel writes nothing, an OK imports the file there and chooses that database.
TEST_F(StartSequenceTest, ACsvFileIsImportedIntoADatabaseBesideIt) {
    // The database is named after the file's stem beside it, so addresses.csv becomes
    // addresses.sqlite with table addresses; the fields are semicolon-separated and a quoted
    // header may hold a space.
    wizard::DataSourceDialog dialog({}, dialogs);
    TempDir dir;
    const std::string csv = dir.File("addresses.csv");
    std::ofstream(csv) << "street;\"house number\"\n\"MAIN STREET\";12\n";
    const std::string database = dir.File("addresses.sqlite");

    dialogs.AnswerButton(wizard::Cancel);
    EXPECT_FALSE(dialog.UseCsvFile(csv));
    EXPECT_FALSE(std::filesystem::exists(database));
    ASSERT_EQ(dialogs.MessageTexts().size(), 1u);
    EXPECT_EQ(dialogs.MessageTexts()[0], "The file " + csv +
                                             " will be imported as the table addresses into the "
                                             "SQLite database " +
                                             database + ".\n\nImport it?");

    // The first OK confirms the import and the second answers the row-count message, which is text
    // 2 after the two confirmation questions.
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerButton(wizard::Ok); // how many rows
    ASSERT_TRUE(dialog.UseCsvFile(csv));
    ASSERT_EQ(dialogs.MessageTexts().size(), 3u);
    EXPECT_EQ(dialogs.MessageTexts()[2], "Imported 1 row into the table addresses.");
    EXPECT_THAT(dialog.ConnectionString(), ::testing::HasSubstr("Database=" + database));
    odbc::Environment environment;
    odbc::Connection connection(environment);
    odbc::Diagnostic diag;
    ASSERT_NO_THROW(connection.Open(dialog.ConnectionString()));
    EXPECT_EQ(QueryRows(connection, "SELECT \"street\", \"house number\" FROM addresses"),
              (std::vector<Row>{{"MAIN STREET", "12"}}));
}

// A file that is no UTF-8 (Excel's "CSV" on Windows) is read as Windows-1252 when the user agrees, and not
// imported when the user does not.
TEST_F(StartSequenceTest, AWindows1252FileIsReadAsSuchWhenTheUserAgrees) {
    wizard::DataSourceDialog dialog({}, dialogs);
    EXPECT_EQ(dialog.CsvButton()->text().toStdString(), "&Spreadsheet or CSV file...");
    TempDir dir;
    const std::string csv = dir.File("legacy.csv");
    std::ofstream(csv, std::ios::binary) << "id;street\r\n1;CAF\xC9\r\n";

    // OK to import, then No to reading the file as Windows-1252: nothing is imported and the
    // encoding question is text 1.
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerButton(wizard::No);
    EXPECT_FALSE(dialog.UseCsvFile(csv));
    ASSERT_EQ(dialogs.MessageTexts().size(), 2u);
    EXPECT_THAT(dialogs.MessageTexts()[1],
                ::testing::HasSubstr("line 2, column 2: the byte 0xC9 is no UTF-8 text"));
    EXPECT_THAT(dialogs.MessageTexts()[1], ::testing::HasSubstr("Read it as Windows-1252"));

    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerButton(wizard::Yes);
    ASSERT_TRUE(dialog.UseCsvFile(csv));
    odbc::Environment environment;
    odbc::Connection connection(environment);
    ASSERT_NO_THROW(connection.Open(dialog.ConnectionString()));
    // Read as Windows-1252, the byte is stored as the two UTF-8 bytes the query expects.
    EXPECT_EQ(QueryRows(connection, "SELECT street FROM legacy"), (std::vector<Row>{{"CAF\xC3\x89"}}));
}

TEST(DataSources, TheSampleDataSourceIsOfferedFirst) {
    // Only the entry named QeltraqSample moves to the front; the others keep their order, and a
    // list without it comes back unchanged.
    const auto ordered = wizard::SampleFirst({{"Alpha", "SQLite3", false},
                                              {"Beta", "PostgreSQL", false},
                                              {"QeltraqSample", "SQLite3", false},
                                              {"Gamma", "SQLite3", true}});
    ASSERT_EQ(ordered.size(), 4u);
    EXPECT_EQ(ordered[0].Name, "QeltraqSample");
    EXPECT_EQ(ordered[1].Name, "Alpha");
    EXPECT_EQ(ordered[2].Name, "Beta");
    EXPECT_EQ(ordered[3].Name, "Gamma");
    EXPECT_EQ(wizard::SampleFirst({{"Alpha", "", false}}).at(0).Name, "Alpha");
}

TEST_F(StartSequenceTest, TheDialogIsOfferedTheDriverManagersSources) {
    Application app(dialogs);
    dialogs.AnswerButton(wizard::Ok);
    dialogs.AnswerDataSource(std::nullopt);
    dialogs.AnswerButton(wizard::Cancel);
    EXPECT_FALSE(app.Start());
    // The dialog must be offered the same names, in the same order, as the environment's data
    // source list.
    const auto expected = wizard::ListDataSources(app.Environment());
    ASSERT_EQ(dialogs.OfferedSources().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dialogs.OfferedSources()[i].Name, expected[i].Name);
    }
}

TEST(DataSources, ConnectionStrings) {
    // A file value holding ';' or '}' is put in braces with each '}' doubled, so "/a;b/c}.db"
    // becomes "{/a;b/c}}.db}".
    EXPECT_EQ(wizard::DataSourceConnectionString("QeltraqSample"), "DSN=QeltraqSample");
    EXPECT_EQ(wizard::SqliteFileConnectionString("/a/b.sqlite"), "Driver=SQLite3;Database=/a/b.sqlite");
    EXPECT_EQ(wizard::SqliteFileConnectionString("/a;b/c}.db"), "Driver=SQLite3;Database={/a;b/c}}.db}");
    // The file of a SQLite connection string, whatever way it was built; none for other drivers.
    const std::pair<std::string, std::string> files[] = {
        {wizard::SqliteFileConnectionString("/a;b/c}.db"), "/a;b/c}.db"},
        {"Driver={SQLite3 ODBC Driver};Database=/x.db;Timeout=1", "/x.db"},
        {"DATABASE=/y.db; driver = sqlite3", "/y.db"},
        {"Driver=PostgreSQL Unicode;Database=geo", ""},
        {"DSN=QeltraqSample", ""},
        {"", ""},
    };
    for (const auto& [connection, file] : files) {
        EXPECT_EQ(wizard::SqliteFileOf(connection), file) << connection;
    }
}

} // namespace
} // namespace qeltraq::test

namespace qeltraq::test {
namespace {

// env -i starts the program with only the given variables; standard output is discarded, standard
// error goes to a file that is returned whole, and standard input is empty so nothing waits for
// the user.
std::string RunQeltraq(const std::string& environment, const std::string& arguments, int& status) {
    TempDir dir;
    const std::string err = dir.File("err");
    const std::string command = "env -i " + environment + " " + QELTRAQ_PROGRAM + " " + arguments +
                                " >/dev/null 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    // -1 marks a run that did not exit normally, for example one ended by a signal.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(err);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Program, AMissingDisplayGivesAOneLineError) {
    int status = 0;
    // Only PATH is set, so neither display variable is there and the program stops with status 2
    // and one line of error.
    const std::string err = RunQeltraq("PATH=/usr/bin:/bin", "", status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err,
              "qeltraq: no display: DISPLAY and WAYLAND_DISPLAY are not set (run it on a desktop, or under "
              "xvfb-run)\n");
}

TEST(Program, AnUnknownArgumentIsAUsageError) {
    int status = 0;
    // The offscreen platform keeps the run from stopping at the display check, so the unknown
    // argument is what is reported, followed by the usage text.
    const std::string err = RunQeltraq("QT_QPA_PLATFORM=offscreen", "--frobnicate", status);
    EXPECT_EQ(status, 2);
    EXPECT_THAT(err, ::testing::StartsWith("qeltraq: unknown argument --frobnicate\nusage: qeltraq"));
}

} // namespace
} // namespace qeltraq::test
