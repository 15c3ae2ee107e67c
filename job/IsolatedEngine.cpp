/*
 * Answers engine calls in one worker process, through slot 0 of EngineWorkers. Start finds the
 * worker program and turns its absence or a failed start into null. StartFor also routes the
 * context's engine calls through Call, turning a failed call into a message and a stop. Call
 * copies the work areas into the worker's slot, waits, and copies them back. failed_ makes every
 * call after the first failure fail at once.
 */
#include "job/IsolatedEngine.h"

#include "batch/WorkArea1.h"

#include <cstring>

namespace qeltraq {

std::unique_ptr<IsolatedEngine> IsolatedEngine::Start(std::size_t workArea2Size, std::chrono::seconds hang) {
    const std::string program = EngineWorkers::FindProgram();
    if (program.empty()) {
        return nullptr;
    }
    try {
        return std::make_unique<IsolatedEngine>(program, workArea2Size, hang);
    } catch (const WorkerStartFailure&) {
        return nullptr;
    }
}

std::unique_ptr<IsolatedEngine> IsolatedEngine::StartFor(RunContext& context, std::size_t workArea2Size,
                                                         std::chrono::seconds hang) {
    std::unique_ptr<IsolatedEngine> isolated = Start(workArea2Size, hang);
    if (isolated != nullptr) {
        // The callback holds a raw pointer to the engine and the context by reference, so the
        // returned engine must outlive the context's calls.
        context.SetIsolatedCall([engine = isolated.get(), &context](char* workArea1, char* workArea2) {
            if (!engine->Call(workArea1, workArea2)) {
                const std::uint32_t id = context.Answering();
                context.AddMessage(
                    engine->FailureText(id != 0 ? "record " + std::to_string(id) : "the row being answered"));
                context.Stop(StopReason::EngineError);
            }
        });
    }
    return isolated;
}

IsolatedEngine::IsolatedEngine(const std::string& program, std::size_t workArea2Size,
                               std::chrono::seconds hang)
    : workers_(program, 1, workArea2Size, 1, hang), workArea2Size_(workArea2Size), hang_(hang) {}

bool IsolatedEngine::Call(char* workArea1, char* workArea2) {
    if (failed_) {
        return false;
    }
    // The request is copied into the worker's slot and the answer back: the caller's work areas stay the
    // engine's own, as with a call in this process, Work Area 2's leftovers included.
    std::memcpy(workers_.WorkArea1(0, 0), workArea1, wa1::Size);
    if (workArea2 != nullptr) {
        std::memcpy(workers_.WorkArea2(0, 0), workArea2, workArea2Size_);
    }
    workers_.Send(0, 1, workArea2 != nullptr);
    EngineWorkers::State state = EngineWorkers::State::Waiting;
    // The loop has no limit of its own; it ends only when Wait reports a state other than Waiting.
    while (state == EngineWorkers::State::Waiting) {
        state = workers_.Wait(0, std::chrono::milliseconds(200));
    }
    if (state == EngineWorkers::State::Failed) {
        // Latched: the worker is not used again.
        failed_ = true;
        return false;
    }
    // The answer is copied back only on success; on a failure the caller's work areas keep the
    // request.
    std::memcpy(workArea1, workers_.WorkArea1(0, 0), wa1::Size);
    if (workArea2 != nullptr) {
        std::memcpy(workArea2, workers_.WorkArea2(0, 0), workArea2Size_);
    }
    return true;
}

std::string IsolatedEngine::FailureText(const std::string& row) const {
    // The hang text names the limit in seconds, e.g. a hang_ of 300 gives "within 300 seconds".
    if (workers_.FailureWasHang()) {
        return "The geocoding engine did not answer " + row + " within " + std::to_string(hang_.count()) +
               " seconds; its worker process was stopped.";
    }
    return "The geocoding engine failed on " + row + ": its worker process " + workers_.FailureCause() + ".";
}

} // namespace qeltraq
