#pragma once
// The lock of a job's output and error text files, and the note a re-run of the rejects keeps in it.
//
// A run empties the two files and a re-run moves records from one to the other: two of them at once would
// write rows twice or lose them, so each holds an exclusive lock (flock) on a small file beside the error
// file for as long as it works on them. The lock goes with the process: a run killed with kill -9 leaves
// the lock file, but no lock.
//
// A re-run appends the rows that now pass to the output file, then replaces the error file with one that
// no longer holds them. A re-run killed between the two leaves those rows in both files. So before it
// appends anything, it notes in the lock file the output file's length and which error file it started
// from; it empties the note once the new error file is in place. The next run or re-run that finds a note
// knows the files are torn, and mends them: if the error file is still the one the note names, the output
// file is cut back to the noted length (the rows are still in the error file); otherwise the new error file
// was in place and nothing is to be undone.

#include <cstdint>
#include <optional>
#include <string>

namespace qeltraq {

// What a re-run notes before it appends: the output file's length, and the error file's identity.
struct RerunNote {
    std::uintmax_t OutputLength = 0;
    std::uint64_t ErrorDevice = 0;
    std::uint64_t ErrorInode = 0;
};

class TextJobLock {
  public:
    TextJobLock() = default;
    ~TextJobLock();
    TextJobLock(const TextJobLock&) = delete;
    TextJobLock& operator=(const TextJobLock&) = delete;

    enum class Taken { Yes, Busy, Failed };
    // Takes the lock of the files whose error file is ERRORFILE, without waiting: Busy when another run or
    // re-run holds it, Failed with the platform's cause in `error` when the lock file cannot be made.
    Taken Take(const std::string& errorFile, int& error);
    const std::string& Path() const { return path_; }

    // The note of a re-run that did not end, if the lock file holds one; false with the problem when the
    // lock file holds something that is no note.
    bool ReadNote(std::optional<RerunNote>& note, std::string& problem);
    // Writes the note and waits until the disk holds it; false with the cause.
    bool WriteNote(const RerunNote& note, int& error);
    // Empties the note; false with the cause.
    bool ClearNote(int& error);

  private:
    int descriptor_ = -1;
    std::string path_;
};

class RunContext;

// Takes LOCK for a run or re-run of the files whose error file is ERRORFILE; when it cannot, reports why in
// the run's messages and stops the run (refused when another one holds it, a file error otherwise).
void TakeJobLockOrStop(TextJobLock& lock, const std::string& errorFile, RunContext& run);

// The lock file of the files whose error file is ERRORFILE.
std::string TextJobLockPath(const std::string& errorFile);
// The file that replaces an error file at the end of a re-run, written beside it.
std::string RerunErrorFilePath(const std::string& errorFile);

} // namespace qeltraq
