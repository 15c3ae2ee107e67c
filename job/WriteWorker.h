#pragma once
// A thread that writes a run's groups of rows while the run goes on with the next rows, so that the engine
// calls and the reading of the next rows overlap the writes of the previous ones. The worker is the only one
// to use the job's connection while it lives (the run then reads its rows through a connection of their
// own); it runs the writes handed to it one after the other, in the order they were handed. The run learns
// how a write went only after waiting for it, and reports from its own thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace qeltraq {

class WriteWorker {
  public:
    WriteWorker();
    // Runs the writes already handed over, then ends the thread.
    ~WriteWorker();
    WriteWorker(const WriteWorker&) = delete;
    WriteWorker& operator=(const WriteWorker&) = delete;

    // Hands WORK to the worker, to run after the work handed before it; returns at once.
    void Post(std::function<void()> work);
    // Returns once every work handed over has run; a work that threw throws here, on the run's thread.
    void Wait();
    // Returns once at most PENDING works handed over have not ended.
    void WaitUntilPending(std::size_t pending);

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable workerWakes_;
    std::condition_variable runWakes_;
    std::deque<std::function<void()>> work_;
    bool working_ = false;
    std::size_t pending_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace qeltraq
