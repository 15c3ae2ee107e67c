// qeltraq-batch show and make, run as a program: round trips of job files through JSON, and the one-line
// errors with exit status 2; help, --version, and the manual page and completion that describe the options.

#include "cli/JobFileJson.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "qeltraq/Version.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qeltraq {
namespace {

namespace fs = std::filesystem;
using jobjson::Json;

// Wraps TEXT in single quotes for the POSIX shell that std::system runs, so blanks, quotes and
// newlines in paths and arguments reach the program unchanged. Each embedded single quote becomes
// '\'' (close the quote, an escaped quote, reopen), so it's turns into 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Reads the whole file as bytes. A file that cannot be opened gives the empty string, because the
// unopened buffer yields no characters; later tests assert that a file is not empty for this
// reason.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates any earlier content and writes the bytes as given. Binary mode keeps newlines and NUL
// bytes exactly as they are in TEXT.
void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Status stays -1 when the program did not exit normally, for instance when it was killed by a
// signal (see Run).
struct Result {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Each test gets a directory of its own under gtest's temporary directory, named from the test's
// name and the process id. Tests run in parallel or by another process therefore never share a
// stdout.txt, stderr.txt or job file.
class JobFileCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("qeltraq_cli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(::getpid()));
        // Clears what an aborted earlier run with the same name and pid may have left, so old
        // output or job files cannot pass for this run's.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every call overwrites stdout.txt and stderr.txt, so both are copied into the Result before
    // returning. Standard input comes from /dev/null, so a program that tries to read a prompt
    // answer gets end of file instead of waiting forever.
    Result Run(const std::vector<std::string>& args) const {
        std::string command = Quote(QELTRAQ_BATCH_EXE);
        for (const std::string& arg : args) {
            command += " " + Quote(arg);
        }
        const fs::path out = dir / "stdout.txt";
        const fs::path err = dir / "stderr.txt";
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
        // std::system returns a wait status, not the exit code; WIFEXITED and WEXITSTATUS take the
        // program's own status out of it.
        const int raw = std::system(command.c_str());
        Result result;
        result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.Out = ReadAll(out);
        result.Err = ReadAll(err);
        return result;
    }

    // show FILE, then make from its output into OUT: the bytes must be those of FILE.
    void ExpectRoundTrip(const fs::path& file, const std::string& outName) const {
        const Result shown = Run({"show", file.string()});
        ASSERT_EQ(shown.Status, 0) << shown.Err;
        EXPECT_EQ(shown.Err, "");
        // make takes a path, not standard input, so show's JSON is first written to a file of its
        // own.
        WriteAll(dir / "shown.json", shown.Out);
        const Result made = Run({"make", (dir / "shown.json").string(), (dir / outName).string()});
        ASSERT_EQ(made.Status, 0) << made.Err;
        EXPECT_EQ(made.Err, "");
        EXPECT_EQ(ReadAll(dir / outName), ReadAll(file));
    }

    // One line on stderr naming the program, exit status 2, nothing on stdout.
    static void ExpectOneLineFailure(const Result& result, const std::string& fragment) {
        EXPECT_EQ(result.Status, 2);
        EXPECT_EQ(result.Out, "");
        ASSERT_FALSE(result.Err.empty());
        // Exactly one line feed, and that line feed is the last byte, means the message is a
        // single whole line.
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
        EXPECT_EQ(result.Err.back(), '\n');
        // rfind with position 0 can only match at the start, so this checks that the message
        // begins with the program's name.
        EXPECT_EQ(result.Err.rfind("qeltraq-batch: ", 0), 0u) << result.Err;
        EXPECT_NE(result.Err.find(fragment), std::string::npos) << result.Err;
    }

    fs::path dir;
};

// Settings chosen for their edge cases. They include a UTF-8 name with quotes and a line feed,
// both int extremes, isSet values of 0, 1 and 2, bytes that are not UTF-8 with a NUL among them, a
// 300-character value and a single blank. A round trip through show and make must keep every one
// of them.
Configuration SampleInput() {
    Configuration c;
    // The literal is split so that the 'e' after \x9F starts a new piece; otherwise it would be
    // read as one more hex digit of that escape.
    c.InputTableName = {"Stra\xC3\x9F"
                        "en \"quoted\"\n",
                        1};
    c.FunctionId = {"F1E", 1};
    c.F1HouseNumberKind = {1036, 1};
    c.F1BoroughColumn = {-1, 0};
    c.BnBinColumn = {2147483647, 2};
    // Written as -2147483647 - 1 because 2147483648 is not an int literal, so its negation would
    // not be one either.
    c.BlTaxLotColumn = {-2147483647 - 1, 1};
    // The explicit length keeps the embedded NUL and the 'x' after it; the const char* constructor
    // would stop at the NUL.
    c.ExtendedListTable = {std::string("\xC9t\xE9\0x", 5), 1}; // not UTF-8
    c.StreetNameLength = {std::string(300, '3'), 1};
    c.AlternateBoroughCodes = 1;
    c.AlternateBoroughCode1 = "MN";
    c.AlternateBoroughCode5 = "SI";
    c.BrowseFlag = {" ", 1};
    return c;
}

TEST_F(JobFileCommands, ShowsAnInputConfigurationInFileOrderAndMakesItBack) {
    const fs::path file = dir / "job.TQI";
    ASSERT_TRUE(SampleInput().SaveFile(file.string()));
    const Result shown = Run({"show", file.string()});
    ASSERT_EQ(shown.Status, 0) << shown.Err;

    const Json json = Json::parse(shown.Out);
    EXPECT_EQ(json["format"], "TQI");
    const Json& settings = json["settings"];
    // Every setting appears in the JSON, set or not, in the order of the file. The checks pin the
    // first and the last name and the 45th (std::next by 44).
    ASSERT_EQ(settings.size(), 110u);
    EXPECT_EQ(settings.begin().key(), "InputTableName");
    EXPECT_EQ((--settings.end()).key(), "BrowseFlag");
    EXPECT_EQ(std::next(settings.begin(), 44).key(), "F1HouseNumberKind");
    EXPECT_EQ(settings["InputTableName"], (Json{{"value", "Stra\xC3\x9F"
                                                          "en \"quoted\"\n"},
                                                {"isSet", 1}}));
    EXPECT_EQ(settings["F1HouseNumberKind"], (Json{{"value", 1036}, {"isSet", 1}}));
    EXPECT_EQ(settings["F1BoroughColumn"], (Json{{"value", -1}, {"isSet", 0}}));
    EXPECT_EQ(settings["BnBinColumn"]["isSet"], 2);
    // A value that is not valid UTF-8 is shown as its bytes in hex: \xC9, 't', \xE9, NUL, 'x'
    // gives C974E90078.
    EXPECT_EQ(settings["ExtendedListTable"]["value"], (Json{{"hex", "C974E90078"}}));
    // A setting that has only an isSet flag and no value is shown without a "value" key.
    EXPECT_EQ(settings["AlternateBoroughCodes"], (Json{{"isSet", 1}}));
    EXPECT_EQ(settings["AlternateBoroughCode1"], "MN");
    EXPECT_EQ(settings["AlternateBoroughCode2"], "");
    EXPECT_EQ(settings["BrowseFlag"], (Json{{"value", " "}, {"isSet", 1}}));

    ExpectRoundTrip(file, "made.TQI");
}

// Fields 3 and 4 are the same objects as fields 0 and 1, and field 2 is empty. show must write the
// repeats as {"ref": index} and the empty one as null, and make must rebuild the sharing byte for
// byte.
TEST_F(JobFileCommands, ShowsSharedAndEmptyOutputFieldsAndMakesThemBack) {
    auto street = std::make_shared<OutputField>("Addresses_Street", 0, 10, 6);
    street->ColumnNumber = 2;
    street->SqlType = -9;
    const auto bbl = std::make_shared<OutputField>("WA1_BBL", 1, 300, 10);
    OutputConfiguration c;
    c.SelectedFields = {street, bbl, nullptr, street, bbl};
    c.EnableMaxRejects = 1;
    c.MaxRejects = 200;
    c.OutputTableName = "TRAQOut";
    c.ErrorTableName = "TRAQErr";
    c.OutputType = output_type::Custom;
    const fs::path file = dir / "job.tqo"; // the extension in any case
    ASSERT_TRUE(c.SaveFile(file.string()));

    const Result shown = Run({"show", file.string()});
    ASSERT_EQ(shown.Status, 0) << shown.Err;
    const Json json = Json::parse(shown.Out);
    EXPECT_EQ(json["format"], "TQO");
    const Json& fields = json["SelectedFields"];
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], (Json{{"Name", "Addresses_Street"},
                               {"WorkArea", 0},
                               {"Offset", 10},
                               {"Length", 6},
                               {"ColumnNumber", 2},
                               {"SqlType", -9}}));
    EXPECT_EQ(fields[1]["Name"], "WA1_BBL");
    EXPECT_TRUE(fields[2].is_null());
    EXPECT_EQ(fields[3], (Json{{"ref", 0}}));
    EXPECT_EQ(fields[4], (Json{{"ref", 1}}));
    EXPECT_EQ(json["MaxRejects"], 200);
    // output_type::Custom is written as its number, 4.
    EXPECT_EQ(json["OutputType"], 4);
    EXPECT_EQ(json["ErrorTableName"], "TRAQErr");

