#pragma once
// The types of an export's attributes: numbers as numbers where the values allow it.
//
// A column starts with the type its facts suggest: the engine's coordinates, latitudes and longitudes are
// Real, its counts Integer, every other engine field (codes, BBLs, ZIP codes: digits that are no quantity)
// String; an input column the type of its column in the input table (integers, floating and exact numbers,
// dates and times). A column keeps that type only when every value of the export parses as it (blank
// values are null); one value that does not, and the whole column is String, so that no value is lost or
// changed. Text values must be UTF-8, as every GIS format here requires.

#include "odbc/Catalog.h"

#include <ogr_core.h>
#include <ogr_feature.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qeltraq::gis {

enum class AttributeKind { String, Integer, Real, InputReal, Date, Time, DateTime };

// The type an output field of the engine would have; String for every field that is no quantity.
AttributeKind EngineFieldKind(std::string_view fieldName);

// The type of an input column, from its SQL data type.
AttributeKind ColumnKind(const odbc::ColumnInfo& column);

OGRFieldType FieldTypeOf(AttributeKind kind);

// A decimal number as the engine writes it: an optional sign, digits with at most one decimal point, white
// space around; no exponent, no hexadecimal, no "inf" or "nan". Also finite when the digits are many.
std::optional<double> ParseDecimal(std::string_view text);

// True when TEXT (surrounding blanks removed) can be stored as KIND; blank text always can (as null).
bool Parses(AttributeKind kind, std::string_view text);

// The columns of one layer and their kinds, narrowed to String where a value does not parse.
class AttributeTypes {
  public:
    explicit AttributeTypes(std::vector<AttributeKind> candidates) : kinds_(std::move(candidates)) {}

    // Narrows the kinds by one row (one value per column; no value: null).
    void See(const std::vector<std::optional<std::string>>& row);
    const std::vector<AttributeKind>& Kinds() const { return kinds_; }

  private:
    std::vector<AttributeKind> kinds_;
};

// True when TEXT is valid UTF-8.
bool IsUtf8(std::string_view text);

// Sets attribute INDEX of FEATURE from TEXT as KIND (which it parses as: checked by AttributeTypes);
// TRIMRIGHT removes trailing blanks of a String first. No value, or a blank number or date, is null.
void SetAttribute(OGRFeature& feature, int index, AttributeKind kind, const std::optional<std::string>& text,
                  bool trimRight);

} // namespace qeltraq::gis
