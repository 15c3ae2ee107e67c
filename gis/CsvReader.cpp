#include "gis/CsvReader.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace qeltraq::gis {

namespace {

constexpr std::size_t BufferSize = 1 << 20;

bool IsBom(const char* bytes, std::size_t n) {
    return n >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
           static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

} // namespace

char DetectSeparator(const std::string& header) {
    std::array<std::size_t, 3> counts{};
    const char candidates[3] = {',', ';', '\t'};
    bool quoted = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (c == '"') {
            quoted = !quoted; // a doubled quote toggles twice
            continue;
        }
        if (quoted) {
            continue;
        }
        if (c == '\n' || c == '\r') {
            break;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            counts[k] += c == candidates[k] ? 1 : 0;
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < 3; ++k) {
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    return candidates[best];
}

CsvReader::~CsvReader() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool CsvReader::OpenFile(const std::string& path, std::string& error) {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    buffer_.resize(BufferSize);
    pos_ = end_ = 0;
    eof_ = false;
    line_ = 1;
    recordLine_ = 0;
    error_.clear();
    Fill();
    if (IsBom(buffer_.data() + pos_, end_ - pos_)) {
        pos_ += 3;
    }
    if (std::ferror(file_) != 0) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool CsvReader::Open(const std::string& path, std::string& error) {
    if (!OpenFile(path, error)) {
        return false;
    }
    // The first record, up to its first line end outside quotes, read once more from the start.
    std::string head;
    bool quoted = false;
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> chunk(64 * 1024);
    bool done = false;
    while (!done) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), probe);
        if (n == 0) {
            break;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == '\n' || c == '\r')) {
                done = true;
                break;
            }
            head += c;
        }
    }
    std::fclose(probe);
    if (IsBom(head.data(), head.size())) {
        head.erase(0, 3);
    }
    separator_ = gis::DetectSeparator(head);
    return true;
}

bool CsvReader::Open(const std::string& path, char separator, std::string& error) {
    separator_ = separator;
    return OpenFile(path, error);
}

bool CsvReader::Fill() {
    if (eof_ || file_ == nullptr) {
        return false;
    }
    if (pos_ < end_) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    }
    end_ -= pos_;
    pos_ = 0;
    const std::size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += n;
    if (n == 0) {
        eof_ = true;
        if (std::ferror(file_) != 0) {
            error_ = "the file could not be read to its end";
        }
        return false;
    }
    return true;
}

inline int CsvReader::Peek() {
    if (pos_ == end_ && !Fill()) {
        return EOF;
    }
    return static_cast<unsigned char>(buffer_[pos_]);
}

inline int CsvReader::Get() {
    if (pos_ == end_ && !Fill()) {
        return EOF;
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
}

bool CsvReader::Next(std::vector<std::string>& fields) {
    fields.clear();
    if (!error_.empty()) {
        return false;
    }
    // Empty lines are no records.
    for (;;) {
        const int c = Peek();
        if (c == EOF) {
            return false;
        }
        if (c == '\n') {
            Get();
            ++line_;
        } else if (c == '\r') {
            Get();
            if (Peek() == '\n') {
                Get();
            }
            ++line_;
        } else {
            break;
        }
    }
    recordLine_ = line_;
    const int sep = static_cast<unsigned char>(separator_);
    std::string field;
    for (;;) {
        field.clear();
        int c = Peek();
        if (c == '"') {
            Get();
            const std::size_t startLine = line_;
            for (;;) {
                c = Get();
                if (c == EOF) {
                    error_ = "line " + std::to_string(startLine) + ": a quoted field is not closed";
                    return false;
                }
                if (c == '"') {
                    if (Peek() == '"') {
                        Get();
                        field += '"';
                        continue;
                    }
                    break;
                }
                if (c == '\n' || (c == '\r' && Peek() != '\n')) {
                    ++line_;
                }
                field += static_cast<char>(c);
            }
            c = Peek();
            if (c != sep && c != '\n' && c != '\r' && c != EOF) {
                error_ = "line " + std::to_string(line_) +
                         ": a quoted field is followed by other text before the next separator";
                return false;
            }
        } else {
            // Unquoted: up to the separator or the line end, taken from the buffer in runs.
            for (;;) {
                if (pos_ == end_ && !Fill()) {
                    break;
                }
                std::size_t i = pos_;
                while (i < end_) {
                    const char b = buffer_[i];
                    if (b == separator_ || b == '\n' || b == '\r') {
                        break;
                    }
                    ++i;
                }
                field.append(buffer_.data() + pos_, i - pos_);
                pos_ = i;
                if (i < end_) {
                    break;
                }
            }
        }
        fields.push_back(field);
        c = Get();
        if (c == sep) {
            continue;
        }
        if (c == '\r') {
            if (Peek() == '\n') {
                Get();
            }
            ++line_;
        } else if (c == '\n') {
            ++line_;
        }
        return error_.empty();
    }
}

} // namespace qeltraq::gis