    ExpectRoundTrip(file, "made.TQO");
}

// Hand-written JSON may leave keys out. Missing names keep their defaults (ErrorTableName ""),
// isSet may be true for 1, a value may be given in hex, and a kind may be given by name.
TEST_F(JobFileCommands, MakesAJobFromHandWrittenJson) {
    WriteAll(dir / "job.json", R"({"format": "TQO",
        "SelectedFields": [{"Name": "WA1_BBL", "WorkArea": 1, "Offset": 300, "Length": 10}, {"ref": 0}],
        "OutputType": 4, "OutputTableName": "Out"})");
    const Result made = Run({"make", (dir / "job.json").string(), (dir / "job.TQO").string()});
    ASSERT_EQ(made.Status, 0) << made.Err;
    OutputConfiguration loaded;
    ASSERT_TRUE(loaded.LoadFile((dir / "job.TQO").string()));
    ASSERT_EQ(loaded.SelectedFields.size(), 2u);
    // Comparing the shared_ptrs compares addresses, so {"ref": 0} must load as the very object of
    // field 0, not as a copy.
    EXPECT_EQ(loaded.SelectedFields[0], loaded.SelectedFields[1]);
    EXPECT_EQ(*loaded.SelectedFields[0], OutputField("WA1_BBL", 1, 300, 10));
    EXPECT_EQ(loaded.OutputType, 4);
    EXPECT_EQ(loaded.OutputTableName, "Out");
    EXPECT_EQ(loaded.ErrorTableName, "");

    WriteAll(dir / "input.json", R"({"settings": {"FunctionId": {"value": "F2", "isSet": true},
        "F2StreetKind": {"value": 1130, "isSet": 1}, "AlternateBoroughCode3": {"hex": "4b"},
        "F1bBoroughKind": {"value": "zip_code", "isSet": 1}, "F3StreetKind": {"value": "street_code"}}})");
    ASSERT_EQ(Run({"make", (dir / "input.json").string(), (dir / "job.TQI").string()}).Status, 0);
    Configuration input;
    ASSERT_TRUE(input.LoadFile((dir / "job.TQI").string()));
    EXPECT_EQ(input.FunctionId, (StringSetting{"F2", 1}));
    EXPECT_EQ(input.F2StreetKind, (IntSetting{1130, 1}));
    EXPECT_EQ(input.AlternateBoroughCode3, "K");
    // A kind by name is the code of that setting's button: zip code is 1202 on the 1B page.
    EXPECT_EQ(input.F1bBoroughKind, (IntSetting{1202, 1}));
    // A value given without "isSet" is stored with isSet 0.
    EXPECT_EQ(input.F3StreetKind, (IntSetting{1164, 0}));
    // A setting absent from the JSON keeps the Configuration's default.
    EXPECT_EQ(input.InputTableName, StringSetting{});
}

