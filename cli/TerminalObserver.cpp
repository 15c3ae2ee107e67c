/*
 * Signal handlers only count interrupts in an atomic counter, and the observer's Pump turns a
 * counted interrupt into a cancel request at the job's next check. The progress bar goes to err;
 * it is erased before each message or alert and redrawn after each message, so the bar and the
 * lines on out do not mix.
 */
#include "cli/TerminalObserver.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace qeltraq::cli {

namespace {

std::atomic<int> interrupts{0};

extern "C" void OnInterrupt(int signal) {
    // fetch_add returns the count before this signal: the first is only counted, the second
    // restores the default action and raises the signal again.
    if (interrupts.fetch_add(1) >= 1) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

void InstallInterruptHandler() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, OnInterrupt);
    }
}

bool InterruptRequested() {
    return interrupts.load() > 0;
}

TerminalObserver::TerminalObserver(std::ostream& out, std::ostream& err, bool showProgress,
                                   CancelToken& cancel)
    : out_(out), err_(err), showProgress_(showProgress), cancel_(cancel),
      started_(std::chrono::steady_clock::now()) {}

TerminalObserver::~TerminalObserver() {
    ClearProgress();
}

void TerminalObserver::ClearProgress() {
    if (progressShown_) {
        // Carriage return, then erase to the end of the line.
        err_ << "\r\033[K" << std::flush;
        progressShown_ = false;
    }
}

void TerminalObserver::Message(const std::string& text) {
    ClearProgress();
    out_ << text << '\n' << std::flush;
    DrawProgress(true);
}

void TerminalObserver::ProgressRange(std::uint32_t count) {
    range_ = count;
    position_ = 0;
    started_ = std::chrono::steady_clock::now();
}

void TerminalObserver::ProgressPosition(std::uint32_t position) {
    position_ = position;
}

void TerminalObserver::ProgressStep() {
    ++position_;
    DrawProgress(false);
}

void TerminalObserver::DrawProgress(bool force) {
    if (!showProgress_ || range_ == 0 || position_ == 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Redrawn at most every 100 ms, unless forced or at the last row.
    if (!force && position_ != range_ && now - lastDrawn_ < std::chrono::milliseconds(100)) {
        return;
    }
    lastDrawn_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const double rate = seconds > 0 ? position_ / seconds : 0;
    constexpr int width = 30;
    // 125 of 500 rows fills 7 of the 30 places; the precision takes that many '#' and the width
    // pads the rest with spaces.
    const int filled = static_cast<int>(static_cast<double>(position_) / range_ * width);
    char line[160];
    std::snprintf(line, sizeof line, "\r[%-*.*s] %u/%u rows, %.0f rows/s", width, filled,
                  "##############################", position_, range_, rate);
    err_ << line << std::flush;
    progressShown_ = true;
}

void TerminalObserver::Pump() {
    if (InterruptRequested()) {
        cancel_.Request();
    }
}

void TerminalObserver::Alert(const std::string& text, const std::string& caption) {
    ClearProgress();
    err_ << (caption.empty() ? std::string() : caption + ": ") << text << '\n' << std::flush;
}

} // namespace qeltraq::cli
