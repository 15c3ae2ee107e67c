#pragma once
// The engine worker processes of one run. The geocoding engine promises nothing about threads, so a run
// that uses more than one core gives each core a process with its own copy of the engine. The run fills the
// requests of a block of rows in place in a worker's shared memory, sends the block, and later reads the
// answers in place; the workers never touch the database, the sinks or the messages.
//
// Slots are numbered 0 .. Slots()-1 and taken in turn, so that consecutive blocks go to different workers
// and each worker has a second block queued while it answers the first. A slot's answers are awaited in
// the order the slots were sent.
//
// Ending the object ends the workers (killed, then reaped): after a cancel, a stop or a failure no process
// is left behind.

#include "job/WorkerProtocol.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qeltraq {

// Workers that could not be started: the program is missing, or a worker ended before it was ready.
class WorkerStartFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class EngineWorkers {
  public:
    enum class State { Answered, Waiting, Failed };

    // Starts COUNT workers of PROGRAM for a function whose Work Area 2 has WORKAREA2SIZE bytes, and waits
    // until each is ready. A worker whose calls stand still for HANG is taken to hang. The blocks are made
    // small enough that ROWS rows reach every worker.
    EngineWorkers(const std::string& program, std::size_t count, std::size_t workArea2Size, std::size_t rows,
                  std::chrono::seconds hang);
    ~EngineWorkers();
    EngineWorkers(const EngineWorkers&) = delete;
    EngineWorkers& operator=(const EngineWorkers&) = delete;

    std::size_t Count() const { return workers_.size(); }
    std::size_t Slots() const { return workers_.size() * worker::SlotsPerWorker; }
    std::size_t RowsPerSlot() const { return layout_.Rows; }

    // The work areas of a slot's row, to fill before Send and to read once Wait says Answered.
    char* WorkArea1(std::size_t slot, std::size_t row);
    char* WorkArea2(std::size_t slot, std::size_t row);

    // Hands the first ROWS rows of SLOT to its worker.
    void Send(std::size_t slot, std::size_t rows, bool passWorkArea2);
    // Waits up to WAIT for the answers of SLOT, the oldest slot sent and not yet answered.
    State Wait(std::size_t slot, std::chrono::milliseconds wait);
    // For a slot whose worker failed: the row it was answering (every row before it is answered), and
    // what happened to the worker, as a sentence's end ("ended on signal 11 (Segmentation fault)").
    std::size_t FailedRow(std::size_t slot) const;
    const std::string& FailureCause() const { return failure_; }
    bool FailureWasHang() const { return hung_; }

    // Where the worker program is: QELTRAQ_ENGINE_WORKER, else beside the engine library the process
    // loaded, else in the installed engine folder beside the program's own; empty when none is there.
    static std::string FindProgram();
    // The cores this process may use (its CPU affinity, within a cgroup's CPU quota); at least one.
    static std::size_t UsableCores();

  private:
    struct Worker {
        pid_t Pid = -1;
        int Socket = -1;
        int Memory = -1;
        char* Base = nullptr;
        std::uint64_t LastCalls = 0;
        std::chrono::steady_clock::time_point LastChange;
    };

    Worker& WorkerOf(std::size_t slot) { return workers_[slot % workers_.size()]; }
    const Worker& WorkerOf(std::size_t slot) const { return workers_[slot % workers_.size()]; }
    std::size_t LocalSlot(std::size_t slot) const { return slot / workers_.size(); }
    worker::SlotHeader& Header(std::size_t slot) const;
    void Start(Worker& worker, const std::string& program);
    // Reaps a worker whose socket ended and says how it ended.
    std::string Reap(Worker& worker);
    void EndAll();

    worker::Layout layout_;
    std::chrono::seconds hang_;
    std::vector<Worker> workers_;
    std::string failure_;
    bool hung_ = false;
};

} // namespace qeltraq
