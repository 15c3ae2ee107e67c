/*
 * Serves a GDAL virtual file system handler under a private prefix that carries out opens, reads,
 * writes, seeks, truncations and closes with POSIX calls on the real path. CheckedPath installs
 * the handler once and turns a path into its prefixed form. GDAL then calls Open, the I/O
 * callbacks on the returned File, and Close; stat, unlink, rename and directory calls are
 * forwarded to GDAL's own functions on the plain path. Failures of writing, truncating, syncing
 * and closing go through File::Fail into one process-wide record that keeps only the first;
 * ResetCheckedFailures clears it and CheckedFailure reads it.
 */
#include "gis/CheckedFiles.h"

#include <cpl_vsi.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace qeltraq::gis {

namespace {

constexpr const char* Prefix = "/vsiqeltraqchecked/";
// Buffered writes go out once 256 KiB have gathered.
constexpr std::size_t BufferBytes = 256 * 1024;

// Shared by every open file, so a lock guards it; only the first failure is kept until
// ResetCheckedFailures.
std::mutex failureMutex;
std::string firstFailure;

void Record(const std::string& path, int error) {
    const std::lock_guard lock(failureMutex);
    if (firstFailure.empty()) {
        firstFailure = path + ": " + std::strerror(error);
    }
}

// The file's own path. GDAL hands the callbacks the name after the prefix ("tmp/x.geojson" for
// "/vsiqeltraqchecked/tmp/x.geojson"); the whole name is taken too.
std::string RealPath(const char* name) {
    std::string text = name;
    const std::size_t prefix = std::strlen(Prefix);
    if (text.compare(0, prefix, Prefix) == 0) {
        text.erase(0, prefix);
    }
    // CheckedPath drops the absolute path's leading '/', so it is put back here: "tmp/x.geojson"
    // becomes "/tmp/x.geojson".
    return text.starts_with('/') ? text : "/" + text;
}

// One open file. Writes are gathered into a buffer, so that the many small writes of a driver cost few
// system calls; the buffer is written out before every seek, read, truncation and close (and after every
// write to a file opened for reading too).
struct File {
    int Descriptor = -1;
    std::string Path;
    bool Writes = false;
    // A file opened for reading and writing (a GeoPackage's database, its journal) may be read through
    // another handle at any moment: its writes go out at once.
    bool WriteThrough = false;
    bool Failed = false;
    bool AtEnd = false;
    std::uint64_t Position = 0; // where the next byte is read or written, buffered bytes included
    std::vector<char> Buffer;

    bool Fail(int error) {
        Failed = true;
        Record(Path, error);
        return false;
    }