// Each case must fail with one line that holds its fragment. The cases cover bad syntax, a
// non-object, a format that contradicts the extension, an unknown name, a value out of int range
// or of the wrong type, an unknown kind, bad hex, refs to themselves or to null, a missing Length,
// an out-of-range SqlType, an unknown key and an unknown extension.
TEST_F(JobFileCommands, BadJsonGivesOneLineAndWritesNothing) {
    struct Case {
        const char* Json;
        const char* Out;
        const char* Fragment;
    };
    const Case cases[] = {
        {"{\"settings\": ", "x.TQI", "invalid JSON"},
        {"[1, 2]", "x.TQI", "expected a JSON object"},
        {R"({"format": "TQI", "settings": {}})", "x.TQO", "\"TQI\""},
        {R"({"settings": {"NoSuchSetting": {"value": 1}}})", "x.TQI", "NoSuchSetting"},
        {R"({"settings": {"BnBinColumn": {"value": 2147483648}}})", "x.TQI", "settings.BnBinColumn.value"},
        {R"({"settings": {"BnBinColumn": {"value": "3"}}})", "x.TQI", "settings.BnBinColumn.value"},
        // Names are those of the setting's own buttons.
        {R"({"settings": {"F1StreetKind": {"value": "node_id"}}})", "x.TQI",
         "unknown kind \"node_id\" (expected a number or one of street_name (1042), street_code (1043))"},
        {R"({"settings": {"BnBinColumn": {"value": 1.5}}})", "x.TQI", "settings.BnBinColumn.value"},
        {R"({"settings": {"BnBinColumn": 3}})", "x.TQI", "settings.BnBinColumn"},
        {R"({"settings": {"InputTableName": {"value": 3}}})", "x.TQI", "settings.InputTableName.value"},
        {R"({"settings": {"AlternateBoroughCode1": {"hex": "4"}}})", "x.TQI", "hex"},
        {R"({"settings": {"AlternateBoroughCode1": {"hex": "zz"}}})", "x.TQI", "hex"},
        {R"({"SelectedFields": [{"ref": 0}]})", "x.TQO", "SelectedFields[0].ref"},
        {R"({"SelectedFields": [null, {"ref": 0}]})", "x.TQO", "SelectedFields[1].ref"},
        {R"({"SelectedFields": [{"Name": "A", "WorkArea": 1, "Offset": 0, "Length": 1}, {"ref": 1}]})",
         "x.TQO", "SelectedFields[1].ref"},
        {R"({"SelectedFields": [{"Name": "A", "WorkArea": 1, "Offset": 0}]})", "x.TQO", "Length"},
        {R"({"SelectedFields": [{"Name": "A", "WorkArea": 1, "Offset": 0, "Length": 1, "SqlType": 40000}]})",
         "x.TQO", "SelectedFields[0].SqlType"},
        {R"({"SelectedFields": {}})", "x.TQO", "SelectedFields"},
        {R"({"MaxRejects": 1, "Extra": 2})", "x.TQO", "Extra"},
        {R"({"MaxRejects": 1})", "x.txt", "x.txt"},
    };
    // bad.json is overwritten for each case, and the target must still not exist afterwards, so a
    // failing make leaves no partial job file behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Json);
        WriteAll(dir / "bad.json", c.Json);
        const fs::path out = dir / c.Out;
        ExpectOneLineFailure(Run({"make", (dir / "bad.json").string(), out.string()}), c.Fragment);
        EXPECT_FALSE(fs::exists(out));
    }
    // A JSON file that does not exist is also a one-line failure naming the file.
    ExpectOneLineFailure(Run({"make", (dir / "missing.json").string(), (dir / "x.TQI").string()}),
                         "missing.json");
}

