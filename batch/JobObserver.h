#pragma once
// What a running job reports, as events: the processing page renders them with widgets and decides its own
// buttons, qeltraq-batch with the terminal, tests with a recorder. A job may run on a worker thread; its
// events then arrive on that thread, and a front end marshals them to its own.

#include "batch/JobOutcome.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qeltraq {

class JobObserver {
  public:
    virtual ~JobObserver() = default;

    // One line of the message list.
    virtual void Message(const std::string& text) = 0;
    // The message list starts empty for this run.
    virtual void MessagesCleared() {}
    // The progress spans `count` steps from now on.
    virtual void ProgressRange(std::uint32_t /*count*/) {}
    virtual void ProgressPosition(std::uint32_t /*position*/) {}
    virtual void ProgressStep() {}
    // The run is under way; it will end with Ended.
    virtual void Started() {}
    virtual void Ended(const JobOutcome& /*outcome*/) {}
    // A modal notice (text, caption) the run waits on before it goes on.
    virtual void Alert(const std::string& /*text*/, const std::string& /*caption*/) {}
    // Called where the run looks at its cancel token (before every counting fetch, row and list row), just
    // before it looks: a front end on the job's thread may let its own events run here.
    virtual void Pump() {}
};

// Asks a running job to stop at its next check. Safe to use from any thread.
class CancelToken {
  public:
    void Request() { requested_.store(true, std::memory_order_relaxed); }
    void Reset() { requested_.store(false, std::memory_order_relaxed); }
    bool Requested() const { return requested_.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> requested_{false};
};

} // namespace qeltraq
