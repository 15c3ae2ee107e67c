#pragma once
// A CSV file read record by record, as RFC 4180 describes it, with what files made by spreadsheets add:
// a UTF-8 byte-order mark at the start (dropped), ';' or a tab as the separator (found on the header line:
// the one of ',', ';' and tab that occurs most often outside quotes; ',' when none does), and lines ended
// by CR LF, LF or a lone CR.
//
// - A field that starts with '"' is quoted: it runs to the next '"' that is not doubled, may hold
//   separators and line breaks (kept as they are in the file), and "" inside it stands for one '"'. After
//   its closing quote only a separator or the end of the line may follow.
// - A '"' inside an unquoted field is kept as it is (12" PIPE).
// - An empty line (no bytes at all between two line ends) is no record; the line after the last record
//   may or may not be ended.
// - Bytes are passed on unchanged; no character set is assumed (an import reads through a TextDecoder,
//   which passes on only UTF-8).
// - With a record limit, a record (all its fields, its quotes and separators not counted) longer than the
//   limit is a fault on the line it starts: a file of one endless line (/dev/zero) must not take all memory.
//
// Measured against GDAL's CSV driver (3.6), which this replaces: the driver drops doubled quotes from
// header names ("House ""No""" becomes House No), renames empty and repeated names, fills ragged rows
// silently (missing fields unset, extra fields dropped) and reads a column named WKT as a geometry.

#include "gis/ByteSource.h"

#include <memory>
#include <string>
#include <vector>

namespace qeltraq::gis {

struct CsvOptions {
    // The separator; 0: found on the header line.
    char Separator = 0;
    // The most bytes one record may hold; 0: no limit.
    std::size_t MaxRecordBytes = 0;
};

class CsvReader {
  public:
    CsvReader() = default;
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Opens the file and finds its separator from the first record. False with a message when the file
    // cannot be read.
    bool Open(const std::string& path, std::string& error);
    // Reads a file whose separator is known (the job's own text files: ',').
    bool Open(const std::string& path, char separator, std::string& error);
    // Reads SOURCE, which must outlive the reader. A fault of the source is reported by Next, with the
    // line and column where it stands.
    void Open(ByteSource& source, const CsvOptions& options);

    // The next record into FIELDS; false at the end of the file or on a fault (then Error() is not empty).
    bool Next(std::vector<std::string>& fields);

    char Separator() const { return separator_; }
    // The line on which the last record read starts (1-based, counting the lines of the file).
    std::size_t Line() const { return recordLine_; }
    // Empty, or why reading stopped early ("line 7: a quoted field is not closed"; a fault of the source:
    // "line 7, column 2: the byte 0xE9 is no UTF-8 text").
    const std::string& Error() const { return error_; }
    // True when the fault is a record longer than the limit.
    bool TooLong() const { return tooLong_; }

  private:
    bool OpenFile(const std::string& path, std::string& error);
    void Start();
    bool Fill();
    int Peek();
    int Get();
    void BufferHeader();
    // Called where the bytes ended early: the fault of the source at the current place, if there is one.
    bool SourceFailed(std::size_t column);
    bool Over(std::size_t recordBytes);

    std::unique_ptr<ByteSource> owned_;
    ByteSource* source_ = nullptr;
    CsvOptions options_;
    std::string sourceError_;
    bool tooLong_ = false;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    char separator_ = ',';
    std::size_t line_ = 1;
    std::size_t recordLine_ = 0;
    std::string error_;
};

// The separator of a header line as CsvReader finds it.
char DetectSeparator(const std::string& headerBytes);

} // namespace qeltraq::gis
