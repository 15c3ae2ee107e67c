#pragma once
// One field that can be written to an output record: an input column (work area 0) or a field of Work
// Area 1 or 2.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qeltraq {

struct OutputField {
    std::string Name;
    std::int32_t WorkArea = 0; // 0 input column, 1 Work Area 1, 2 Work Area 2
    std::int32_t Offset = 0;   // work areas: byte offset; input column: where the column name starts in Name
    std::int32_t Length = 0;   // work areas: byte length; input column: length of the column name
    std::int32_t ColumnNumber = 0; // input column only: 1-based position in the input table
    std::int16_t SqlType = 0;      // input column only: ODBC data type of the column

    OutputField() = default;
    OutputField(std::string name, std::int32_t workArea, std::int32_t offset, std::int32_t length)
        : Name(std::move(name)), WorkArea(workArea), Offset(offset), Length(length) {}

    bool operator==(const OutputField&) const = default;
};

// Fields are shared: the list of available fields owns them, the selected list refers to the same objects,
// and a field selected twice is the same object twice (the job file stores it once).
using OutputFieldPtr = std::shared_ptr<const OutputField>;
using OutputFieldList = std::vector<OutputFieldPtr>;

} // namespace qeltraq
