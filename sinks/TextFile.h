#pragma once
// A plain byte file written in whole records: created on opening, emptied when asked, closed on destruction.
// Records are gathered and written together at most 1,000 records or one second apart (as the table rows
// are committed). A thread of the file's own writes what was gathered once its first record is a second
// old, so that a file that gets no further record (a reject, then a long wait for the engine) still
// reaches the disk within the second.
//
// A write that fails part of the way (a full disk, a file size limit) is cut back to the last whole record
// it wrote, so that the file ends with a whole record and RecordsWritten counts exactly the records in it.
// A process killed in the middle of a write can still leave part of a record at the end: whoever appends
// to the file next cuts it back first (CutToWholeRecords). Write failures are reported instead of looking
// like success; one found by the file's thread is reported at the next write, flush or close.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qeltraq {

class TextFile {
  public:
    static constexpr std::size_t MaxLinesPerWrite = 1000;
    static constexpr std::chrono::milliseconds MaxTimePerWrite{1000};

    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Creates the file if needed and empties it. False with the platform's cause in `error` when it cannot be
    // opened for writing.
    bool Open(const std::string& path, int& error);
    // Opens (creating if needed) without emptying, so that several files can be checked before any is
    // emptied; Truncate empties it afterwards.
    bool OpenKeeping(const std::string& path, int& error);
    bool Truncate(int& error);
    // Opens (creating if needed) to add lines after those the file holds.
    bool OpenAppending(const std::string& path, int& error);
    bool IsOpen() const { return descriptor_ >= 0; }
    // Takes one whole record (a line, or lines of one record whose quoted values hold line feeds); false
    // with the cause in `error` when a write fails.
    bool Write(std::string_view record, int& error);
    // Writes what is gathered.
    bool Flush(int& error);
    // Writes what is gathered and waits until the disk holds it, for a caller that must know the lines are
    // kept before it removes them elsewhere.
    bool Sync(int& error);
    // Flushes and closes; false with the cause when a write or the close fails. Closing a closed file
    // succeeds.
    bool Close(int& error);
    const std::string& Path() const { return path_; }
    // The records given to Write since the file was opened or emptied that are in the file.
    std::uint64_t RecordsWritten() const { return records_; }

  private:
    bool OpenWith(const std::string& path, int flags, int& error);
    // Writes what is gathered, one write after the other in the order of the records.
    bool WritePending(int& error);
    void StartFlusher();
    void StopFlusher();
    void FlusherLoop();

    int descriptor_ = -1;
    std::string path_;
    // The run's side and the file's thread share what is gathered.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    // Where each gathered record ends in pending_.
    std::vector<std::size_t> ends_;
    std::chrono::steady_clock::time_point firstPending_;
    // The cause of a failed write, once one has failed; nothing is written after it.
    int failure_ = 0;
    bool stopping_ = false;
    // Held for the whole of each write.
    std::mutex writeMutex_;
    // The bytes of whole records in a regular file, from its start (a device or a pipe: what went to it).
    std::uintmax_t length_ = 0;
    bool regular_ = false;
    std::atomic<std::uint64_t> records_ = 0;
    std::thread flusher_;
};

// Cuts the file at PATH back to the end of its last whole record, where a process killed in the middle of a
// write left part of one; `removed` the bytes cut. A quoted value may hold line feeds. A file that is not
// records of quoted or plain fields (a quote inside a plain field, text after a closing quote) is left as it
// is: its end cannot be told from its middle, and its reader says what is wrong. A missing file is left
// missing. False with the cause when the file cannot be read or cut.
bool CutToWholeRecords(const std::string& path, std::uintmax_t& removed, int& error);

// The cause of a file failure as the run shows it: the number in base 8.
std::string OctalCause(int error);
// The platform's text for the cause, as a line of its own after the number.
std::string CauseText(int error);

} // namespace qeltraq
