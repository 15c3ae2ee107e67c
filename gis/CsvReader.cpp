/*
 * Streams CSV records from a byte source through one growable buffer. Start resets all state,
 * buffers the whole first record up to its first line end outside quotes, skips a UTF-8 byte-order
 * mark and, when no separator was given, picks one from that text. Next then parses one record per
 * call: it skips empty lines, handles quoted fields with doubled quotes and line breaks, and
 * counts lines. Any fault is kept in error_, and from then on Next returns false until the reader
 * is opened again. A failed read is stored and reported only once the parse has used up the bytes
 * read before it.
 */
#include "gis/CsvReader.h"

#include "gis/InputFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qeltraq::gis {

namespace {

// Start allocates this much again each time. Only BufferHeader grows the buffer; Fill reads into
// whatever room is left.
constexpr std::size_t BufferSize = 1 << 20;

bool IsBom(const char* bytes, std::size_t n) {
    return n >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
           static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

} // namespace

// Counts each candidate outside quotes on the first line and returns the most frequent. The strict
// comparison below makes ties go to the earlier of ',', ';', tab, so a line with none of them
// gives ','. Example: "a;b,c;d" has 1 comma and 2 semicolons, so the result is ';'. In "\"x,y\";z"
// the comma is quoted and does not count.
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

CsvReader::~CsvReader() = default;

// The InputFile is kept, and source_ repointed, only after it opens, so a failed open leaves the
// reader as it was.
bool CsvReader::OpenFile(const std::string& path, std::string& error) {
    auto file = std::make_unique<InputFile>();
    if (!file->Open(path, error)) {
        return false;
    }
    owned_ = std::move(file);
    source_ = owned_.get();
    Start();
    return true;
}

bool CsvReader::Open(const std::string& path, std::string& error) {
    options_ = CsvOptions{};
    return OpenFile(path, error);
}

bool CsvReader::Open(const std::string& path, char separator, std::string& error) {
    // A limit of 0 makes Over accept records of any length.
    options_ = CsvOptions{separator, 0};
    return OpenFile(path, error);
}

// The reader does not own this source: it must outlive the reader or the next Open. Any file the
// reader owned is released here.
void CsvReader::Open(ByteSource& source, const CsvOptions& options) {
    owned_.reset();
    source_ = &source;
    options_ = options;
    Start();
}

void CsvReader::Start() {
    // Reallocated on every Start, so a rewind also drops a buffer that BufferHeader had doubled.
    buffer_.assign(BufferSize, '\0');
    pos_ = end_ = 0;
    eof_ = false;
    line_ = 1;
    recordLine_ = 0;
    error_.clear();
    sourceError_.clear();
    tooLong_ = false;
    separator_ = options_.Separator == 0 ? ',' : options_.Separator;
    // The first record, up to its first line end outside quotes, is in the buffer before anything is
    // parsed: the separator is found on it. (A source that fails at once fails at line 1, column 1, which
    // Next reports.)
    BufferHeader();
    // Checked only after the header is buffered, so a short first read cannot hide the mark.
    // Skipping it keeps its bytes out of detection and out of the first column name.
    if (IsBom(buffer_.data() + pos_, end_ - pos_)) {
        pos_ += 3;
    }
    if (options_.Separator == 0) {
        separator_ = gis::DetectSeparator(std::string(buffer_.data() + pos_, end_ - pos_));
    }
}

// Appends reads at end_ until the buffer holds an unquoted CR or LF, the input ends, or more than
// MaxRecordBytes bytes are in. The buffer doubles whenever it is full, e.g. a 1.5 MiB header with
// no limit grows it from 1 MiB to 2 MiB. Rescanning starts at scanned, so each byte is looked at
// once.
void CsvReader::BufferHeader() {
    std::size_t scanned = 0;
    bool quoted = false;
    for (;;) {
        for (; scanned < end_; ++scanned) {
            const char c = buffer_[scanned];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == '\n' || c == '\r')) {
                return;
            }
        }
        // Stopping once over the limit is enough: Next's Over refuses the record as it parses it.
        if (eof_ || (options_.MaxRecordBytes != 0 && end_ > options_.MaxRecordBytes)) {
            // The end, or a header the first record's limit refuses anyway.
            return;
        }
        if (end_ == buffer_.size()) {
            buffer_.resize(buffer_.size() * 2);
        }
        std::size_t count = 0;
        std::string error;
        if (!source_->Read(buffer_.data() + end_, buffer_.size() - end_, count, error)) {
            // Reported where the parse reaches it, with its line and column.
            sourceError_ = error;
            eof_ = true;
        } else if (count == 0) {
            eof_ = true;
        }
        end_ += count;
    }
}

