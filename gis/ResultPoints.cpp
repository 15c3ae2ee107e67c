/*
 * Reads back the located accepted rows of a finished job for a picture of its results. The
 * constructor picks the coordinate fields and a borough field among the selected output fields,
 * then opens the output table or file. Read then pulls a batch of rows, keeps only those PointOf
 * can place, and parses each kept row's record id from column 0 and its borough digit from the
 * chosen column. The row_ buffer is reused between calls, and the row source is released once the
 * rows end.
 */
#include "gis/ResultPoints.h"

#include <array>
#include <charconv>

namespace qeltraq::gis {

// The preferred names are tried in order before position matters, so a later WA1_BBL beats an
// earlier WA2_BBL: names {"WA2_BBL", "WA1_BBL"} give index 1. Only when no preferred name is
// present does the scan fall back to the first WA2_ field ending in BoroughCode.
bool ChooseBoroughField(const std::vector<std::string>& fieldNames, std::size_t& index) {
    const std::array<std::string_view, 3> preferred = {"WA1_STREET1_BoroughCode", "WA1_BBL", "WA2_BBL"};
    for (const std::string_view name : preferred) {
        for (std::size_t i = 0; i < fieldNames.size(); ++i) {
            if (fieldNames[i] == name) {
                index = i;
                return true;
            }
        }
    }
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        if (fieldNames[i].starts_with("WA2_") && fieldNames[i].ends_with("BoroughCode")) {
            index = i;
            return true;
        }
    }
    return false;
}

ResultPointReader::ResultPointReader(const odbc::Connection& connection, const Configuration& config,
                                     const OutputConfiguration& output) {
    // With no accepted rows to read, rows_ stays null, so Usable() is false and Read returns false
    // at once.
    if (output.OutputType == output_type::ErrorsOnly) {
        note_ = "The job wrote rejected rows only.";
        return;
    }
    std::vector<std::string> names;
    for (const OutputFieldPtr& field : output.SelectedFields) {
        // A null field keeps its place with an empty name, so an index into names is a position
        // among the selected fields.
        names.push_back(field ? field->Name : std::string());
    }
    choice_ = ChooseCoordinates(config.FunctionId.Value, names);
    if (choice_.Kind == CoordinateKind::None) {
        note_ = NoCoordinatesMessage(config.FunctionId.Value, names);
        return;
    }
    std::size_t borough = 0;
    if (ChooseBoroughField(names, borough)) {
        // The row carries the record id in column 0 ahead of the selected fields, so selected
        // field 2 is row column 3.
        boroughColumn_ = borough + 1;
        boroughName_ = names[borough];
    }
    std::string error;
    // Text-mode jobs read the file named by OutputTableName, others the table of that name; a null
    // result leaves its reason in error.
    rows_ = output.WriteToTextFiles != 0 ? OpenFileRows(output.OutputTableName, error)
                                         : OpenTableRows(connection, output.OutputTableName, error);
    if (rows_ == nullptr) {
        note_ = error;
    }
}

bool ResultPointReader::Read(std::size_t rows, std::vector<ResultPoint>& points) {
    if (rows_ == nullptr) {
        return false;
    }
    // A row PointOf cannot place still counts in rowsRead_ but adds no point, so fewer than ROWS
    // points may be appended even when true is returned.
    for (std::size_t i = 0; i < rows; ++i) {
        if (!rows_->Next(row_)) {
            if (!rows_->Error().empty()) {
                note_ = rows_->Error();
            }
            rows_.reset(); // the statement is closed, so the connection is free for the next job
            return false;
        }
        ++rowsRead_;
        ResultPoint point;
        if (!PointOf(row_, choice_, point.X, point.Y)) {
            continue;
        }
        // Leading blanks are skipped; from_chars stops at the first non-digit and leaves RecordId
        // at 0 when no digit comes first, so "  42" gives 42.
        if (!row_.empty() && row_[0]) {
            const std::string& id = *row_[0];
            const std::size_t digits = id.find_first_not_of(' ');
            if (digits != std::string::npos) {
                std::from_chars(id.data() + digits, id.data() + id.size(), point.RecordId);
            }
        }
        if (boroughColumn_ > 0 && boroughColumn_ < row_.size() && row_[boroughColumn_]) {
            const std::string& value = *row_[boroughColumn_];
            const std::size_t first = value.find_first_not_of(' ');
            // Only a first non-blank digit 1 to 5 counts, so a BBL beginning "3" gives borough 3;
            // anything else keeps 0.
            if (first != std::string::npos && value[first] >= '1' && value[first] <= '5') {
                point.Borough = value[first] - '0';
            }
        }
        points.push_back(point);
    }
    return true;
}

} // namespace qeltraq::gis
