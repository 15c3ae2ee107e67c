/*
 * Decides and applies the attribute types of a GIS export. EngineFieldKind and ColumnKind give
 * each column a starting kind, from the engine field's name or from the input column's SQL type.
 * AttributeTypes::See turns a column to String as soon as one non-null value fails Parses, which
 * hands the text to the parser of that kind. FieldTypeOf maps the final kinds to OGR field types.
 * SetAttribute stores each value with the same parsers, and IsUtf8 checks text before it is
 * written.
 */
#include "gis/AttributeTypes.h"

#include <sql.h>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace qeltraq::gis {

namespace {

// Strips blanks and tabs on both sides; all-blank text gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Strips trailing spaces only, not tabs; used for String values when TRIMRIGHT asks for it.
std::string_view TrimmedRight(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The name without "WA1_"/"WA2_" and the group of a function's own Work Area 2 ("F1EX_", "F1AX_").
std::string_view BareName(std::string_view name) {
    // The prefixes come off before the groups, so "WA2_F1EX_Latitude" becomes "Latitude".
    for (std::string_view prefix : {"WA1_", "WA2_"}) {
        if (name.starts_with(prefix)) {
            name.remove_prefix(prefix.size());
        }
    }
    for (std::string_view group : {"F1EX_", "F1AX_"}) {
        if (name.starts_with(group)) {
            name.remove_prefix(group.size());
        }
    }
    return name;
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    text = Trimmed(text);
    // from_chars takes a leading '-' but not '+', so a '+' is dropped first. The whole trimmed
    // text must be consumed, so "12a" and "1.0" both fail.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A number of an input column of a floating or exact kind: exponents allowed, as the database writes them,
// but no more significant digits than a double keeps exactly.
std::optional<double> ParseInputNumber(std::string_view text) {
    text = Trimmed(text);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The default general format takes exponents but not hexadecimal; "inf" and "nan" parse and
    // are then refused by isfinite.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    // Counts the significant digits before any exponent, skipping leading zeros. "0.00123e5" has 3
    // and passes; "1.000000000000000" has 16 and fails.
    std::size_t digits = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == 'e' || c == 'E') {
            break;
        }
        if (c >= '1' && c <= '9') {
            leading = false;
        }
        if (c >= '0' && c <= '9' && !leading) {
            ++digits;
        }
    }
    return digits <= 15 ? std::optional<double>(value) : std::nullopt;
}

// OGRParseDate returns nonzero on success. A '-' marks a date part and a ':' a time part. So Date
// wants only a date, Time only a time such as "12:30:00", and DateTime any value with a date.
bool ParsesAsDate(std::string_view text, AttributeKind kind) {
    const std::string value(text);
    OGRField field{};
    if (OGRParseDate(value.c_str(), &field, 0) == 0) {
        return false;
    }
    const bool hasDate = value.find('-') != std::string::npos;
    const bool hasTime = value.find(':') != std::string::npos;
    switch (kind) {
    case AttributeKind::Date:
        return hasDate && !hasTime;
    case AttributeKind::Time:
        return hasTime && !hasDate;
    default:
        return hasDate;
    }
}

} // namespace

// Tests the bare name, coordinates first, so a name that matches both groups is Real.
AttributeKind EngineFieldKind(std::string_view fieldName) {
    const std::string_view name = BareName(fieldName);
    if (EndsWith(name, "Latitude") || EndsWith(name, "Longitude") || name.find("XCoordinate") != name.npos ||
        name.find("YCoordinate") != name.npos || name.find("ZCoordinate") != name.npos) {
        return AttributeKind::Real;
    }
    if (name.starts_with("NumberOf") || name.starts_with("NumberHigh") || name.starts_with("NumberLow") ||
        name.starts_with("NBR_") || EndsWith(name, "_Count") || EndsWith(name, "Counter")) {
        return AttributeKind::Integer;
    }
    return AttributeKind::String;
}

// DECIMAL and NUMERIC join the floating types as InputReal, read by ParseInputNumber with its
// 15-digit limit. Every unlisted type, character types included, is String.
AttributeKind ColumnKind(const odbc::ColumnInfo& column) {
    switch (column.DataType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
        return AttributeKind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return AttributeKind::InputReal;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return AttributeKind::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return AttributeKind::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return AttributeKind::DateTime;
    default:
        return AttributeKind::String;
    }
}

