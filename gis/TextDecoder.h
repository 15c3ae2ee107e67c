#pragma once
// The text of a file as UTF-8 without NUL bytes, the only text an import passes on: a database keeps UTF-8
// (or converts from it), GeoJSON must be UTF-8, and PostgreSQL would cut a value at its first NUL byte.
//
// The file's encoding is the one named (any name of iconv: "cp1252", "latin1", "utf-16", ...), else UTF-16
// when the file begins with a UTF-16 byte-order mark, else UTF-8. Bytes that are no text of that encoding,
// and NUL bytes, end the stream with a fault; every byte before them has been passed on, so that the reader
// above knows the line and the column where the fault stands. A UTF-8 byte-order mark is passed on (the CSV
// reader drops it).

#include "gis/ByteSource.h"

#include <iconv.h>

#include <string>
#include <vector>

namespace qeltraq::gis {

class TextDecoder : public ByteSource {
  public:
    // ENCODING empty: UTF-16 with a byte-order mark, else UTF-8.
    TextDecoder(ByteSource& input, std::string encoding);
    ~TextDecoder() override;
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // False with a message when iconv knows no such encoding (checked before anything is read).
    static bool Known(const std::string& encoding, std::string& error);

    bool Read(char* data, std::size_t size, std::size_t& count, std::string& error) override;

    // The encoding the text was read in, as it was named ("UTF-8", "UTF-16", or the name given).
    const std::string& Encoding() const { return encoding_; }
    // True after a fault because the bytes were no UTF-8 and no encoding was named.
    bool NotUtf8() const { return notUtf8_; }

  private:
    bool Start(std::string& error);
    bool Convert(std::string& error);
    bool Fault(std::string message, std::string& error);

    ByteSource& input_;
    std::string named_;
    std::string encoding_;
    iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
    bool started_ = false;
    bool inputEnded_ = false;
    // Bytes read, not yet converted (a character cut by the end of a chunk waits here for the rest).
    std::vector<char> in_;
    std::size_t inBegin_ = 0;
    std::size_t inEnd_ = 0;
    // Text converted, not yet handed on.
    std::vector<char> out_;
    std::size_t outBegin_ = 0;
    std::size_t outEnd_ = 0;
    // A fault found while converting, reported once the text before it has been handed on.
    std::string fault_;
    bool notUtf8_ = false;
};

} // namespace qeltraq::gis
