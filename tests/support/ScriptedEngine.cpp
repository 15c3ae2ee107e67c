/*
 * Provides a second scripted engine for tests. ScriptedQelgeo answers each call from TheScript's
 * answers, notes whether Work Area 2 was passed, and echoes the request's street name into the
 * message field. ScriptedFunction fills Work Area 1 with only the function code and the first
 * column, so each echoed message shows which row the call served.
 */
#include "tests/support/ScriptedEngine.h"

#include "batch/FunctionFacts.h"

#include <cstdio>
#include <cstring>

namespace qeltraq::test {

Script& TheScript() {
    static Script script;
    return script;
}

void ScriptedQelgeo(char* wa1, char* wa2) {
    Script& script = TheScript();
    const Answer answer =
        script.Answers.empty()
            ? Answer{}
            : script.Answers[std::min<std::size_t>(script.Calls, script.Answers.size() - 1)];
    ++script.Calls;
    script.WorkArea2Passed.push_back(wa2 != nullptr);
    std::memcpy(wa1 + wa1::GRC.Offset, answer.Grc.data(), 2);
    wa1[wa1::ReasonCode.Offset] = answer.Reason[0];
    std::memcpy(wa1 + wa1::GRC_2.Offset, answer.Grc2.data(), 2);
    wa1[wa1::ReasonCode_2.Offset] = answer.Reason2[0];
    // The street name copied here is the one ScriptedFunction::FillWorkArea1 put into the request.
    std::memcpy(wa1 + wa1::Message.Offset, wa1 + wa1::IN_STREET1_StreetName.Offset,
                wa1::IN_STREET1_StreetName.Length);
    if (wa2 != nullptr) {
        char text[16];
        // Calls is already incremented, so the first call writes "W21" padded to "W21   ". Only
        // six bytes are copied, so call 12345 leaves "W21234".
        std::snprintf(text, sizeof text, "W2%-4d", script.Calls);
        std::memcpy(wa2, text, 6);
    }
}

ScriptedFunction::ScriptedFunction(const Configuration& config) : Function(config, 100) {}

void ScriptedFunction::FillWorkArea1(const qeltraq::Row& row) {
    BlankWorkArea1();
    const auto info = FindFunction(FunctionId());
    Put(wa1::IN_FunctionCode, info ? info->FunctionCode : "??");
    // This reads the first column as a set setting, whatever columns the configuration names.
    Put(wa1::IN_STREET1_StreetName, Column(row, IntSetting{0, 1}));
}

} // namespace qeltraq::test
