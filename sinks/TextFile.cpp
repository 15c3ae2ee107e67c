#include "sinks/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace qeltraq {

namespace {

constexpr std::size_t MaxBytesPerWrite = 1u << 20;

// Everything goes out, also when the system takes it in pieces; `written` the bytes that went out.
bool WriteAll(int descriptor, std::string_view bytes, std::size_t& written, int& error) {
    written = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        if (done == 0) {
            error = EIO;
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace

TextFile::~TextFile() {
    int ignored = 0;
    Close(ignored);
}

bool TextFile::OpenKeeping(const std::string& path, int& error) {
    return OpenWith(path, O_WRONLY | O_CREAT | O_CLOEXEC, error);
}

bool TextFile::OpenAppending(const std::string& path, int& error) {
    return OpenWith(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, error);
}

bool TextFile::OpenWith(const std::string& path, int flags, int& error) {
    int ignored = 0;
    Close(ignored);
    const int descriptor = ::open(path.c_str(), flags, 0666);
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    struct stat status {};
    regular_ = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    descriptor_ = descriptor;
    path_ = path;
    pending_.clear();
    ends_.clear();
    failure_ = 0;
    // Written at the end of what the file holds (appending), or from its start once it is emptied.
    length_ = regular_ ? static_cast<std::uintmax_t>(status.st_size) : 0;
    records_ = 0;
    StartFlusher();
    return true;
}

bool TextFile::Truncate(int& error) {
    // Devices and pipes have nothing to empty.
    if (regular_ && ::ftruncate(descriptor_, 0) != 0) {
        error = errno;
        return false;
    }
    const std::lock_guard write(writeMutex_);
    length_ = 0;
    records_ = 0;
    return true;
}

bool TextFile::Open(const std::string& path, int& error) {
    if (!OpenKeeping(path, error)) {
        return false;
    }
    if (!Truncate(error)) {
        int ignored = 0;
        Close(ignored);
        return false;
    }
    return true;
}

bool TextFile::Write(std::string_view record, int& error) {
    if (!IsOpen()) {
        error = EBADF;
        return false;
    }
    bool due = false;
    {
        const std::lock_guard lock(mutex_);
        if (failure_ != 0) {
            error = failure_;
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (pending_.empty()) {
            firstPending_ = now;
            // The file's thread now has a second to count.
            wake_.notify_one();
        }
        pending_.append(record);
        ends_.push_back(pending_.size());
        due = ends_.size() >= MaxLinesPerWrite || pending_.size() >= MaxBytesPerWrite ||
              now - firstPending_ >= MaxTimePerWrite;
    }
    return !due || Flush(error);
}

bool TextFile::Flush(int& error) {
    if (!IsOpen()) {
        return true;
    }
    return WritePending(error);
}

bool TextFile::WritePending(int& error) {
    const std::lock_guard write(writeMutex_);
    std::string bytes;
    std::vector<std::size_t> ends;
    {
        const std::lock_guard lock(mutex_);
        if (failure_ != 0) {
            error = failure_;
            return false;
        }
        std::swap(bytes, pending_);
        std::swap(ends, ends_);
    }
    if (bytes.empty()) {
        return true;
    }
    std::size_t written = 0;
    if (WriteAll(descriptor_, bytes, written, error)) {
        length_ += bytes.size();
        records_ += ends.size();
        return true;
    }
    // The records that went out whole stay; the part of the next one is taken back, so that the file ends
    // with a whole record and holds exactly the records counted.
    std::size_t whole = 0;
    std::size_t count = 0;
    for (const std::size_t end : ends) {
        if (end > written) {
            break;
        }
        whole = end;
        ++count;
    }
    if (regular_ && whole < written) {
        // Shrinking needs no room on the disk; should it fail all the same, the failure reported is the
        // write's, and the next run or re-run cuts the part away.
        (void)::ftruncate(descriptor_, static_cast<off_t>(length_ + whole));
    }
    length_ += whole;
    records_ += count;
    const std::lock_guard lock(mutex_);
    failure_ = error;
    return false;
}

void TextFile::StartFlusher() {
    stopping_ = false;
    try {
        flusher_ = std::thread([this] { FlusherLoop(); });
    } catch (const std::system_error&) {
        // No thread to be had: the records gathered are written by the next write, flush or close.
    }
}

void TextFile::StopFlusher() {
    if (!flusher_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    flusher_.join();
}

void TextFile::FlusherLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (pending_.empty() || failure_ != 0) {
            wake_.wait(lock);
            continue;
        }
        const auto due = firstPending_ + MaxTimePerWrite;
        if (std::chrono::steady_clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        lock.unlock();
        // A failure is kept in failure_ and reported on the run's side.
        int ignored = 0;
        WritePending(ignored);
        lock.lock();
    }
}

bool TextFile::Sync(int& error) {
    if (!Flush(error)) {
        return false;
    }
    if (::fsync(descriptor_) != 0 && errno != EINVAL) {
        // EINVAL: a pipe or a device, which keeps nothing to wait for.
        error = errno;
        return false;
    }
    return true;
}

bool TextFile::Close(int& error) {
    if (!IsOpen()) {
        return true;
    }
    StopFlusher();
    const bool flushed = Flush(error);
    const bool closed = ::close(descriptor_) == 0;
    if (!closed && flushed) {
        error = errno;
    }
    descriptor_ = -1;
    return flushed && closed;
}

namespace {

// Reads comma-separated records a byte at a time and notes where the last whole one ends.
class RecordEnds {
  public:
    void Take(char c, std::uintmax_t at) {
        switch (state_) {
        case State::FieldStart:
            if (c == '"') {
                state_ = State::Quoted;
            } else if (c == '\n') {
                wholeEnd_ = at + 1;
            } else if (c != ',') {
                state_ = State::Plain;
            }
            break;
        case State::Plain:
            if (c == ',') {
                state_ = State::FieldStart;
            } else if (c == '\n') {
                state_ = State::FieldStart;
                wholeEnd_ = at + 1;
            } else if (c == '"') {
                state_ = State::Malformed;
            }
            break;
        case State::Quoted:
            if (c == '"') {
                state_ = State::AfterQuote;
            }
            break;
        case State::AfterQuote:
            if (c == '"') {
                state_ = State::Quoted; // a doubled quote inside the value
            } else if (c == ',') {
                state_ = State::FieldStart;
            } else if (c == '\n') {
                state_ = State::FieldStart;
                wholeEnd_ = at + 1;
            } else if (c != '\r') {
                state_ = State::Malformed;
            }
            break;
        case State::Malformed:
            break;
        }
    }
    bool Malformed() const { return state_ == State::Malformed; }
    std::uintmax_t WholeEnd() const { return wholeEnd_; }

  private:
    enum class State { FieldStart, Plain, Quoted, AfterQuote, Malformed };
    State state_ = State::FieldStart;
    std::uintmax_t wholeEnd_ = 0;
};

} // namespace

bool CutToWholeRecords(const std::string& path, std::uintmax_t& removed, int& error) {
    removed = 0;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            return true;
        }
        error = errno;
        return false;
    }
    RecordEnds ends;
    std::uintmax_t at = 0;
    std::vector<char> buffer(1u << 16);
    bool read = true;
    while (!ends.Malformed()) {
        const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            read = false;
            break;
        }
        if (got == 0) {
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            ends.Take(buffer[static_cast<std::size_t>(i)], at + static_cast<std::uintmax_t>(i));
        }
        at += static_cast<std::uintmax_t>(got);
    }
    ::close(descriptor);
    if (!read) {
        return false;
    }
    if (ends.Malformed() || ends.WholeEnd() == at) {
        return true;
    }
    if (::truncate(path.c_str(), static_cast<off_t>(ends.WholeEnd())) != 0) {
        error = errno;
        return false;
    }
    removed = at - ends.WholeEnd();
    return true;
}

std::string OctalCause(int error) {
    char text[32];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(error));
    return text;
}

std::string CauseText(int error) {
    return std::strerror(error);
}

} // namespace qeltraq
