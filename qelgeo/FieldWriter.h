#pragma once
// Writes fixed-width, blank-padded text fields into a reply area of known size. Every write is checked
// against that size, so a field that a caller places wrongly can never reach past the caller's buffer.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace qelgeo {

class FieldWriter {
  public:
    FieldWriter(char* data, std::size_t size) : data_(data), size_(data == nullptr ? 0 : size) {}

    bool Present() const { return size_ != 0; }
    std::size_t Size() const { return size_; }
    char* Data() const { return data_; }

    // Left-aligned text, cut to the field, the rest blank.
    void Put(std::size_t offset, std::size_t length, std::string_view text) const {
        if (!Fits(offset, length)) {
            return;
        }
        const std::size_t n = text.size() < length ? text.size() : length;
        std::memcpy(data_ + offset, text.data(), n);
        std::memset(data_ + offset + n, ' ', length - n);
    }

    void PutChar(std::size_t offset, char c) const {
        if (Fits(offset, 1)) {
            data_[offset] = c;
        }
    }

    // A non-negative number with leading zeros; a number too wide keeps its low digits.
    void PutNumber(std::size_t offset, std::size_t length, unsigned long value) const {
        if (!Fits(offset, length)) {
            return;
        }
        for (std::size_t i = length; i > 0; --i) {
            data_[offset + i - 1] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    }

    void Blank(std::size_t offset, std::size_t length) const {
        if (Fits(offset, length)) {
            std::memset(data_ + offset, ' ', length);
        }
    }

    // Copies a prepared image of the same layout, clipped to this area.
    void CopyImage(std::size_t offset, std::string_view image) const {
        if (offset >= size_) {
            return;
        }
        const std::size_t n = image.size() < size_ - offset ? image.size() : size_ - offset;
        std::memcpy(data_ + offset, image.data(), n);
    }

  private:
    bool Fits(std::size_t offset, std::size_t length) const {
        return data_ != nullptr && offset <= size_ && length <= size_ - offset;
    }

    char* data_;
    std::size_t size_;
};

} // namespace qelgeo
