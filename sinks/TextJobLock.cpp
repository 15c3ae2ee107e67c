/*
 * Derives the lock and re-run file paths from the error file's path, takes a non-blocking
 * exclusive flock on the lock file, and keeps the re-run note as one text line in it. ReadNote,
 * WriteNote and ClearNote use the descriptor Take keeps, so Take must succeed first; the
 * descriptor stays open until destruction, which is what holds the lock.
 */
#include "sinks/TextJobLock.h"

#include "batch/RunContext.h"
#include "sinks/TextFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qeltraq {

namespace {

// The first word of a note; ReadNote refuses a lock file whose text starts otherwise.
constexpr const char* NoteWord = "rerun";

} // namespace

std::string TextJobLockPath(const std::string& errorFile) {
    return errorFile + ".lock";
}

std::string RerunErrorFilePath(const std::string& errorFile) {
    return errorFile + ".rerun";
}

TextJobLock::~TextJobLock() {
    if (descriptor_ >= 0) {
        // Closing the only descriptor releases the lock.
        ::close(descriptor_);
    }
}

TextJobLock::Taken TextJobLock::Take(const std::string& errorFile, int& error) {
    path_ = TextJobLockPath(errorFile);
    // Created when missing and opened without emptying, since it may hold a note.
    const int descriptor = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = errno;
        return Taken::Failed;
    }
    int locked = 0;
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; only an
    // interrupting signal makes it try again.
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        error = errno;
        ::close(descriptor);
        // Only EWOULDBLOCK means another holder; any other cause is a failure.
        return error == EWOULDBLOCK ? Taken::Busy : Taken::Failed;
    }
    descriptor_ = descriptor;
    return Taken::Yes;
}

bool TextJobLock::ReadNote(std::optional<RerunNote>& note, std::string& problem) {
    note.reset();
    char text[128];
    // At most 127 bytes from offset 0, leaving room for the terminating zero.
    const ssize_t length = ::pread(descriptor_, text, sizeof text - 1, 0);
    if (length < 0) {
        problem = "it cannot be read";
        return false;
    }
    if (length == 0) {
        return true;
    }
    text[length] = '\0';
    char word[8] = {};
    unsigned long long output = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    char end = '\0';
    // All five conversions are needed and the trailing %c must be the line feed, so a note such as
    // "rerun 120 2049" without its inode or line feed is refused.
    if (std::sscanf(text, "%7s %llu %llu %llu%c", word, &output, &device, &inode, &end) != 5 ||
        std::string(word) != NoteWord || end != '\n') {
        problem = "it holds something other than the note of a re-run";
        return false;
    }
    note = RerunNote{output, device, inode};
    return true;
}

bool TextJobLock::WriteNote(const RerunNote& note, int& error) {
    char text[128];
    const int length = std::snprintf(text, sizeof text, "%s %llu %llu %llu\n", NoteWord,
                                     static_cast<unsigned long long>(note.OutputLength),
                                     static_cast<unsigned long long>(note.ErrorDevice),
                                     static_cast<unsigned long long>(note.ErrorInode));
    // One write of a few bytes at the start of an empty file: a note is there whole or not at all.
    errno = 0;
    if (::ftruncate(descriptor_, 0) != 0 ||
        ::pwrite(descriptor_, text, static_cast<std::size_t>(length), 0) != static_cast<ssize_t>(length)) {
        // A short write sets no errno, which was cleared just above, and is reported as EIO.
        error = errno == 0 ? EIO : errno;
        return false;
    }
    // The note must be on the disk before the re-run appends anything to the output file.
    if (::fsync(descriptor_) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool TextJobLock::ClearNote(int& error) {
    if (::ftruncate(descriptor_, 0) != 0) {
        error = errno;
        return false;
    }
    return true;
}

void TakeJobLockOrStop(TextJobLock& lock, const std::string& errorFile, RunContext& run) {
    int error = 0;
    switch (lock.Take(errorFile, error)) {
    case TextJobLock::Taken::Yes:
        return;
    case TextJobLock::Taken::Busy:
        run.AddMessage("The files of this job are in use by another run or re-run of it (lock file " +
                       lock.Path() + "); try again once it has ended.");
        run.Stop(StopReason::Refused);
    case TextJobLock::Taken::Failed:
        run.AddMessage("Could not open lock file " + lock.Path() + ".");
        run.AddMessage(OctalCause(error));
        run.AddMessage(CauseText(error));
        run.Stop(StopReason::FileError);
    }
}

} // namespace qeltraq
