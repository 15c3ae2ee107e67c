/*
 * Checks the file's size against the recorded length, cuts a longer regular file back to that
 * length, then opens it for appending.
 */
#include "sinks/TextCutBack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qeltraq {

bool CutBackAndAppend(TextFile& file, const std::string& path, std::uint64_t length, int& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = errno;
        return false;
    }
    // A device or a pipe has no length to check and is opened as it is.
    if (S_ISREG(status.st_mode)) {
        if (static_cast<std::uint64_t>(status.st_size) < length) {
            error = ENODATA;
            return false;
        }
        if (static_cast<std::uint64_t>(status.st_size) > length &&
            ::truncate(path.c_str(), static_cast<off_t>(length)) != 0) {
            error = errno;
            return false;
        }
    }
    return file.OpenAppending(path, error);
}

} // namespace qeltraq