TEST_F(JobFileCommands, UnreadableOrCorruptJobFilesGiveOneLine) {
    Configuration input = SampleInput();
    std::string bytes;
    {
        // SaveBytes gives the bytes a saved file would hold; dropping the last one makes a
        // truncated job file.
        const ByteBuffer saved = input.SaveBytes();
        bytes.assign(saved.begin(), saved.end());
    }
    WriteAll(dir / "cut.TQI", bytes.substr(0, bytes.size() - 1));
    ExpectOneLineFailure(Run({"show", (dir / "cut.TQI").string()}), "cut.TQI");

    // The length of 19 is given because the bytes hold NULs; the expected message must name the
    // unrecognised OutputFielX.
    std::string badClass("\x01\x00\xFF\xFF\x00\x00\x0B\x00OutputFielX", 19);
    WriteAll(dir / "bad.TQO", badClass + std::string(40, '\0'));
    ExpectOneLineFailure(Run({"show", (dir / "bad.TQO").string()}), "OutputFielX");

    ExpectOneLineFailure(Run({"show", (dir / "missing.TQI").string()}), "missing.TQI");
    // An empty file with an extension that is neither TQI nor TQO must be refused by its name.
    WriteAll(dir / "job.txt", "");
    ExpectOneLineFailure(Run({"show", (dir / "job.txt").string()}), "job.txt");
}

