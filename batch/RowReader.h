#pragma once
// Reads the columns of the fetched row as text, by the column's SQL type.

#include "batch/Odbc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qeltraq {

class RowReader {
  public:
    // The text of one column (1-based) of the current row: text kinds whole and unchanged (NULL gives the
    // empty string), decimal kinds as "%f", integer kinds as 64-bit decimal, NULL numbers and every other
    // kind as "NULL"; then surrounding white space removed.
    void FetchValue(SQLHSTMT statement, SQLUSMALLINT column, std::int32_t sqlType, std::string& text);

  private:
    void FetchText(SQLHSTMT statement, SQLUSMALLINT column, std::string& text);
    std::vector<char> buffer_ = std::vector<char>(4096);
};

} // namespace qeltraq
