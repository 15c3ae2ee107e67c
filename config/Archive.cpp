/*
 * Loads a file into memory, parses it with a cursor-based reader, and writes bytes produced by an
 * appending writer. ReadFileBytes fills a ByteBuffer; ArchiveReader walks a view of that buffer,
 * with every fixed-size read passing through Need, and the first error recorded by Fail.
 * ArchiveWriter builds its own buffer, which the caller hands to WriteFileBytes. Wide strings are
 * converted through Utf16LeToUtf8 and AppendUtf8, so callers only ever see UTF-8.
 */
#include "config/Archive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qeltraq {

namespace {

// Deleter for FilePtr, so fclose runs on every return path of ReadFileBytes.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A null pointer means the caller does not want the message, and it is dropped.
void SetError(std::string* error, std::string message) {
    if (error != nullptr) {
        *error = std::move(message);
    }
}

// Emits the 1- to 4-byte UTF-8 form of one code point; for example 0xE9 becomes 0xC0|(0xE9>>6) =
// 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// Reads into a local buffer in 4096-byte chunks, so `bytes` is only replaced on success.
bool ReadFileBytes(const std::string& path, ByteBuffer& bytes, std::string* error, std::size_t maxSize) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        SetError(error, std::strerror(errno));
        return false;
    }
    ByteBuffer result;
    std::uint8_t chunk[4096];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        // Compares against the remaining allowance instead of adding, so nothing can overflow;
        // with maxSize 10000 and 8192 bytes already held, a third chunk of 4096 exceeds 1808 and
        // fails.
        if (got > maxSize - result.size()) {
            SetError(error, "file larger than " + std::to_string(maxSize) + " bytes");
            return false;
        }
        result.insert(result.end(), chunk, chunk + got);
        // A short read means end of file or an error, and ferror tells them apart; a file that is
        // an exact multiple of 4096 bytes ends with a read of 0.
        if (got < sizeof chunk) {
            if (std::ferror(file.get())) {
                SetError(error, std::strerror(errno));
                return false;
            }
            break;
        }
    }
    bytes = std::move(result);
    return true;
}

bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    // A raw handle is used here instead of FilePtr so the result of fclose can be checked.
    std::FILE* raw = std::fopen(path.c_str(), "wb");
    if (raw == nullptr) {
        SetError(error, std::strerror(errno));
        return false;
    }
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size();
    // Each errno is saved right after its step because the later fflush and fclose can overwrite
    // it; the reported reason belongs to the first step that failed.
    const int writeErrno = errno;
    const bool flushed = written && std::fflush(raw) == 0;
    const int flushErrno = errno;
    // fclose runs even after a failed write or flush, so the handle is always released.
    const bool closed = std::fclose(raw) == 0;
    if (!written || !flushed || !closed) {
        SetError(error, std::strerror(!written ? writeErrno : !flushed ? flushErrno : errno));
        return false;
    }
    return true;
}

std::string Utf16LeToUtf8(std::span<const std::uint8_t> units) {
    std::string out;
    // Each 16-bit unit yields at most 3 bytes, and a surrogate pair yields 4 bytes from 2 units,
    // so this reserve is enough.
    out.reserve(units.size() / 2 * 3);
    const std::size_t count = units.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(units[2 * i] | (units[2 * i + 1] << 8));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < count) {
                const std::uint32_t low = unit(i + 1);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // For example, the units 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200
                    // = 0x1F600.
                    AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
            // Only the high surrogate is replaced; the unit after it is handled on its own in the
            // next iteration.
            AppendUtf8(out, 0xFFFD);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// ---- ArchiveReader ----

void ArchiveReader::Fail(std::string message) {
    // Only the first failure is recorded, with the cursor position at that moment.
    if (!failed_) {
        failed_ = true;
        error_ = "at byte " + std::to_string(position_) + ": " + std::move(message);
    }
}

// Once failed, this returns false without a new message, so a chain of reads stops at the first
// error.
bool ArchiveReader::Need(std::size_t n, const char* what) {
    if (failed_) {
        return false;
    }
    if (n > Remaining()) {
        Fail(std::string("the file ends inside ") + what + " (" + std::to_string(n) + " bytes needed, " +
             std::to_string(Remaining()) + " left)");
        return false;
    }
    return true;
}

bool ArchiveReader::ReadByte(std::uint8_t& value) {
    if (!Need(1, "a byte")) {
        return false;
    }
    value = bytes_[position_++];
    return true;
}

bool ArchiveReader::ReadWord(std::uint16_t& value) {
    if (!Need(2, "a 16-bit word")) {
        return false;
    }
    // The low byte comes first.
    value = static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return true;
}

bool ArchiveReader::ReadInt16(std::int16_t& value) {
    std::uint16_t word = 0;
    if (!ReadWord(word)) {
        return false;
    }
    value = static_cast<std::int16_t>(word);
    return true;
}

bool ArchiveReader::ReadUInt32(std::uint32_t& value) {
    if (!Need(4, "a 32-bit integer")) {
        return false;
    }
    value = static_cast<std::uint32_t>(bytes_[position_]) |
            (static_cast<std::uint32_t>(bytes_[position_ + 1]) << 8) |
            (static_cast<std::uint32_t>(bytes_[position_ + 2]) << 16) |
            (static_cast<std::uint32_t>(bytes_[position_ + 3]) << 24);
    position_ += 4;
    return true;
}

bool ArchiveReader::ReadInt32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!ReadUInt32(raw)) {
        return false;
    }
    value = static_cast<std::int32_t>(raw);
    return true;
}

