#pragma once
// Everything a batch run shows or asks goes through this interface: the processing page implements it with
// widgets, qeltraq-batch with the terminal, and tests with a recorder.

#include <cstdint>
#include <string>

namespace qeltraq {

enum class WizardButtons { BackOnly, BackNext, BackFinish, NoneFinishDisabled };

class BatchMonitor {
  public:
    virtual ~BatchMonitor() = default;

    virtual void AddMessage(const std::string& text) = 0;
    virtual void ClearMessages() = 0;
    virtual void SetProgressRange(std::uint32_t count) = 0;
    virtual void SetProgressPosition(std::uint32_t position) = 0;
    virtual void StepProgress() = 0;
    virtual void EnableStart(bool on) = 0;
    virtual void EnableCancel(bool on) = 0;
    virtual void SetWizardButtons(WizardButtons buttons) = 0;
    // Lets the user interface run, then tells whether the user asked to cancel.
    virtual bool PumpAndCheckCancel() = 0;
    virtual void Alert(const std::string& text, const std::string& caption) = 0;
};

} // namespace qeltraq
