#pragma once
// A BatchMonitor that records what a run shows and cancels on request, for tests.

#include "batch/BatchMonitor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qeltraq::test {

class RecordingMonitor : public BatchMonitor {
  public:
    std::vector<std::string> Messages;
    std::vector<std::pair<std::string, std::string>> Alerts; // text, caption
    std::uint32_t ProgressRange = 0;
    std::uint32_t ProgressSteps = 0;
    std::uint32_t Pumps = 0;
    bool StartEnabled = true;
    bool CancelEnabled = false;
    WizardButtons Buttons = WizardButtons::BackOnly;
    // Answer a cancel from this pump on (1-based); 0 never.
    std::uint32_t CancelAtPump = 0;
    // Runs at every pump, before the cancel is judged.
    std::function<void()> PumpHook;
    // Answer a cancel once the progress bar has made this many steps; 0 never.
    std::uint32_t CancelAtStep = 0;

    void AddMessage(const std::string& text) override { Messages.push_back(text); }
    void ClearMessages() override { Messages.clear(); }
    void SetProgressRange(std::uint32_t count) override { ProgressRange = count; }
    void SetProgressPosition(std::uint32_t position) override { ProgressSteps = position; }
    void StepProgress() override { ++ProgressSteps; }
    void EnableStart(bool on) override { StartEnabled = on; }
    void EnableCancel(bool on) override { CancelEnabled = on; }
    void SetWizardButtons(WizardButtons buttons) override { Buttons = buttons; }
    bool PumpAndCheckCancel() override {
        ++Pumps;
        if (PumpHook) {
            PumpHook();
        }
        return (CancelAtPump != 0 && Pumps >= CancelAtPump) ||
               (CancelAtStep != 0 && ProgressSteps >= CancelAtStep);
    }
    void Alert(const std::string& text, const std::string& caption) override {
        Alerts.emplace_back(text, caption);
    }
};

} // namespace qeltraq::test
