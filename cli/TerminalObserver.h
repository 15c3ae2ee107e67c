#pragma once
// The job observer of the command line: messages one per line on standard output, a progress bar with the
// rate on standard error when it is a terminal, Ctrl-C (and SIGTERM, SIGHUP) as Cancel.

#include "batch/JobObserver.h"

#include <chrono>
#include <cstdint>
#include <ostream>

namespace qeltraq::cli {

class TerminalObserver : public JobObserver {
  public:
    // An interrupt requests a cancel through `cancel` at the job's next check.
    TerminalObserver(std::ostream& out, std::ostream& err, bool showProgress, CancelToken& cancel);
    ~TerminalObserver() override;
    TerminalObserver(const TerminalObserver&) = delete;
    TerminalObserver& operator=(const TerminalObserver&) = delete;

    void Message(const std::string& text) override;
    void ProgressRange(std::uint32_t count) override;
    void ProgressPosition(std::uint32_t position) override;
    void ProgressStep() override;
    void Pump() override;
    void Alert(const std::string& text, const std::string& caption) override;

  private:
    void DrawProgress(bool force);
    void ClearProgress();

    std::ostream& out_;
    std::ostream& err_;
    bool showProgress_;
    CancelToken& cancel_;
    bool progressShown_ = false;
    std::uint32_t range_ = 0;
    std::uint32_t position_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

// Installs handlers for Ctrl-C, SIGTERM and SIGHUP that ask the running job to cancel; a second signal ends
// the program.
void InstallInterruptHandler();
bool InterruptRequested();

} // namespace qeltraq::cli
