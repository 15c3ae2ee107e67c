#pragma once
// A geocoding engine whose answers a test writes in advance, and an engine class that fills Work Area 1
// with just the function code and the first column, so that a run can be driven row by row.

#include "batch/Function.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "tests/support/RecordingObserver.h"

#include <string>
#include <vector>

namespace qeltraq::test {

struct Answer {
    std::string Grc = "00";
    std::string Reason = " ";
    std::string Grc2 = "  ";
    std::string Reason2 = " ";
};

// The answers of the scripted engine, one per call, repeating the last one; every call also writes the
// request's street name into WA1_Message and "W2" plus the call number into Work Area 2 at offset 0.
struct Script {
    std::vector<Answer> Answers;
    std::vector<bool> WorkArea2Passed;
    int Calls = 0;
};
Script& TheScript();
// Starts a new script with these answers.
inline void SetAnswers(std::vector<Answer> answers) {
    TheScript() = Script{};
    TheScript().Answers = std::move(answers);
}
void ScriptedQelgeo(char* wa1, char* wa2);

// Fills WA1_IN_FunctionCode from the function table and the street name from the first column.
class ScriptedFunction : public Function {
  public:
    explicit ScriptedFunction(const Configuration& config);
    void AppendWorkArea2Fields(OutputFieldList&) const override {}
    // The engine's row, not the query rows of the tests (QueryRows.h), whichever is included first.
    void FillWorkArea1(const qeltraq::Row& row) override;
    std::vector<ColumnSetting> ColumnSettings() const override { return {{"TestColumn", 0}}; }
};

} // namespace qeltraq::test
