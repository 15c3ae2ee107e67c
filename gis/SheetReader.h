#pragma once
// One sheet of an Excel (.xlsx) or LibreOffice (.ods) workbook, read through GDAL as records of text: the
// first row names the columns, every later row is a record. Each cell becomes the text the spreadsheet
// shows for its value in the General format: text as it is, whole numbers without a decimal point (101,
// not 101.0), other numbers in the fewest digits that give the same number (1.1, not 1.1000000000000001),
// dates as ISO 8601 (2024-03-05, 2024-03-05T14:30:00, 14:30:00), truth values as TRUE and FALSE, empty
// cells as empty text. (A cell's own number format, such as a currency or a thousands separator, is not
// applied: the digits are the value's.)

#include <gdal_priv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qeltraq::gis {

class SheetReader {
  public:
    SheetReader() = default;
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // Opens the workbook PATH (KIND "XLSX" or "ODS") at the sheet named SHEET, or its first sheet. False
    // with a message when it cannot be read or has no such sheet (the message then names the sheets).
    bool Open(const std::string& path, const std::string& kind, const std::string& sheet, std::string& error);

    const std::string& Sheet() const { return sheet_; }
    // The header row's cells as text; an empty cell is an empty name.
    const std::vector<std::string>& Columns() const { return columns_; }
    // The next row's cells; false after the last row.
    bool Next(std::vector<std::string>& fields);
    // The row number of the record read last, as the spreadsheet numbers its rows.
    std::int64_t Row() const { return row_; }
    // Back to the first row after the header.
    void Rewind();

  private:
    bool ReadRawHeader(const std::string& path, const std::string& kind, std::string& error);

    std::string kind_;
    GDALDatasetUniquePtr dataset_;
    OGRLayer* layer_ = nullptr;
    std::string sheet_;
    std::vector<std::string> columns_;
    std::int64_t row_ = 0;
};

// "XLSX" or "ODS" for a workbook, by the name's extension (case ignored) or, when the name has neither,
// by the first bytes HEAD of the file (both are ZIP archives; an OpenDocument one begins with its type);
// empty for anything else, which is read as CSV.
std::string WorkbookKind(const std::string& path, const std::string& head);

} // namespace qeltraq::gis
