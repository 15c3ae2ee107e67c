#pragma once
// A JobObserver that records what a run shows and cancels on request, for tests.

#include "batch/JobObserver.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qeltraq::test {

class RecordingObserver : public JobObserver {
  public:
    std::vector<std::string> Messages;
    std::vector<std::pair<std::string, std::string>> Alerts; // text, caption
    std::uint32_t ProgressRangeSeen = 0;
    std::uint32_t ProgressSteps = 0;
    std::uint32_t Pumps = 0;
    bool Running = false;
    std::optional<JobOutcome> Outcome;
    // Cancel from this pump on (1-based); 0 never.
    std::uint32_t CancelAtPump = 0;
    // Runs at every pump, before the cancel is judged.
    std::function<void()> PumpHook;
    // Cancel once the progress bar has made this many steps; 0 never.
    std::uint32_t CancelAtStep = 0;
    // The token a job run by the test watches.
    CancelToken Cancel;

    void Message(const std::string& text) override { Messages.push_back(text); }
    void MessagesCleared() override { Messages.clear(); }
    void ProgressRange(std::uint32_t count) override { ProgressRangeSeen = count; }
    void ProgressPosition(std::uint32_t position) override { ProgressSteps = position; }
    void ProgressStep() override { ++ProgressSteps; }
    void Started() override {
        Running = true;
        Outcome.reset();
        Cancel.Reset();
    }
    void Ended(const JobOutcome& outcome) override {
        Running = false;
        Outcome = outcome;
    }
    void Pump() override {
        ++Pumps;
        if (PumpHook) {
            PumpHook();
        }
        if ((CancelAtPump != 0 && Pumps >= CancelAtPump) ||
            (CancelAtStep != 0 && ProgressSteps >= CancelAtStep)) {
            Cancel.Request();
        }
    }
    void Alert(const std::string& text, const std::string& caption) override {
        Alerts.emplace_back(text, caption);
    }
};

} // namespace qeltraq::test