// A word below 0xFFFE is the length itself, and 0xFFFF means a 32-bit length follows.
bool ArchiveReader::ReadLongLength(std::uint16_t word, std::uint32_t& length, bool wide) {
    if (word < 0xFFFE) {
        length = word;
        return true;
    }
    if (word == 0xFFFE) {
        // Only the outer prefix may announce a wide string.
        Fail(wide ? "a wide string's length prefix holds a second wide marker" : "bad string length prefix");
        return false;
    }
    return ReadUInt32(length);
}

// The prefix forms are one byte below 0xFF; 0xFF and a word; or 0xFF, 0xFFFF and a 32-bit length.
// 0xFF followed by the word 0xFFFE starts a wide string, whose own prefix repeats and counts
// 16-bit units: FF FE FF 03 is a wide string of 3 units, or 6 bytes.
bool ArchiveReader::ReadString(std::string& value) {
    const std::size_t start = position_;
    std::uint8_t first = 0;
    if (!ReadByte(first)) {
        return false;
    }
    std::uint32_t length = first;
    bool wide = false;
    if (first == 0xFF) {
        std::uint16_t word = 0;
        if (!ReadWord(word)) {
            return false;
        }
        if (word == 0xFFFE) {
            wide = true;
            if (!ReadByte(first)) {
                return false;
            }
            length = first;
            if (first == 0xFF) {
                if (!ReadWord(word) || !ReadLongLength(word, length, true)) {
                    return false;
                }
            }
        } else if (!ReadLongLength(word, length, false)) {
            return false;
        }
    }
    // The product is 64-bit so that a length of 0xFFFFFFFF doubled cannot overflow.
    const std::uint64_t byteCount = wide ? std::uint64_t{length} * 2 : std::uint64_t{length};
    if (byteCount > Remaining()) {
        const std::size_t at = position_;
        // The cursor returns to the string's first byte so the error reports where the string
        // began; the bytes-left figure is still measured after the prefix.
        position_ = start;
        Fail("a string claims " + std::to_string(length) + (wide ? " 16-bit units" : " bytes") +
             " but only " + std::to_string(bytes_.size() - at) + " bytes are left");
        return false;
    }
    const auto* data = bytes_.data() + position_;
    if (wide) {
        value = Utf16LeToUtf8(std::span<const std::uint8_t>(data, static_cast<std::size_t>(byteCount)));
    } else {
        value.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(byteCount));
    }
    position_ += static_cast<std::size_t>(byteCount);
    return true;
}

bool ArchiveReader::ReadCount(std::uint32_t& value) {
    std::uint16_t word = 0;
    if (!ReadWord(word)) {
        return false;
    }
    if (word != 0xFFFF) {
        value = word;
        return true;
    }
    // A word of 0xFFFF is a marker that a 32-bit count follows, so a count of exactly 0xFFFF takes
    // 6 bytes.
    return ReadUInt32(value);
}

bool ArchiveReader::ReadBytes(std::size_t n, std::string& value) {
    if (!Need(n, "a byte sequence")) {
        return false;
    }
    value.assign(reinterpret_cast<const char*>(bytes_.data() + position_), n);
    position_ += n;
    return true;
}

// ---- ArchiveWriter ----

void ArchiveWriter::WriteWord(std::uint16_t value) {
    // The low byte is written first, matching ReadWord.
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ArchiveWriter::WriteUInt32(std::uint32_t value) {
    // The least-significant byte is written first, matching ReadUInt32.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes_.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

void ArchiveWriter::WriteString(std::string_view value) {
    const std::size_t length = value.size();
    // A length of 0xFF needs the 3-byte form because a single 0xFF byte is the marker. Lengths
    // 0xFFFE and 0xFFFF need the 7-byte form because those word values are markers. The wide form
    // is never written.
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(length));
    } else if (length < 0xFFFFFFFFu) {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteUInt32(static_cast<std::uint32_t>(length));
    } else {
        // Nothing is appended for a string that is too long.
        failed_ = true;
        return;
    }
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void ArchiveWriter::WriteCount(std::size_t count) {
    // A count of 0xFFFF is written as 0xFFFF followed by the 32-bit value, because a bare 0xFFFF
    // would be read as the marker.
    if (count < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(count));
    } else if (count <= 0xFFFFFFFFu) {
        WriteWord(0xFFFF);
        WriteUInt32(static_cast<std::uint32_t>(count));
    } else {
        failed_ = true;
    }
}

} // namespace qeltraq