    // Writes the whole buffer, retrying when a signal interrupts write(2), and discards the
    // buffered bytes on failure. It also returns false when the file had failed before, so a
    // failure shows in every later call.
    bool WriteOut() {
        std::size_t done = 0;
        while (done < Buffer.size()) {
            const ssize_t written = ::write(Descriptor, Buffer.data() + done, Buffer.size() - done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                // A write that makes no progress is a full device as far as this file is concerned.
                const int error = written < 0 ? errno : ENOSPC;
                Buffer.clear();
                return Fail(error);
            }
            done += static_cast<std::size_t>(written);
        }
        Buffer.clear();
        return !Failed;
    }
};

// Maps a C fopen mode to open(2) flags. "w" truncates, "a" appends, '+' adds the other direction,
// and any other mode, such as "rb", opens read-only.
int OpenFlags(const std::string& access) {
    const bool plus = access.find('+') != std::string::npos;
    if (access.find('w') != std::string::npos) {
        return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    }
    if (access.find('a') != std::string::npos) {
        return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    }
    return plus ? O_RDWR : O_RDONLY;
}

void* Open(void*, const char* name, const char* access) {
    auto file = std::make_unique<File>();
    file->Path = RealPath(name);
    const int flags = OpenFlags(access);
    // Writes decides whether close syncs and reports close errors. Any mode with '+' is
    // write-through, "r+" as much as "w+".
    file->Writes = (flags & (O_WRONLY | O_RDWR)) != 0;
    file->WriteThrough = (flags & O_RDWR) != 0;
    file->Descriptor = ::open(file->Path.c_str(), flags | O_CLOEXEC, 0666);
    // A failed open reaches GDAL only as the null handle; it is not recorded.
    if (file->Descriptor < 0) {
        return nullptr;
    }
    // With O_APPEND every write lands at the end, so Position starts there.
    if ((flags & O_APPEND) != 0) {
        const off_t end = ::lseek(file->Descriptor, 0, SEEK_END);
        file->Position = end < 0 ? 0 : static_cast<std::uint64_t>(end);
    }
    return file.release();
}

vsi_l_offset Tell(void* handle) {
    return static_cast<File*>(handle)->Position;
}

int Seek(void* handle, vsi_l_offset offset, int whence) {
    File& file = *static_cast<File*>(handle);
    // Buffered bytes belong at the old position, so they are written before the descriptor moves.
    if (!file.WriteOut()) {
        return -1;
    }
    off_t target = 0;
    if (whence == SEEK_SET) {
        target = ::lseek(file.Descriptor, static_cast<off_t>(offset), SEEK_SET);
    } else if (whence == SEEK_CUR) {
        // SEEK_CUR is worked out from Position and applied as an absolute SEEK_SET.
        target = ::lseek(file.Descriptor, static_cast<off_t>(file.Position + offset), SEEK_SET);
    } else {
        target = ::lseek(file.Descriptor, static_cast<off_t>(offset), SEEK_END);
    }
    if (target < 0) {
        return -1;
    }
    file.Position = static_cast<std::uint64_t>(target);
    // A seek clears the end-of-file state, as it does for C streams.
    file.AtEnd = false;
    return 0;
}

size_t Read(void* handle, void* buffer, size_t size, size_t count) {
    File& file = *static_cast<File*>(handle);
    if (size == 0 || count == 0 || !file.WriteOut()) {
        return 0;
    }
    // read(2) may return fewer bytes than asked, so it loops. An error ends the loop, and only a 0
    // from read marks the end.
    const std::size_t wanted = size * count;
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::read(file.Descriptor, static_cast<char*>(buffer) + done, wanted - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            file.AtEnd = got == 0;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    file.Position += done;
    // Position counts every byte read, but only whole items are reported: 10 bytes with SIZE 4
    // give 2.
    return done / size;
}

int Eof(void* handle) {
    return static_cast<File*>(handle)->AtEnd ? 1 : 0;
}

size_t Write(void* handle, const void* buffer, size_t size, size_t count) {
    File& file = *static_cast<File*>(handle);
    // A failed file accepts nothing more, so the driver sees 0 items written.
    if (file.Failed) {
        return 0;
    }
    const std::size_t bytes = size * count;
    const char* data = static_cast<const char*>(buffer);
    file.Buffer.insert(file.Buffer.end(), data, data + bytes);
    file.Position += bytes;
    // Other files wait for 256 KiB or for the next seek, read, flush, truncation or close.
    if ((file.WriteThrough || file.Buffer.size() >= BufferBytes) && !file.WriteOut()) {
        return 0;
    }
    return count;
}

int Flush(void* handle) {
    return static_cast<File*>(handle)->WriteOut() ? 0 : -1;
}

int Truncate(void* handle, vsi_l_offset size) {
    File& file = *static_cast<File*>(handle);
    if (!file.WriteOut()) {
        return -1;
    }
    // ftruncate leaves the descriptor offset and Position where they were.
    if (::ftruncate(file.Descriptor, static_cast<off_t>(size)) != 0) {
        file.Fail(errno);
        return -1;
    }
    return 0;
}

int Close(void* handle) {
    // The unique_ptr frees the File on every return path.
    const std::unique_ptr<File> file(static_cast<File*>(handle));
    bool ok = file->WriteOut();
    // A file system may keep the failure of a write it took until the data reaches the device.
    if (file->Writes && ok && ::fsync(file->Descriptor) != 0 && errno != EINVAL) {
        ok = file->Fail(errno);
    }
    // A close error on a read-only file is ignored.
    if (::close(file->Descriptor) != 0 && file->Writes) {
        ok = file->Fail(errno);
    }
    return ok ? 0 : -1;
}

int Stat(void*, const char* name, VSIStatBufL* buffer, int flags) {
    // Calls on names rather than handles go to GDAL's plain file layer under the real path.
    return VSIStatExL(RealPath(name).c_str(), buffer, flags);
}

int Unlink(void*, const char* name) {
    return VSIUnlink(RealPath(name).c_str());
}

int Rename(void*, const char* from, const char* to) {
    return VSIRename(RealPath(from).c_str(), RealPath(to).c_str());
}

int Mkdir(void*, const char* name, long mode) {
    return VSIMkdir(RealPath(name).c_str(), mode);
}

int Rmdir(void*, const char* name) {
    return VSIRmdir(RealPath(name).c_str());
}

char** ReadDir(void*, const char* name, int maxFiles) {
    return VSIReadDirEx(RealPath(name).c_str(), maxFiles);
}

// Runs once per process; CheckedPath calls it, so the handler exists before any prefixed path
// reaches GDAL.
void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        VSIFilesystemPluginCallbacksStruct* callbacks = VSIAllocFilesystemPluginCallbacksStruct();
        callbacks->open = Open;
        callbacks->tell = Tell;
        callbacks->seek = Seek;
        callbacks->read = Read;
        callbacks->eof = Eof;
        callbacks->write = Write;
        callbacks->flush = Flush;
        callbacks->truncate = Truncate;
        callbacks->close = Close;
        callbacks->stat = Stat;
        callbacks->unlink = Unlink;
        callbacks->rename = Rename;
        callbacks->mkdir = Mkdir;
        callbacks->rmdir = Rmdir;
        callbacks->read_dir = ReadDir;
        VSIInstallPluginHandler(Prefix, callbacks);
        VSIFreeFilesystemPluginCallbacksStruct(callbacks);
    });
}

} // namespace

std::string CheckedPath(const std::string& path) {
    Install();
    std::error_code ignored;
    // An error in making the path absolute is ignored. substr(1) drops the leading '/' because the
    // prefix already ends with one: "/tmp/x" becomes "/vsiqeltraqchecked/tmp/x".
    const std::string absolute = std::filesystem::absolute(path, ignored).string();
    return std::string(Prefix) + absolute.substr(1);
}

std::string WithoutCheckedPrefix(std::string text) {
    // Erases the prefix minus its last '/', so "/vsiqeltraqchecked/tmp/x" becomes "/tmp/x". Each
    // search resumes where the erased text stood, catching every occurrence.
    const std::string prefix(Prefix, std::strlen(Prefix) - 1); // the path keeps its leading '/'
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
        text.erase(at, prefix.size());
    }
    return text;
}

void ResetCheckedFailures() {
    const std::lock_guard lock(failureMutex);
    firstFailure.clear();
}

std::string CheckedFailure() {
    const std::lock_guard lock(failureMutex);
    return firstFailure;
}

} // namespace qeltraq::gis
