#pragma once
// The byte encoding shared by the .TQI and .TQO files: little-endian 32-bit integers and
// 16-bit words, strings with a 1-, 3- or 7-byte length prefix, and on reading also the wide (UTF-16) string
// form. Files are read whole into memory and parsed from the buffer; files are written from a buffer.
//
// The reader never trusts a claimed length or count: every one is checked against the bytes that remain
// before anything is allocated, so a corrupt file fails at once. A failed read leaves its target unchanged
// and makes the reader fail every later read (the failure is sticky), with a message saying what and where.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qeltraq {

using ByteBuffer = std::vector<std::uint8_t>;

// Files larger than this are refused by ReadFileBytes (job files are a few kilobytes).
inline constexpr std::size_t MaxJobFileSize = 64u * 1024u * 1024u;

// Reads the whole file. False (with a reason in *error when given) when it cannot be opened or read, or is
// larger than maxSize.
bool ReadFileBytes(const std::string& path, ByteBuffer& bytes, std::string* error = nullptr,
                   std::size_t maxSize = MaxJobFileSize);

// Creates or truncates the file and writes the bytes, then flushes and closes it. False (with a reason in
// *error when given) on any failure; what was written may remain in the file.
bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string* error = nullptr);

// UTF-16 little-endian code units to UTF-8. Surrogate pairs are combined; an unpaired surrogate becomes
// U+FFFD. A trailing odd byte is ignored.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> units);

class ArchiveReader {
  public:
    explicit ArchiveReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ReadByte(std::uint8_t& value);
    bool ReadWord(std::uint16_t& value);
    bool ReadInt16(std::int16_t& value);
    bool ReadUInt32(std::uint32_t& value);
    bool ReadInt32(std::int32_t& value);
    // A string in any of its forms (narrow, or wide converted to UTF-8).
    bool ReadString(std::string& value);
    // A count: a word below 0xFFFF, or 0xFFFF and a 32-bit count.
    bool ReadCount(std::uint32_t& value);
    // Exactly n raw bytes.
    bool ReadBytes(std::size_t n, std::string& value);

    // Marks the archive as failed (for errors found by the caller, such as an unknown class).
    void Fail(std::string message);

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }

  private:
    bool Need(std::size_t n, const char* what);
    // The length part of a string prefix after its first byte was 0xFF and the word was read.
    bool ReadLongLength(std::uint16_t word, std::uint32_t& length, bool wide);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
    std::string error_;
};

class ArchiveWriter {
  public:
    void WriteByte(std::uint8_t value) { bytes_.push_back(value); }
    void WriteWord(std::uint16_t value);
    void WriteInt16(std::int16_t value) { WriteWord(static_cast<std::uint16_t>(value)); }
    void WriteUInt32(std::uint32_t value);
    void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    // A narrow string with its shortest length prefix. A string of 0xFFFFFFFF bytes or more cannot be
    // written: the writer fails.
    void WriteString(std::string_view value);
    // A count: a word below 0xFFFF, or 0xFFFF and a 32-bit count (the writer fails beyond 32 bits).
    void WriteCount(std::size_t count);

    bool Failed() const { return failed_; }
    const ByteBuffer& Bytes() const { return bytes_; }
    ByteBuffer TakeBytes() { return std::move(bytes_); }

  private:
    ByteBuffer bytes_;
    bool failed_ = false;
};

} // namespace qeltraq
