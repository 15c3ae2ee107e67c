#pragma once
// A plain byte file written line by line: created or truncated on opening, buffered, closed on destruction.
// Write failures are remembered so that a full disk is reported instead of looking like success.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace qeltraq {

class TextFile {
  public:
    // Creates or truncates the file. False with the platform's cause in `error` when it cannot be created.
    bool Open(const std::string& path, int& error);
    bool IsOpen() const { return file_ != nullptr; }
    // Writes the bytes; false with the cause in `error` when the write fails.
    bool Write(std::string_view bytes, int& error);
    // Flushes and closes; false with the cause when a buffered write or the close fails. Closing a closed
    // file succeeds.
    bool Close(int& error);
    const std::string& Path() const { return path_; }

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::string path_;
};

// The cause of a file failure as the run shows it: the number in base 8.
std::string OctalCause(int error);

} // namespace qeltraq
