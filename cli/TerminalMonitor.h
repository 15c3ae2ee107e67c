#pragma once
// The batch monitor of the command line: messages one per line on standard output, a progress bar with the
// rate on standard error when it is a terminal, Ctrl-C as Cancel.

#include "batch/BatchMonitor.h"

#include <chrono>
#include <cstdint>
#include <ostream>

namespace qeltraq::cli {

class TerminalMonitor : public BatchMonitor {
  public:
    TerminalMonitor(std::ostream& out, std::ostream& err, bool showProgress);
    ~TerminalMonitor() override;
    TerminalMonitor(const TerminalMonitor&) = delete;
    TerminalMonitor& operator=(const TerminalMonitor&) = delete;

    void AddMessage(const std::string& text) override;
    void ClearMessages() override {}
    void SetProgressRange(std::uint32_t count) override;
    void SetProgressPosition(std::uint32_t position) override;
    void StepProgress() override;
    void EnableStart(bool) override {}
    void EnableCancel(bool) override {}
    void SetWizardButtons(WizardButtons) override {}
    bool PumpAndCheckCancel() override;
    void Alert(const std::string& text, const std::string& caption) override;

  private:
    void DrawProgress(bool force);
    void ClearProgress();

    std::ostream& out_;
    std::ostream& err_;
    bool showProgress_;
    bool progressShown_ = false;
    std::uint32_t range_ = 0;
    std::uint32_t position_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

// Installs a Ctrl-C handler that asks the running job to cancel; a second Ctrl-C ends the program.
void InstallInterruptHandler();
bool InterruptRequested();

} // namespace qeltraq::cli
