#pragma once
// The located accepted rows of a finished job, for a picture of its results: each row's point (from the
// function's coordinate fields, as the export takes them) and its borough, read back from the output table
// or file a few rows at a time, so that a front end can read a million rows without holding its window.

#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "gis/CoordinateFields.h"
#include "gis/ResultRows.h"
#include "odbc/Connection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qeltraq::gis {

struct ResultPoint {
    double X = 0;               // X, or longitude
    double Y = 0;               // Y, or latitude
    int Borough = 0;            // 1 to 5; 0 when the output holds no borough or an unknown one
    std::uint32_t RecordId = 0; // the row's place in the input table; 0 when the output's is unreadable
};

class ResultPointReader {
  public:
    // Chooses the coordinate fields and the borough field among the selected output fields and opens the
    // output table (ordered by record id) or file. Usable() is false with Note() saying why when the job
    // writes no output or no coordinates, or the output cannot be read.
    ResultPointReader(const odbc::Connection& connection, const Configuration& config,
                      const OutputConfiguration& output);

    bool Usable() const { return rows_ != nullptr; }
    const std::string& Note() const { return note_; }
    CoordinateKind Kind() const { return choice_.Kind; }
    // "WA2_XCoordinate/WA2_YCoordinate"; and the borough's field, empty when none is selected.
    std::string CoordinateFields() const { return choice_.FirstName + "/" + choice_.SecondName; }
    const std::string& BoroughField() const { return boroughName_; }

    // Reads up to ROWS more rows and appends their points. False once the rows are over (or a read failed:
    // Note() then says so).
    bool Read(std::size_t rows, std::vector<ResultPoint>& points);
    std::uint64_t RowsRead() const { return rowsRead_; }

  private:
    std::unique_ptr<RowSource> rows_;
    CoordinateChoice choice_;
    std::size_t boroughColumn_ = 0; // in the row: 0 none (column 0 is the record id)
    std::string boroughName_;
    std::string note_;
    std::vector<Value> row_;
    std::uint64_t rowsRead_ = 0;
};

// Which selected field tells a row's borough, by preference: the borough of the first street, the BBL of
// Work Area 1, the BBL of Work Area 2 (both begin with the borough), any other Work Area 2 borough code.
// The index is a position in FIELDNAMES; false when none fits.
bool ChooseBoroughField(const std::vector<std::string>& fieldNames, std::size_t& index);

} // namespace qeltraq::gis
