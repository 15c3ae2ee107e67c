/*
 * Checks the function, setting and kind-code tables against each other, against the names
 * Configuration enumerates, and against the engines MakeFunction builds. ConfigurationSettingNames
 * gathers every Configuration setting name so each table name can be checked against it. Fixed
 * Identity rows pin every function identifier to its two-character code and work-area facts, and
 * parameterized cases exercise RowPasses. FunctionFactsOfEngine runs once for each FunctionTable
 * entry. DefaultsConfiguration and EveryOptionConfiguration build the two configurations whose
 * engines, between them, report every column setting a function can read.
 */
#include "batch/FunctionFacts.h"
#include "engines/EngineFactory.h"

#include "tests/engines/EngineHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

namespace qeltraq {

// Test names and failure messages show the function identifier rather than the entry's bytes.
void PrintTo(const FunctionFacts& facts, std::ostream* out) {
    *out << facts.FunctionId;
}

namespace {

// Collects the names from ForEachSetting into a set with a transparent comparator, so contains can
// be called with a string_view without building a std::string.
std::set<std::string, std::less<>> ConfigurationSettingNames() {
    std::set<std::string, std::less<>> names;
    Configuration().ForEachSetting([&](const char* name, const auto&) { names.insert(name); });
    return names;
}

// What the function table held before it gathered the other facts; saved job files and the engine library
// depend on these.
struct Identity {
    const char* FunctionId;
    const char* FunctionCode;
    bool PassWorkArea2;
    std::size_t WorkArea2Size;
};

// Each expected row is looked up by identifier and then again by its code, so a lookup that lands
// on the wrong entry, or a code shared by two functions, fails here.
TEST(FunctionFacts, TheFifteenIdentifiersKeepTheirCodesAndWorkAreas) {
    const Identity expected[] = {
        {"F1", "1 ", true, 1500},   {"F1A", "1A", true, 17750}, {"F1B", "1B", true, 4300},
        {"F1E", "1E", true, 1500},  {"F1N", "1N", false, 1500}, {"F2", "2W", true, 4000},
        {"F3", "3 ", true, 1500},   {"F3C", "3C", true, 1350},  {"F3S", "3S", true, 19274},
        {"FBL", "BL", true, 17750}, {"FBN", "BN", true, 17750}, {"FD", "D ", false, 0},
        {"FDG", "DG", false, 0},    {"FDN", "DN", false, 0},    {"FAP", "AP", true, 17750},
    };
    // The counts must match first; together with each of the fifteen distinct codes leading back
    // to its own entry, the loop then covers every table entry.
    ASSERT_EQ(std::size(FunctionTable), std::size(expected));
    for (const Identity& identity : expected) {
        // All fifteen identifiers run in one test body, so each failure is tagged with the
        // identifier that caused it.
        SCOPED_TRACE(identity.FunctionId);
        const FunctionFacts* facts = FindFunction(identity.FunctionId);
        ASSERT_NE(facts, nullptr);
        EXPECT_EQ(facts->FunctionCode, identity.FunctionCode);
        EXPECT_EQ(facts->PassWorkArea2, identity.PassWorkArea2);
        EXPECT_EQ(facts->WorkArea2Size, identity.WorkArea2Size);
        // The code the engine answered for leads back to the same function.
        EXPECT_EQ(FindFunctionByCode(identity.FunctionCode), facts);
    }
    // Identifiers are compared exactly.
    EXPECT_EQ(FindFunction("f1"), nullptr);
    // A trailing blank does not match, even though codes such as "1 " for F1 are blank-padded.
    EXPECT_EQ(FindFunction("F1 "), nullptr);
}

// One RowPasses input: the rule, both two-character return codes, whether warnings reject, and the
// expected verdict; Name becomes the test instance name.
struct PassCase {
    const char* Name;
    PassRule Rule;
    const char* Grc;
    const char* Grc2;
    bool RejectWarnings;
    bool Passes;
};

void PrintTo(const PassCase& c, std::ostream* out) {
    *out << c.Name;
}

class RowPassesTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(RowPassesTest, JudgesTheReturnCodes) {
    const PassCase& c = GetParam();
    EXPECT_EQ(RowPasses(c.Rule, c.Grc, c.Grc2, c.RejectWarnings), c.Passes);
}

constexpr PassRule One = PassRule::FirstCode;
constexpr PassRule Either = PassRule::EitherCode;

// Under FirstCode only "00" and "01" pass, and the second code is never looked at. Under
// EitherCode a row passes when either code does, but RejectWarnings turns only a first-code "01"
// into a failure, so "42","01" still passes with warnings rejected.
const PassCase PassCases[] = {
    {"SuccessPasses", One, "00", "  ", false, true},
    {"WarningPasses", One, "01", "  ", false, true},
    {"RejectedWarningFails", One, "01", "  ", true, false},
    {"SuccessPassesWhenWarningsAreRejected", One, "00", "  ", true, true},
    {"FailureFails", One, "42", "  ", false, false},
    {"BlanksFail", One, "  ", "  ", false, false},
    {"SecondCodeIgnoredUnderTheOneCodeRule", One, "42", "00", false, false},
    {"EitherFirstCodeSuccess", Either, "00", "42", false, true},
    {"EitherSecondCodeSuccess", Either, "42", "00", false, true},
    {"EitherSecondCodeWarning", Either, "42", "01", false, true},
    {"EitherBothFail", Either, "42", "EE", false, false},
    {"EitherBothBlank", Either, "  ", "  ", false, false},
    // Warnings are judged by the first code only.
    {"EitherFirstCodeWarningRejected", Either, "01", "00", true, false},
    {"EitherSecondCodeWarningNotRejected", Either, "00", "01", true, true},
    {"EitherFailureAndSecondWarningNotRejected", Either, "42", "01", true, true},
};

// The generator uses each case's Name as the instance name, so names must be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RowPassesTest, ::testing::ValuesIn(PassCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PassRuleOfCode, OnlyTheTwoCodeFunctionPassesOnEitherCode) {
    for (const FunctionFacts& facts : FunctionTable) {
        // For every entry, the rule looked up from its code must equal its own Passes field, and
        // TwoReturnCodes must hold for F1B alone; this ties the EitherCode rule to that single
        // function.
        EXPECT_EQ(PassRuleOfCode(facts.FunctionCode), facts.Passes) << facts.FunctionId;
        EXPECT_EQ(facts.TwoReturnCodes(), facts.FunctionId == "F1B") << facts.FunctionId;
    }
    // A code the table does not know (an engine that overwrote it) is judged by its first return code.
    EXPECT_EQ(PassRuleOfCode("??"), PassRule::FirstCode);
}

// Empty slots in a kind's Settings are skipped, but the first slot must be filled. Every named
// setting must be a radio setting that Configuration also knows.
TEST(KindCodes, EveryCodeBelongsToRadioSettingsThatKnowItByName) {
    const auto configurationNames = ConfigurationSettingNames();
    std::set<std::int32_t> codes;
    for (const KindCode& kind : KindCodes) {
        SCOPED_TRACE(kind.Code);
        // insert reports false for a code already seen, which catches a duplicate.
        EXPECT_TRUE(codes.insert(kind.Code).second) << "codes are unique across settings";
        EXPECT_EQ(FindKindCode(kind.Code), &kind);
        EXPECT_FALSE(kind.Settings[0].empty());
        for (std::string_view setting : kind.Settings) {
            if (setting.empty()) {
                continue;
            }
            const SettingFacts* facts = FindSetting(setting);
            ASSERT_NE(facts, nullptr) << setting;
            EXPECT_EQ(facts->Kind, SettingKind::Radio) << setting;
            EXPECT_TRUE(configurationNames.contains(setting)) << setting;
            // The name leads back to this code within the setting, so names are unique per setting.
            EXPECT_EQ(KindCodeByName(setting, kind.Name), kind.Code) << setting;
        }
    }
    // A lookup of code 0 finds no entry.
    EXPECT_EQ(FindKindCode(0), nullptr);
    // A name means a code only with its setting: 1201 is function 1A's zip code, not 1B's.
    EXPECT_EQ(KindCodeByName("F1aBoroughKind", "zip_code"), 1201);
    EXPECT_EQ(KindCodeByName("F1bBoroughKind", "zip_code"), 1202);
    EXPECT_EQ(KindCodeByName("F1bBoroughKind", "node_id"), std::nullopt);
    // An empty setting name matches no setting, so no code comes back.
    EXPECT_EQ(KindCodeByName("", "zip_code"), std::nullopt);
}

// Each SettingTable entry must appear once, be known to Configuration, carry a meaning, and count
// from zero exactly when it is a column setting. A radio default must be a kind code of that same
// setting, every other kind needs a Values text, and a check default is 0 or 1.
TEST(SettingFacts, EverySettingIsAConfigurationSettingAndEveryRadioDefaultIsItsOwnCode) {
    const auto configurationNames = ConfigurationSettingNames();
    std::set<std::string_view> seen;
    for (const SettingFacts& setting : SettingTable) {
        SCOPED_TRACE(setting.Name);
        EXPECT_TRUE(seen.insert(setting.Name).second) << "listed once";
        EXPECT_TRUE(configurationNames.contains(setting.Name));
        EXPECT_FALSE(setting.Meaning.empty());
        EXPECT_EQ(setting.CountsFromZero(), setting.Kind == SettingKind::Column);
        if (setting.Kind == SettingKind::Radio) {
            const KindCode* code = FindKindCode(setting.Default);
            ASSERT_NE(code, nullptr);
            EXPECT_TRUE(code->BelongsTo(setting.Name));
        } else {
            EXPECT_FALSE(setting.Values.empty());
        }
        if (setting.Kind == SettingKind::Check) {
            EXPECT_TRUE(setting.Default == 0 || setting.Default == 1);
        }
    }
}

// Names each FunctionFactsOfEngine instance after its function identifier.
std::string PrintFunctionId(const ::testing::TestParamInfo<FunctionFacts>& info) {
    return std::string(info.param.FunctionId);
}

class FunctionFactsOfEngine : public ::testing::TestWithParam<FunctionFacts> {};

// Reads must name each setting once and only settings in SettingTable. A function with a list must
// read both its option setting (a check) and its name setting (a text); a function without one has
// no option setting.
TEST_P(FunctionFactsOfEngine, ReadsOnlyKnownSettingsAndItsListSettings) {
    const FunctionFacts& facts = GetParam();
    const auto configurationNames = ConfigurationSettingNames();
    std::set<std::string_view> seen;
    for (std::string_view name : facts.Reads) {
        EXPECT_TRUE(seen.insert(name).second) << name << " listed once";
        EXPECT_NE(FindSetting(name), nullptr) << name;
    }
    EXPECT_FALSE(facts.Description.empty());
    if (facts.List.Kind == ListKind::None) {
        EXPECT_TRUE(facts.List.OptionSetting.empty());
        return;
    }
    // The list's two settings must be among those the function reads.
    ASSERT_TRUE(seen.contains(facts.List.OptionSetting));
    ASSERT_TRUE(seen.contains(facts.List.NameSetting));
    EXPECT_EQ(FindSetting(facts.List.OptionSetting)->Kind, SettingKind::Check);
    EXPECT_EQ(FindSetting(facts.List.NameSetting)->Kind, SettingKind::Text);
    EXPECT_FALSE(facts.List.Meaning.empty());
}

// A configuration with every setting at its first-visit default, and one with every option on (every street
// with its own borough column, every optional street and compass direction sent), so that between them every
// column an engine can read is read.
Configuration DefaultsConfiguration(std::string_view functionId) {
    Configuration config;
    config.FunctionId = {std::string(functionId), 1};
    config.ForEachSetting([](const char* name, auto& item) {
        using Item = std::decay_t<decltype(item)>;
        // Only integer settings are touched. Each one SettingTable lists takes its Default, and
        // any other keeps the value Configuration starts with.
        if constexpr (std::is_same_v<Item, IntSetting>) {
            if (const SettingFacts* facts = FindSetting(name)) {
                item = {facts->Default, 1};
            }
        }
    });
    return config;
}

Configuration EveryOptionConfiguration(std::string_view functionId) {
    Configuration config = DefaultsConfiguration(functionId);
    config.ForEachSetting([](const char* name, auto& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, IntSetting>) {
            const SettingFacts* facts = FindSetting(name);
            if (facts != nullptr && facts->Kind == SettingKind::Check) {
                const std::string_view setting(name);
                // Checks named like these are left off because turning them on narrows which
                // columns are read; every other check is turned on.
                const bool narrows = setting.ends_with("CodeHasBorough") || setting == "BlFullBbl" ||
                                     setting == "F3sFullStretch";
                item = {narrows ? 0 : 1, 1};
            }
        }
    });
    return config;
}