// No subcommand, show without its file, and an unknown subcommand all exit with 2; --help exits
// with 0 and names show and make.
TEST_F(JobFileCommands, UsageErrorsExitWith2) {
    EXPECT_EQ(Run({}).Status, 2);
    EXPECT_EQ(Run({"show"}).Status, 2);
    EXPECT_EQ(Run({"frobnicate"}).Status, 2);
    const Result help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("show"), std::string::npos);
    EXPECT_NE(help.Out.find("make"), std::string::npos);
}

// OutStart must begin standard output, OutHolds must occur in it, and ErrHolds must be on standard
// error's single line. An empty OutHolds always passes, since find of the empty string returns 0.
TEST_F(JobFileCommands, HelpVersionAndUnknownSubcommandsAnswerWithTheirOwnUsage) {
    const std::string subcommands =
        "show, make, run, functions, describe, check, rerun, prepare, summary, import, export, help";
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string OutStart; // what standard output begins with ("" when it must be empty)
        std::string OutHolds;
        std::string ErrHolds; // "" when standard error must be empty
    };
    const std::vector<Case> cases = {
        {{"--version"}, 0, std::string("qeltraq-batch ") + Version + "\n", "", ""},
        {{"help"}, 0, "Qeltraq Corvel Edition", "rerun", ""},
        {{"help", "run"}, 0, "Run a saved job", "Usage: qeltraq-batch run", ""},
        {{"run", "--help"}, 0, "Run a saved job", "--csv-header", ""},
        {{"help", "export"}, 0, "Write a finished job's results", "--layer", ""},
        {{"help", "frobnicate"},
         2,
         "",
         "",
         "unknown subcommand 'frobnicate'; the subcommands are: " + subcommands},
        {{"frobnicate", "--tqi", "a.TQI"},
         2,
         "",
         "",
         "unknown subcommand 'frobnicate'; the subcommands are: " + subcommands},
        {{}, 2, "", "", "the subcommands are: " + subcommands},
    };
    for (const Case& c : cases) {
        // The arguments are joined only to label each case's failures.
        std::string args;
        for (const std::string& a : c.Args) {
            args += a + " ";
        }
        SCOPED_TRACE(args);
        const Result r = Run(c.Args);
        EXPECT_EQ(r.Status, c.Status) << r.Err;
        if (c.OutStart.empty()) {
            EXPECT_EQ(r.Out, "");
        } else {
            EXPECT_EQ(r.Out.rfind(c.OutStart, 0), 0u) << r.Out;
        }
        EXPECT_NE(r.Out.find(c.OutHolds), std::string::npos) << r.Out;
        if (c.ErrHolds.empty()) {
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
            EXPECT_NE(r.Err.find(c.ErrHolds), std::string::npos) << r.Err;
        }
    }
}

// The manual page and the bash completion are written by hand: every subcommand and every option the program
// takes must be in both, so that a new option cannot go out undocumented.
TEST_F(JobFileCommands, TheManualPageAndTheCompletionNameEveryOption) {
    // The asserts stop the test when a file is missing, since ReadAll would give the empty string
    // and every later find would then fail.
    const std::string manual = ReadAll(QELTRAQ_MAN_PAGE);
    const std::string completion = ReadAll(QELTRAQ_BASH_COMPLETION);
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(completion.empty());
    for (const std::string sub : {"show", "make", "run", "functions", "describe", "check", "rerun", "prepare",
                                  "summary", "import", "export", "help"}) {
        SCOPED_TRACE(sub);
        // ".B" at the start of a line is roff's bold request, so the manual must open a line with
        // each subcommand's name.
        EXPECT_NE(manual.find("\n.B " + sub), std::string::npos);
        EXPECT_NE(completion.find(" " + sub), std::string::npos);
        const Result help = Run({"help", sub});
        ASSERT_EQ(help.Status, 0) << help.Err;
        // Every long option in the usage, such as "--connect-file TEXT".
        for (std::size_t at = help.Out.find("--"); at != std::string::npos;
             at = help.Out.find("--", at + 2)) {
            // The option runs from "--" over letters, digits and hyphens, so "--connect-file TEXT"
            // yields "--connect-file".
            std::size_t end = at + 2;
            while (end < help.Out.size() &&
                   (std::isalnum(static_cast<unsigned char>(help.Out[end])) != 0 || help.Out[end] == '-')) {
                ++end;
            }
            const std::string option = help.Out.substr(at, end - at);
            std::string roff; // "--csv-header" is written "\-\-csv\-header" in roff
            for (char c : option) {
                // Each hyphen becomes roff's "\-", which is how the manual page writes it.
                roff += c == '-' ? std::string("\\-") : std::string(1, c);
            }
            EXPECT_NE(manual.find(roff), std::string::npos) << option;
            EXPECT_NE(completion.find(option), std::string::npos) << option;
        }
    }
}

