/*
 * Runs posted functions one at a time on its own thread, in the order posted. pending_ counts
 * works posted but not yet ended, so the run can wait for all of them, or until only a given
 * number remain. The first exception any work throws is kept until Wait rethrows it on the
 * caller's thread.
 */
#include "job/WriteWorker.h"

#include <utility>

namespace qeltraq {

WriteWorker::WriteWorker() {
    thread_ = std::thread([this] { Loop(); });
}

WriteWorker::~WriteWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workerWakes_.notify_one();
    thread_.join();
}

void WriteWorker::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        workerWakes_.wait(lock, [this] { return !work_.empty() || stopping_; });
        // The queue is empty here only when stopping, so works queued before the destructor still
        // run first.
        if (work_.empty()) {
            return;
        }
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        working_ = true;
        lock.unlock();
        std::exception_ptr thrown;
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        // Only the first failure is kept; later ones are dropped.
        if (thrown && !failure_) {
            failure_ = thrown;
        }
        working_ = false;
        --pending_;
        runWakes_.notify_all();
    }
}

void WriteWorker::Post(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
        ++pending_;
    }
    workerWakes_.notify_one();
}

void WriteWorker::Wait() {
    WaitUntilPending(0);
    const std::lock_guard lock(mutex_);
    if (failure_) {
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

void WriteWorker::WaitUntilPending(std::size_t pending) {
    std::unique_lock lock(mutex_);
    runWakes_.wait(lock, [this, pending] { return pending_ <= pending; });
}

} // namespace qeltraq