// The column settings listed through ForEachSettingRead must equal the union of those the engine
// reports under both configurations. A column read only with some option on, or one listed but
// never read, fails the set comparison.
TEST_P(FunctionFactsOfEngine, ListsExactlyTheColumnSettingsTheEngineReads) {
    const FunctionFacts& facts = GetParam();
    std::set<std::string> listed;
    ForEachSettingRead(facts, [&](const SettingFacts& setting) {
        if (setting.Kind == SettingKind::Column) {
            listed.insert(std::string(setting.Name));
        }
    });
    std::set<std::string> read;
    for (const Configuration& config :
         {DefaultsConfiguration(facts.FunctionId), EveryOptionConfiguration(facts.FunctionId)}) {
        const std::unique_ptr<Function> engine = MakeFunction(config);
        ASSERT_NE(engine, nullptr);
        for (const ColumnSetting& setting : engine->ColumnSettings()) {
            read.insert(setting.Name);
        }
    }
    EXPECT_EQ(read, listed);
}

// Builds the engine from a configuration naming only the function and checks its work-area facts
// against the table. It then runs one row and checks that the request sent begins with the table's
// function code.
TEST_P(FunctionFactsOfEngine, TheEngineSendsTheTableCodeAndOwnsTheTableWorkArea2) {
    const FunctionFacts& facts = GetParam();
    // Every column setting at 0 and every list off: a one-column table is enough.
    test::EngineJob job;
    job.config.FunctionId = {std::string(facts.FunctionId), 1};
    job.CreateInput({"Value"}, {{"1"}});
    const std::unique_ptr<Function> engine = MakeFunction(job.config);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->WorkArea2Size(), facts.WorkArea2Size);
    EXPECT_EQ(engine->PassWorkArea2(), facts.PassWorkArea2);

    ASSERT_TRUE(job.Run(*engine));
    // One input row must give exactly one request, so Requests[0] belongs to that row.
    ASSERT_EQ(test::Replies().Requests.size(), 1u);
    EXPECT_EQ(test::Replies().Requests[0].substr(0, 2), facts.FunctionCode);
}

INSTANTIATE_TEST_SUITE_P(Functions, FunctionFactsOfEngine, ::testing::ValuesIn(FunctionTable),
                         PrintFunctionId);

} // namespace
} // namespace qeltraq
