#pragma once
// A stream of bytes read in chunks: a file, a pipe, or the text of either converted to UTF-8. The CSV reader
// pulls from one, so that what lies below it (one open descriptor, a spool, iconv) stays out of the parser.

#include <cstddef>
#include <string>

namespace qeltraq::gis {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to SIZE bytes into DATA, their count into COUNT: 0 at the end. False on a fault, with ERROR saying
    // why in words that can follow "line 7, column 2: ".
    virtual bool Read(char* data, std::size_t size, std::size_t& count, std::string& error) = 0;
};

} // namespace qeltraq::gis
