#include "sinks/TextFile.h"

#include <cerrno>
#include <cstdio>

namespace qeltraq {

bool TextFile::Open(const std::string& path, int& error) {
    int ignored = 0;
    Close(ignored);
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = errno;
        return false;
    }
    file_.reset(file);
    path_ = path;
    return true;
}

bool TextFile::Write(std::string_view bytes, int& error) {
    if (!file_) {
        error = EBADF;
        return false;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool TextFile::Close(int& error) {
    if (!file_) {
        return true;
    }
    errno = 0;
    const bool flushed = std::fflush(file_.get()) == 0 && !std::ferror(file_.get());
    const int flushError = errno;
    std::FILE* file = file_.release();
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed) {
        error = flushError != 0 ? flushError : (errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

std::string OctalCause(int error) {
    char text[32];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(error));
    return text;
}

} // namespace qeltraq
