#pragma once
// Reads a run's input rows ahead on a thread of its own, in blocks, while the run calls the engine for the
// rows read before: for a reader whose connection is its own, so that reading, engine calls and writes each
// go on at once. The blocks waiting are few, so memory does not grow with the table.

#include "batch/Function.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qeltraq {

class ReadAhead {
  public:
    // Reads the next input row into ROW; false at the end of the rows.
    using ReadRow = std::function<bool(Row& row)>;

    // Rows read in one turn of the thread, and how many such blocks may wait for the run.
    static constexpr std::size_t RowsPerBlock = 256;
    static constexpr std::size_t BlocksAhead = 4;

    // Starts the thread, which begins reading with READ at once.
    explicit ReadAhead(ReadRow read);
    // Stops reading and ends the thread.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next input row, valid until the next call; null at the end of the rows. A read that threw throws
    // here, on the run's thread.
    const Row* Next();

  private:
    void Loop();

    ReadRow read_;
    std::mutex mutex_;
    std::condition_variable readerWakes_;
    std::condition_variable runWakes_;
    // Blocks read and not yet taken, in order; the run's block and its next row; used blocks kept for their
    // memory.
    std::deque<std::vector<Row>> ready_;
    std::vector<Row> current_;
    std::size_t next_ = 0;
    std::vector<std::vector<Row>> spare_;
    bool ended_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace qeltraq
