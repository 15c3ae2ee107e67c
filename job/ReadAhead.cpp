/*
 * Reads input rows on a thread of its own while the run's thread takes them through Next, one
 * block at a time. Both sides share ready_, spare_, ended_, failure_ and stopping_ under mutex_.
 * The reader waits on readerWakes_ for room, and the run waits on runWakes_ for a block or the
 * end. Used blocks go back through spare_, so their memory serves again.
 */
#include "job/ReadAhead.h"

#include <utility>

namespace qeltraq {

ReadAhead::ReadAhead(ReadRow read) : read_(std::move(read)) {
    thread_ = std::thread([this] { Loop(); });
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    readerWakes_.notify_one();
    thread_.join();
}

void ReadAhead::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The reader sleeps while BlocksAhead blocks are queued; each block Next takes wakes it
        // again.
        readerWakes_.wait(lock, [this] { return stopping_ || ready_.size() < BlocksAhead; });
        if (stopping_) {
            return;
        }
        std::vector<Row> block;
        if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        lock.unlock();
        block.resize(RowsPerBlock);
        std::size_t rows = 0;
        bool ended = false;
        std::exception_ptr thrown;
        try {
            while (rows < RowsPerBlock && !ended) {
                if (read_(block[rows])) {
                    ++rows;
                } else {
                    ended = true;
                }
            }
        } catch (...) {
            thrown = std::current_exception();
            ended = true;
        }
        // A throw ends reading just as the end of the table does. The rows read before it are
        // still queued, and only a block holding rows is queued, so Next hands them out first and
        // rethrows failure_ once ready_ is empty.
        block.resize(rows);
        lock.lock();
        if (rows > 0) {
            ready_.push_back(std::move(block));
        }
        failure_ = thrown;
        ended_ = ended;
        runWakes_.notify_all();
        if (ended) {
            return;
        }
    }
}

const Row* ReadAhead::Next() {
    if (next_ < current_.size()) {
        return &current_[next_++];
    }
    std::unique_lock lock(mutex_);
    if (!current_.empty()) {
        spare_.push_back(std::move(current_));
        current_.clear();
    }
    next_ = 0;
    runWakes_.wait(lock, [this] { return !ready_.empty() || ended_; });
    if (ready_.empty()) {
        if (failure_) {
            std::rethrow_exception(std::exchange(failure_, nullptr));
        }
        return nullptr;
    }
    current_ = std::move(ready_.front());
    ready_.pop_front();
    readerWakes_.notify_one();
    return &current_[next_++];
}

} // namespace qeltraq
