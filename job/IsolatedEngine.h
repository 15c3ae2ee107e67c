#pragma once
// The engine of a re-run or a trial in a worker process of its own, answering one row at a time: an engine
// that crashes or hangs on a corrected row ends that re-run or trial with a message, and the program that
// asked (the wizard, with the person's unsaved corrections) goes on. A run has its own, faster, use of the
// workers (blocks of rows in order); a re-run answers few rows and writes each before the next.

#include "batch/RunContext.h"
#include "job/EngineWorkers.h"

#include <chrono>
#include <memory>
#include <string>

namespace qeltraq {

class IsolatedEngine {
  public:
    // One worker for an engine whose Work Area 2 has WORKAREA2SIZE bytes; a call that stands still for
    // HANG is taken to hang. Null when the worker program is not there or does not start: the caller then
    // calls the engine in its own process, as before.
    static std::unique_ptr<IsolatedEngine> Start(std::size_t workArea2Size, std::chrono::seconds hang);
    // Started as Start does, and made the engine call of CONTEXT: a failed call adds what happened to the
    // context's messages (naming the record the context is answering) and stops it as an engine error.
    static std::unique_ptr<IsolatedEngine> StartFor(RunContext& context, std::size_t workArea2Size,
                                                    std::chrono::seconds hang);

    IsolatedEngine(const std::string& program, std::size_t workArea2Size, std::chrono::seconds hang);

    // Answers the request in WORKAREA1 (and WORKAREA2, null when it is not passed) in place. False once the
    // worker died or hung; every later call fails the same way.
    bool Call(char* workArea1, char* workArea2);
    // After a failed call, what the run says of it for the row ROW names ("record 17", "the tried row"):
    // "The geocoding engine failed on record 17: its worker process ended on signal 11 (Segmentation
    // fault)." or "... did not answer record 17 within 300 seconds; its worker process was stopped."
    std::string FailureText(const std::string& row) const;

  private:
    EngineWorkers workers_;
    std::size_t workArea2Size_;
    std::chrono::seconds hang_;
    bool failed_ = false;
};

} // namespace qeltraq
