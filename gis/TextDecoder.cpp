/*
 * Turns the bytes of the wrapped source into UTF-8 through iconv, using two buffers: in_ holds
 * bytes read but not yet converted, and out_ holds converted text not yet handed on. The first
 * Read calls Start, which settles the encoding and opens the converter. After that, Read hands out
 * out_ and calls Convert each time out_ runs empty. Convert records a fault in fault_ but still
 * returns true, so the text before a bad byte is delivered first, and Read reports the fault only
 * once out_ is drained.
 */
#include "gis/TextDecoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qeltraq::gis {

namespace {

constexpr std::size_t InSize = 1 << 16;
constexpr std::size_t OutSize = 1 << 18;
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// Writes bytes as space-separated hex, e.g. {0xC3, 0x28} gives "0xC3 0x28"; each entry needs at
// most 5 characters plus the NUL, so byte[8] is enough.
std::string Hex(const char* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%s0x%02X", i == 0 ? "" : " ", static_cast<unsigned char>(bytes[i]));
        text += byte;
    }
    return text;
}

} // namespace

TextDecoder::TextDecoder(ByteSource& input, std::string encoding)
    : input_(input), named_(std::move(encoding)), in_(InSize), out_(OutSize) {}

TextDecoder::~TextDecoder() {
    if (converter_ != NoConverter) {
        iconv_close(converter_);
    }
}

// Opens a converter only to test the name and closes it at once; nothing is read.
bool TextDecoder::Known(const std::string& encoding, std::string& error) {
    const iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter == NoConverter) {
        error = "the encoding " + encoding + " is unknown (iconv -l lists the names)";
        return false;
    }
    iconv_close(converter);
    return true;
}

// Keeping the message in fault_ makes every later Read return the same error.
bool TextDecoder::Fault(std::string message, std::string& error) {
    fault_ = std::move(message);
    error = fault_;
    return false;
}

bool TextDecoder::Start(std::string& error) {
    started_ = true;
    // Enough bytes to see a byte-order mark.
    while (inEnd_ < 2 && !inputEnded_) {
        std::size_t count = 0;
        if (!input_.Read(in_.data() + inEnd_, in_.size() - inEnd_, count, error)) {
            return Fault(error, error);
        }
        inEnd_ += count;
        // A read of zero bytes means the end, so a one-byte file leaves the loop with one byte and
        // is taken as UTF-8.
        inputEnded_ = count == 0;
    }
    encoding_ = named_;
    if (encoding_.empty()) {
        const bool utf16 =
            inEnd_ >= 2 &&
            ((static_cast<unsigned char>(in_[0]) == 0xFF && static_cast<unsigned char>(in_[1]) == 0xFE) ||
             (static_cast<unsigned char>(in_[0]) == 0xFE && static_cast<unsigned char>(in_[1]) == 0xFF));
        // iconv's UTF-16 takes the byte order from the mark and drops it.
        encoding_ = utf16 ? "UTF-16" : "UTF-8";
    }
    // UTF-8 goes through iconv too, which refuses what is no UTF-8: overlong forms, surrogates, stray bytes.
    converter_ = iconv_open("UTF-8", encoding_.c_str());
    if (converter_ == NoConverter) {
        return Fault("the encoding " + encoding_ + " is unknown (iconv -l lists the names)", error);
    }
    return true;
}

bool TextDecoder::Convert(std::string& error) {
    // Room for more input: the unconverted rest to the front, then read.
    if (inBegin_ > 0) {
        // Example: inBegin_ 60000 and inEnd_ 65536 move 5536 bytes to the front, and inEnd_
        // becomes 5536.
        std::memmove(in_.data(), in_.data() + inBegin_, inEnd_ - inBegin_);
        inEnd_ -= inBegin_;
        inBegin_ = 0;
    }
    if (!inputEnded_ && inEnd_ < in_.size()) {
        std::size_t count = 0;
        if (!input_.Read(in_.data() + inEnd_, in_.size() - inEnd_, count, error)) {
            return Fault(error, error);
        }
        inEnd_ += count;
        inputEnded_ = count == 0;
    }
    // Read calls Convert only when out_ is drained, so nothing unread is overwritten.
    outBegin_ = outEnd_ = 0;
    char* in = in_.data() + inBegin_;
    std::size_t inLeft = inEnd_ - inBegin_;
    char* out = out_.data();
    std::size_t outLeft = out_.size();
    const std::size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
    // errno is taken at once, before other calls can change it.
    const int cause = result == static_cast<std::size_t>(-1) ? errno : 0;
    // in stops at the first byte iconv could not convert, and that byte stays in in_.
    inBegin_ = static_cast<std::size_t>(in - in_.data());
    outEnd_ = static_cast<std::size_t>(out - out_.data());
    // The flush runs only once all input is consumed without error.
    if (inputEnded_ && inLeft == 0 && cause == 0) {
        // The end of a stateful encoding's shift sequence.
        iconv(converter_, nullptr, nullptr, &out, &outLeft);
        outEnd_ = static_cast<std::size_t>(out - out_.data());
    }
    // No NUL passes: the text ends before it, the fault follows.
    if (const void* nul = std::memchr(out_.data(), '\0', outEnd_); nul != nullptr) {
        // The text is cut just before the NUL and the fault is recorded, but true is returned so
        // the text before it still goes out.
        outEnd_ = static_cast<std::size_t>(static_cast<const char*>(nul) - out_.data());
        fault_ = "a NUL byte, which the database would cut the value at";
        return true;
    }
    if (cause == EILSEQ) {
        // NotUtf8 is set only when UTF-8 was chosen because no encoding was named.
        if (named_.empty() && encoding_ == "UTF-8") {
            notUtf8_ = true;
            fault_ = "the byte " + Hex(in, 1) + " is no UTF-8 text";
        } else {
            fault_ = "the byte " + Hex(in, 1) + " is no " + encoding_ + " text";
        }
    } else if (cause == EINVAL && inputEnded_) {
        fault_ = "the file ends inside a character (" + Hex(in, inLeft) + ") of " + encoding_;
    } else if (cause != 0 && cause != EINVAL && cause != E2BIG) {
        fault_ = std::string("the text cannot be converted from ") + encoding_ + ": " + std::strerror(cause);
    }
    return true;
}

bool TextDecoder::Read(char* data, std::size_t size, std::size_t& count, std::string& error) {
    count = 0;
    if (!started_ && !Start(error)) {
        return false;
    }
    // A Convert call may produce no text, e.g. when only part of a character has been read, so the
    // loop tries again.
    while (outBegin_ == outEnd_) {
        if (!fault_.empty()) {
            error = fault_;
            return false;
        }
        // Returning true with count 0 means the end of the text.
        if (inputEnded_ && inBegin_ == inEnd_) {
            return true;
        }
        if (!Convert(error)) {
            return false;
        }
    }
    // When size is smaller, what is left of out_ goes out on the next Read.
    count = std::min(size, outEnd_ - outBegin_);
    std::memcpy(data, out_.data() + outBegin_, count);
    outBegin_ += count;
    return true;
}

} // namespace qeltraq::gis