// Moves the unread bytes to the front and reads into the rest. A failure or a read of 0 bytes sets
// eof_, so Fill never reads again until the next Start.
bool CsvReader::Fill() {
    if (eof_ || source_ == nullptr) {
        return false;
    }
    if (pos_ < end_) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    }
    end_ -= pos_;
    pos_ = 0;
    std::size_t count = 0;
    std::string error;
    if (!source_->Read(buffer_.data() + end_, buffer_.size() - end_, count, error)) {
        sourceError_ = error;
        eof_ = true;
        return false;
    }
    end_ += count;
    if (count == 0) {
        eof_ = true;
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

// Holds the failure back while unread bytes remain (pos_ < end_), so the records before it are
// still returned. column is the 1-based field number.
bool CsvReader::SourceFailed(std::size_t column) {
    if (sourceError_.empty() || pos_ < end_) {
        return false;
    }
    error_ = "line " + std::to_string(line_) + ", column " + std::to_string(column) + ": " + sourceError_;
    return true;
}

// recordBytes counts field text only, not separators or quotes. With a limit of 10, fields "abcd"
// and "efgh" make 8, and a third field "xyz" makes 11 and is refused. The message names the
// record's first line.
bool CsvReader::Over(std::size_t recordBytes) {
    if (options_.MaxRecordBytes == 0 || recordBytes <= options_.MaxRecordBytes) {
        return false;
    }
    tooLong_ = true;
    error_ = "line " + std::to_string(recordLine_) + ": the record is longer than the limit of " +
             std::to_string(options_.MaxRecordBytes) + " bytes";
    return true;
}

// False at the end of the input with error_ empty, or on a fault with error_ set.
bool CsvReader::Next(std::vector<std::string>& fields) {
    fields.clear();
    if (!error_.empty()) {
        return false;
    }
    // Empty lines are no records.
    for (;;) {
        const int c = Peek();
        if (c == EOF) {
            SourceFailed(1);
            return false;
        }
        // LF, CR and CRLF each count as one line.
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
    std::size_t recordBytes = 0;
    std::string field;
    for (;;) {
        field.clear();
        const std::size_t column = fields.size() + 1;
        int c = Peek();
        if (c == '"') {
            Get();
            const std::size_t startLine = line_;
            for (;;) {
                c = Get();
                if (c == EOF) {
                    if (!SourceFailed(column)) {
                        error_ = "line " + std::to_string(startLine) + ": a quoted field is not closed";
                    }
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
                // A CR directly before LF is not counted, so a CRLF inside quotes adds one line,
                // at the LF. The break itself stays in the field.
                if (c == '\n' || (c == '\r' && Peek() != '\n')) {
                    ++line_;
                }
                field += static_cast<char>(c);
                if (Over(recordBytes + field.size())) {
                    return false;
                }
            }
            c = Peek();
            if (c == EOF && SourceFailed(column)) {
                return false;
            }
            // Only a separator, a line end or the end of the input may follow a closing quote:
            // "ab"c is refused.
            if (c != sep && c != '\n' && c != '\r' && c != EOF) {
                error_ = "line " + std::to_string(line_) +
                         ": a quoted field is followed by other text before the next separator";
                return false;
            }
        } else {
            // Unquoted: up to the separator or the line end, taken from the buffer in runs.
            for (;;) {
                // Takes the whole run up to the separator or line end in one append, then refills
                // and goes on when the run reached the end of the buffer.
                if (pos_ == end_ && !Fill()) {
                    if (SourceFailed(column)) {
                        return false;
                    }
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
                if (Over(recordBytes + field.size())) {
                    return false;
                }
                if (i < end_) {
                    break;
                }
            }
        }
        recordBytes += field.size();
        fields.push_back(field);
        // Consumes the separator or line end. The end of the input also closes the last record,
        // even without a line break.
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
        } else if (c == EOF && SourceFailed(column)) {
            return false;
        }
        return error_.empty();
    }
}

} // namespace qeltraq::gis
