#pragma once
// The file an import reads, opened once and read as often as the import needs: a regular file is read again
// from its start through the same descriptor; anything else (a pipe, /dev/stdin, a FIFO, <(command)) can be
// read only once, so its bytes are copied to a temporary file while they are read the first time, and read
// from there afterwards. Opening such a path again would find the pipe drained or block on a FIFO whose
// writer is gone.
//
//   InputFile input;
//   if (!input.Open(path, error)) { ... }
//   // first pass: input.Read(...) up to the end (or a fault: then nothing is read again)
//   input.Rewind(error);
//   // second pass: the same bytes again

#include "gis/ByteSource.h"

#include <string>

namespace qeltraq::gis {

class InputFile : public ByteSource {
  public:
    InputFile() = default;
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False with a message when PATH cannot be opened for reading (or is a folder).
    bool Open(const std::string& path, std::string& error);
    bool Read(char* data, std::size_t size, std::size_t& count, std::string& error) override;
    // The first bytes (up to SIZE, fewer only at the end), which Read then still returns: what kind of
    // file this is, told by its content when its name does not say.
    bool Peek(std::size_t size, std::string& head, std::string& error);
    // Back to the first byte. For an input that is not a regular file, the bytes read so far are all there
    // is: call it after the first pass has read to the end.
    bool Rewind(std::string& error);

    // True when the path names a regular file (read again through its descriptor, not copied).
    bool Regular() const { return regular_; }
    // The whole input as a regular file of its own, with the extension EXTENSION (".xlsx"), for a library
    // that opens files by name: the path itself when it is a regular file, else a temporary copy of every
    // byte (removed with this object).
    bool WholeFile(const std::string& extension, std::string& wholePath, std::string& error);

    const std::string& Path() const { return path_; }

  private:
    bool Spool(const char* data, std::size_t count, std::string& error);

    bool ReadSome(char* data, std::size_t size, std::size_t& count, std::string& error);

    std::string path_;
    int fd_ = -1;
    std::string peeked_; // read by Peek, not yet by Read
    std::size_t peekedPos_ = 0;
    bool regular_ = false;
    // The copy of a non-regular input, and where a second pass reads it from.
    std::string spoolFolder_;
    std::string spoolPath_;
    int spool_ = -1;
    bool fromSpool_ = false;
};

} // namespace qeltraq::gis
