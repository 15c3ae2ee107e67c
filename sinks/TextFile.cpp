#include "sinks/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qeltraq {

namespace {

// Everything goes out, also when the system takes it in pieces.
bool WriteAll(int descriptor, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        if (written == 0) {
            error = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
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
    descriptor_ = descriptor;
    path_ = path;
    pending_.clear();
    pendingLines_ = 0;
    lastWrite_ = std::chrono::steady_clock::now();
    return true;
}

bool TextFile::Truncate(int& error) {
    struct stat status {};
    // Devices and pipes have nothing to empty.
    if (::fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode) && ::ftruncate(descriptor_, 0) != 0) {
        error = errno;
        return false;
    }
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

bool TextFile::Write(std::string_view lines, int& error) {
    if (!IsOpen()) {
        error = EBADF;
        return false;
    }
    pending_.append(lines);
    pendingLines_ += static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
    if (pendingLines_ < MaxLinesPerWrite && pending_.size() < (1u << 20) &&
        std::chrono::steady_clock::now() - lastWrite_ < MaxTimePerWrite) {
        return true;
    }
    return Flush(error);
}

bool TextFile::Flush(int& error) {
    lastWrite_ = std::chrono::steady_clock::now();
    pendingLines_ = 0;
    if (pending_.empty()) {
        return true;
    }
    const bool written = WriteAll(descriptor_, pending_, error);
    pending_.clear();
    return written;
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
    const bool flushed = Flush(error);
    const bool closed = ::close(descriptor_) == 0;
    if (!closed && flushed) {
        error = errno;
    }
    descriptor_ = -1;
    return flushed && closed;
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
