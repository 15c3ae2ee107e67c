#pragma once
// A plain byte file written in whole lines: created on opening, emptied when asked, closed on destruction.
// Lines are gathered and written together at most 1,000 lines or one second apart (as the table rows are
// committed), never split, so that a process killed in the middle leaves every file ending with a complete
// line and holding every line up to the last write. Write failures are reported instead of looking like
// success.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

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
    // Takes one or more whole lines; false with the cause in `error` when a write fails.
    bool Write(std::string_view lines, int& error);
    // Writes what is gathered.
    bool Flush(int& error);
    // Writes what is gathered and waits until the disk holds it, for a caller that must know the lines are
    // kept before it removes them elsewhere.
    bool Sync(int& error);
    // Flushes and closes; false with the cause when a write or the close fails. Closing a closed file
    // succeeds.
    bool Close(int& error);
    const std::string& Path() const { return path_; }

  private:
    bool OpenWith(const std::string& path, int flags, int& error);

    int descriptor_ = -1;
    std::string path_;
    std::string pending_;
    std::size_t pendingLines_ = 0;
    std::chrono::steady_clock::time_point lastWrite_;
};

// The cause of a file failure as the run shows it: the number in base 8.
std::string OctalCause(int error);
// The platform's text for the cause, as a line of its own after the number.
std::string CauseText(int error);

} // namespace qeltraq