// describe shows each setting as a job's JSON writes it, and the whole input job: what make, run and check
// take, ready to fill in.
TEST_F(JobFileCommands, DescribeShowsTheJsonFormOfEverySetting) {
    // The text form of describe shows, for each setting, the JSON a job file takes, including a
    // column given by name instead of by position.
    const Result text = Run({"describe", "F1E"});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_NE(
        text.Out.find(
            R"(in JSON: "F1StreetColumn": {"column":"COLUMN NAME"}  or by position {"value":0,"isSet":1})"),
        std::string::npos)
        << text.Out;
    EXPECT_NE(text.Out.find(R"(in JSON: "F1StreetKind": {"value":"street_name","isSet":1})"),
              std::string::npos);
    EXPECT_NE(text.Out.find(R"("SelectedFields")"), std::string::npos);
    const Result json = Run({"describe", "F1E", "--json"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    // ordered_json keeps the keys in the order described wrote them.
    const nlohmann::ordered_json described = nlohmann::ordered_json::parse(json.Out);
    // The job it shows is one make takes once a table's column names are filled in.
    const nlohmann::ordered_json& job = described["jobJson"];
    EXPECT_EQ(job["settings"]["FunctionId"]["value"], "F1E");
    EXPECT_EQ(job["settings"]["F1BoroughColumn"], (nlohmann::ordered_json{{"column", "COLUMN NAME"}}));
    // For the fifth output, the JSON of its first field carries the same Name that the listing
    // shows.
    EXPECT_EQ(described["outputs"][4]["fields"][0]["json"]["Name"],
              described["outputs"][4]["fields"][0]["name"]);
    // Resolving the placeholder column name must make the described job one that
    // ConfigurationFromJson accepts without throwing.
    jobjson::ResolvedNames names;
    names.Columns = {"COLUMN NAME"};
    names.HasColumns = true;
    EXPECT_NO_THROW(jobjson::ConfigurationFromJson(job, names.Context()));

    // A kind's caption is text, without the wizard's access key.
    const Result three = Run({"describe", "F3", "--json"});
    ASSERT_EQ(three.Status, 0) << three.Err;
    EXPECT_NE(three.Out.find(R"("caption": "Street Name")"), std::string::npos) << three.Out;
    // No '&' may appear anywhere in the output, so no caption keeps an access-key marker.
    EXPECT_EQ(three.Out.find('&'), std::string::npos);
}

// Only the last extension counts, and in any case: "b.TQO.json" is unknown because it ends in
// .json, and "TQI" with no dot is unknown too.
TEST(JobFileKind, FromTheExtensionInAnyCase) {
    EXPECT_EQ(jobjson::KindFromPath("a/b.TQI"), jobjson::JobFileKind::Input);
    EXPECT_EQ(jobjson::KindFromPath("b.tQi"), jobjson::JobFileKind::Input);
    EXPECT_EQ(jobjson::KindFromPath("b.tqo"), jobjson::JobFileKind::Output);
    EXPECT_EQ(jobjson::KindFromPath("b.TQO.json"), jobjson::JobFileKind::Unknown);
    EXPECT_EQ(jobjson::KindFromPath("TQI"), jobjson::JobFileKind::Unknown);
}

} // namespace
} // namespace qeltraq