// Integers become 64-bit fields, so values beyond 32 bits fit. Real and InputReal differ only in
// how their text is parsed.
OGRFieldType FieldTypeOf(AttributeKind kind) {
    switch (kind) {
    case AttributeKind::Integer:
        return OFTInteger64;
    case AttributeKind::Real:
    case AttributeKind::InputReal:
        return OFTReal;
    case AttributeKind::Date:
        return OFTDate;
    case AttributeKind::Time:
        return OFTTime;
    case AttributeKind::DateTime:
        return OFTDateTime;
    default:
        return OFTString;
    }
}

// A hand scan first allows only an optional sign, digits and one point, with at least one digit.
// So "-.5" and "5." pass, while ".", "1.2.3" and "1e3" fail.
std::optional<double> ParseDecimal(std::string_view text) {
    text = Trimmed(text);
    std::string_view digits = text;
    if (digits.starts_with('+') || digits.starts_with('-')) {
        digits.remove_prefix(1);
    }
    bool point = false;
    bool anyDigit = false;
    for (const char c : digits) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    // The '+' is dropped only now, after the scan has checked what follows it, because from_chars
    // refuses it.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool Parses(AttributeKind kind, std::string_view text) {
    // Blank text stores as null and String takes any text, so neither narrows a column. The date
    // kinds get trimmed text because ParsesAsDate does not trim.
    if (Trimmed(text).empty() || kind == AttributeKind::String) {
        return true;
    }
    switch (kind) {
    case AttributeKind::Integer:
        return ParseInteger(text).has_value();
    case AttributeKind::Real:
        return ParseDecimal(text).has_value();
    case AttributeKind::InputReal:
        return ParseInputNumber(text).has_value();
    default:
        return ParsesAsDate(Trimmed(text), kind);
    }
}

// Only narrows: a String column stays String, and a null value leaves its column unchanged. Values
// beyond the known columns are ignored, and so are columns the row lacks.
void AttributeTypes::See(const std::vector<std::optional<std::string>>& row) {
    for (std::size_t i = 0; i < row.size() && i < kinds_.size(); ++i) {
        if (row[i] && !Parses(kinds_[i], *row[i])) {
            kinds_[i] = AttributeKind::String;
        }
    }
}

// Reads each lead byte's sequence length and decodes the code point. Lead bytes 0xC0, 0xC1 and
// those above 0xF4 are refused at once; overlong three- and four-byte forms, points past 0x10FFFF
// and surrogates are refused by their value. For "\xC3\xA9" the point is (0x03 << 6) | 0x29 =
// 0xE9.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // Fewer than EXTRA bytes after the lead byte means a cut-off sequence.
        if (text.size() - i <= extra) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

void SetAttribute(OGRFeature& feature, int index, AttributeKind kind, const std::optional<std::string>& text,
                  bool trimRight) {
    if (!text) {
        feature.SetFieldNull(index);
        return;
    }
    if (kind == AttributeKind::String) {
        // A String is never trimmed on the left, and TRIMRIGHT removes spaces only.
        const std::string value(trimRight ? TrimmedRight(*text) : std::string_view(*text));
        feature.SetField(index, value.c_str());
        return;
    }
    const std::string_view trimmed = Trimmed(*text);
    if (trimmed.empty()) {
        feature.SetFieldNull(index);
        return;
    }
    switch (kind) {
    case AttributeKind::Integer:
        // The 0 fallback is reached only by text that fails the parser its column was checked
        // with.
        feature.SetField(index, static_cast<GIntBig>(ParseInteger(trimmed).value_or(0)));
        return;
    case AttributeKind::Real:
        feature.SetField(index, ParseDecimal(trimmed).value_or(0));
        return;
    case AttributeKind::InputReal:
        feature.SetField(index, ParseInputNumber(trimmed).value_or(0));
        return;
    default:
        // Date and time kinds are passed as text for OGR to convert to the field's type.
        feature.SetField(index, std::string(trimmed).c_str());
        return;
    }
}

} // namespace qeltraq::gis
