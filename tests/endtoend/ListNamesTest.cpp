// The list names an engine reports before a run: the runner refuses an existing list table or file by them,
// so they must be exactly the lists the engine's OpenLists would open.

#include "engines/EngineFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qeltraq {
namespace {

struct ListCase {
    const char* FunctionId;
    IntSetting Configuration::*Option;
    StringSetting Configuration::*Name;
    bool WritesList;
};

const ListCase Cases[] = {
    {"F1A", &Configuration::OutputCompleteList, &Configuration::ExtendedListTable, true},
    {"FBL", &Configuration::OutputCompleteList, &Configuration::ExtendedListTable, true},
    {"FBN", &Configuration::OutputCompleteList, &Configuration::ExtendedListTable, true},
    {"F1B", &Configuration::F1bOutputCompleteList, &Configuration::F1bExtendedListTable, true},
    {"F2", &Configuration::F2OutputAuxNodes, &Configuration::F2AuxNodesTable, true},
    {"F3", &Configuration::F3OutputAuxSegments, &Configuration::F3AuxSegmentsTable, true},
    {"F3C", &Configuration::F3cOutputAuxSegments, &Configuration::F3cAuxSegmentsTable, true},
    {"F3S", &Configuration::F3sOutputIntersections, &Configuration::F3sIntersectionsTable, true},
    // Function AP offers the first address range only and writes no list, whatever the 1A options say.
    {"FAP", &Configuration::OutputCompleteList, &Configuration::ExtendedListTable, false},
    {"F1E", &Configuration::OutputCompleteList, &Configuration::ExtendedListTable, false},
    {"FD", &Configuration::F2OutputAuxNodes, &Configuration::F2AuxNodesTable, false},
};

TEST(ListNames, TheListSettingNamesTheListOnlyWhenItsOptionIsOn) {
    for (const ListCase& c : Cases) {
        SCOPED_TRACE(c.FunctionId);
        Configuration config;
        config.FunctionId = {c.FunctionId, 1};
        config.*c.Name = {"Their List", 1};
        std::unique_ptr<Function> engine = MakeFunction(config);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->ListNames(), std::vector<std::string>{});

        // Any nonzero value turns a check box option on, as OpenLists reads it.
        config.*c.Option = {2, 1};
        engine = MakeFunction(config);
        EXPECT_EQ(engine->ListNames(),
                  c.WritesList ? std::vector<std::string>{"Their List"} : std::vector<std::string>{});
    }
}

// The other function's list option does not turn on a list: 3 and 3C each read their own.
TEST(ListNames, FunctionsThreeAndThreeCReadTheirOwnOption) {
    Configuration config;
    config.F3OutputAuxSegments = {1, 1};
    config.F3AuxSegmentsTable = {"Three", 1};
    config.F3cAuxSegmentsTable = {"ThreeC", 1};
    config.FunctionId = {"F3C", 1};
    EXPECT_EQ(MakeFunction(config)->ListNames(), std::vector<std::string>{});
    config.F3cOutputAuxSegments = {1, 1};
    EXPECT_EQ(MakeFunction(config)->ListNames(), std::vector<std::string>{"ThreeC"});
}

} // namespace
} // namespace qeltraq
