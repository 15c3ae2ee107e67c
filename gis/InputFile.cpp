/*
 * Opens a path once and serves its bytes through Read, which first hands out what Peek buffered in
 * peeked_ and then reads the descriptor. For an input that is not a regular file, each byte
 * ReadSome takes from the descriptor on the first pass is appended to a spool file in a private
 * temporary folder. Rewind then switches reading to that copy, while a regular file is only seeked
 * back to its start. WholeFile reuses the same spool to hand a library one path holding every
 * byte, and the destructor closes both descriptors and deletes the folder.
 */
#include "gis/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qeltraq::gis {

namespace {

// Reads errno, so it must run right after the failing call, before anything else can change errno.
std::string Cause() {
    return std::strerror(errno);
}

// write may take fewer bytes than asked, so it loops until all are written; EINTR retries, and any
// other error returns false with errno left for Cause.
bool WriteAll(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

InputFile::~InputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (spool_ >= 0) {
        ::close(spool_);
    }
    // remove_all deletes the spool file under whatever name WholeFile renamed it to; errors are
    // ignored because a destructor cannot report them.
    if (!spoolFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(spoolFolder_, ignored);
    }
}

bool InputFile::Open(const std::string& path, std::string& error) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot read " + path + ": " + Cause();
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        error = "cannot read " + path + ": " + Cause();
        return false;
    }
    // Opening a folder read-only succeeds, so only fstat can tell it apart.
    if (S_ISDIR(info.st_mode)) {
        error = "cannot read " + path + ": it is a folder";
        return false;
    }
    // Pipes, FIFOs and character devices are not regular, so they get spooled.
    regular_ = S_ISREG(info.st_mode);
    return true;
}

bool InputFile::Spool(const char* data, std::size_t count, std::string& error) {
    if (spool_ < 0) {
        // mkdtemp replaces XXXXXX in this string itself; O_EXCL and mode 0600 below make the file
        // new and private to the user.
        std::string pattern = (std::filesystem::temp_directory_path() / "qeltraq-import.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a temporary folder to hold the input: " + Cause();
            return false;
        }
        spoolFolder_ = pattern;
        spoolPath_ = spoolFolder_ + "/input";
        spool_ = ::open(spoolPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (spool_ < 0) {
            error = "cannot make a temporary file to hold the input: " + Cause();
            return false;
        }
    }
    if (!WriteAll(spool_, data, count)) {
        error = "cannot copy the input to a temporary file: " + Cause();
        return false;
    }
    return true;
}

bool InputFile::Peek(std::size_t size, std::string& head, std::string& error) {
    // Asks only for the bytes still missing, so repeated Peeks add to peeked_; head may exceed
    // SIZE when an earlier Peek asked for more.
    std::vector<char> chunk(size);
    while (peeked_.size() < size) {
        std::size_t count = 0;
        if (!ReadSome(chunk.data(), size - peeked_.size(), count, error)) {
            return false;
        }
        if (count == 0) {
            break;
        }
        peeked_.append(chunk.data(), count);
    }
    head = peeked_;
    return true;
}

bool InputFile::Read(char* data, std::size_t size, std::size_t& count, std::string& error) {
    if (peekedPos_ < peeked_.size() && !fromSpool_) {
        count = std::min(size, peeked_.size() - peekedPos_);
        std::memcpy(data, peeked_.data() + peekedPos_, count);
        peekedPos_ += count;
        return true;
    }
    return ReadSome(data, size, count, error);
}

bool InputFile::ReadSome(char* data, std::size_t size, std::size_t& count, std::string& error) {
    count = 0;
    const int from = fromSpool_ ? spool_ : fd_;
    // No spool was ever made because the first pass read no bytes, so the second pass ends at
    // once.
    if (from < 0) {
        return true; // a non-regular input that had no bytes at all
    }
    ssize_t n = 0;
    do {
        n = ::read(from, data, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = "the file could not be read to its end: " + Cause();
        return false;
    }
    count = static_cast<std::size_t>(n);
    // The first pass over an input that cannot be read again keeps what it read.
    if (!regular_ && !fromSpool_ && count > 0) {
        return Spool(data, count, error);
    }
    return true;
}

bool InputFile::Rewind(std::string& error) {
    // The peeked bytes are dropped because the second pass meets them again, either at offset 0 of
    // the regular file or at the start of the spool copy.
    peeked_.clear();
    peekedPos_ = 0;
    if (regular_) {
        if (::lseek(fd_, 0, SEEK_SET) != 0) {
            error = "cannot read " + path_ + " again: " + Cause();
            return false;
        }
        return true;
    }
    fromSpool_ = true;
    if (spool_ >= 0 && ::lseek(spool_, 0, SEEK_SET) != 0) {
        error = "cannot read the copy of " + path_ + " again: " + Cause();
        return false;
    }
    return true;
}

bool InputFile::WholeFile(const std::string& extension, std::string& wholePath, std::string& error) {
    if (regular_ && std::filesystem::path(path_).extension() == extension) {
        wholePath = path_;
        return true;
    }
    // Libraries tell a workbook's kind by its name: a copy of every byte, named so. A regular file is
    // copied from its start; anything else from where the reading stands (the bytes read so far are in the
    // copy already).
    if (regular_ && ::lseek(fd_, 0, SEEK_SET) != 0) {
        error = "cannot read " + path_ + " again: " + Cause();
        return false;
    }
    // Spooling nothing only makes sure the spool file exists. For a regular file that file is
    // still empty, since its first pass is never spooled, so the loop copies everything from
    // offset 0.
    if (!Spool(nullptr, 0, error)) {
        return false;
    }
    std::vector<char> chunk(1 << 16);
    for (;;) {
        ssize_t n = 0;
        do {
            n = ::read(fd_, chunk.data(), chunk.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            error = "the file could not be read to its end: " + Cause();
            return false;
        }
        if (n == 0) {
            break;
        }
        if (!Spool(chunk.data(), static_cast<std::size_t>(n), error)) {
            return false;
        }
    }
    // Renaming keeps the open spool_ descriptor on the same file; spoolPath_ follows the new name.
    wholePath = spoolPath_ + extension;
    if (::rename(spoolPath_.c_str(), wholePath.c_str()) != 0) {
        error = "cannot name the copy of " + path_ + ": " + Cause();
        return false;
    }
    spoolPath_ = wholePath;
    return true;
}

} // namespace qeltraq::gis
