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
// - Bytes are passed on unchanged; no character set is assumed.
//
// Measured against GDAL's CSV driver (3.6), which this replaces: the driver drops doubled quotes from
// header names ("House ""No""" becomes House No), renames empty and repeated names, fills ragged rows
// silently (missing fields unset, extra fields dropped) and reads a column named WKT as a geometry.

#include <cstdio>
#include <string>
#include <vector>

namespace qeltraq::gis {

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

    // The next record into FIELDS; false at the end of the file or on a fault (then Error() is not empty).
    bool Next(std::vector<std::string>& fields);

    char Separator() const { return separator_; }
    // The line on which the last record read starts (1-based, counting the lines of the file).
    std::size_t Line() const { return recordLine_; }
    // Empty, or why reading stopped early ("line 7: a quoted field is not closed").
    const std::string& Error() const { return error_; }

  private:
    bool OpenFile(const std::string& path, std::string& error);
    bool Fill();
    int Peek();
    int Get();
    char DetectSeparator();

    std::FILE* file_ = nullptr;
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
