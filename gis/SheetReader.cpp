/*
 * Reads one sheet of an XLSX or ODS workbook as rows of text through GDAL. WorkbookKind picks the
 * driver from the extension or the file's first bytes, Open selects the sheet and its column
 * names, and Rewind and Next walk its rows. Every access to the layer is wrapped in SheetSettings,
 * which sets GDAL's header and field-type options for the current thread and restores them
 * afterwards, because GDAL reads them when it parses the sheet. Cells become text by their GDAL
 * type, so numbers, booleans, dates and times each come out in one fixed form. Open must succeed
 * before Rewind or Next, which use layer_ unchecked.
 */
#include "gis/SheetReader.h"

#include <cpl_error.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace qeltraq::gis {

namespace {

// The drivers are registered once per process, whichever thread opens the first workbook.
void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL's messages are read back rather than printed.
class QuietErrors {
  public:
    QuietErrors() {
        // The quiet handler keeps messages from being printed while GDAL still records the last
        // one; resetting drops any older message so GdalMessage reports only what this access
        // raised.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
};

std::string GdalMessage() {
    const char* text = CPLGetLastErrorMsg();
    // Empty when GDAL left no message, so callers append it without a check.
    return text != nullptr && *text != '\0' ? std::string(": ") + text : std::string();
}

// How GDAL 3.6 reads a sheet is set by configuration options (OGR_XLSX_HEADERS, ...), which it reads when it
// first parses the sheet, at the first access to the layer: set for this thread around every access, and
// put back after it.
class SheetSettings {
  public:
    SheetSettings(const std::string& kind, const char* headers, const char* types)
        : headers_("OGR_" + kind + "_HEADERS"), types_("OGR_" + kind + "_FIELD_TYPES") {
        Keep(headers_, oldHeaders_);
        Keep(types_, oldTypes_);
        CPLSetThreadLocalConfigOption(headers_.c_str(), headers);
        CPLSetThreadLocalConfigOption(types_.c_str(), types);
    }
    ~SheetSettings() {
        // An option that was unset before, or held an empty value, is unset again rather than set
        // to an empty string.
        CPLSetThreadLocalConfigOption(headers_.c_str(), oldHeaders_.empty() ? nullptr : oldHeaders_.c_str());
        CPLSetThreadLocalConfigOption(types_.c_str(), oldTypes_.empty() ? nullptr : oldTypes_.c_str());
    }
    SheetSettings(const SheetSettings&) = delete;
    SheetSettings& operator=(const SheetSettings&) = delete;

  private:
    static void Keep(const std::string& name, std::string& old) {
        const char* value = CPLGetThreadLocalConfigOption(name.c_str(), nullptr);
        old = value != nullptr ? value : "";
    }
    std::string headers_;
    std::string types_;
    std::string oldHeaders_;
    std::string oldTypes_;
};

// Every first row is the header, as in a CSV file (GDAL would otherwise guess from the cells' kinds), and
// the cells keep their kinds, so that a number is told from text.
constexpr const char* Headers = "FORCE";
constexpr const char* Types = "AUTO";

GDALDatasetUniquePtr OpenWorkbook(const std::string& path, const std::string& kind) {
    // The list restricts Open to the single driver named by KIND and ends with the null entry GDAL
    // expects.
    const std::array<const char*, 2> drivers{kind.c_str(), nullptr};
    return GDALDatasetUniquePtr(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers.data(), nullptr));
}

std::string Two(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string IsoDate(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// The fraction of a second is rounded to milliseconds and shown only from 1 to 999: 5.25 gives
// ":05.250", while 5.9996 rounds to 1000 and is dropped, leaving ":05".
std::string IsoTime(int hour, int minute, float second) {
    std::string text = Two(hour) + ":" + Two(minute) + ":";
    const double whole = std::floor(second);
    text += Two(static_cast<int>(whole));
    const int millis = static_cast<int>(std::lround((second - whole) * 1000.0));
    if (millis > 0 && millis < 1000) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", millis);
        text += fraction;
    }
    return text;
}

// The fewest digits that read back as the same number: what a spreadsheet's General format shows for
// values it can show whole (101, 1.5, 0.1).
std::string ShortestNumber(double value) {
    std::array<char, 64> text{};
    // Without a format, to_chars gives the shortest form that reads back the same; std::to_string
    // with its six decimals is only the fallback on error.
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? std::string(text.data(), end) : std::to_string(value);
}

std::string CellText(const OGRFeature& feature, int i) {
    if (!feature.IsFieldSetAndNotNull(i)) {
        return {};
    }
    const OGRFieldDefn* field = feature.GetFieldDefnRef(i);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, zone = 0;
    float second = 0;
    switch (field->GetType()) {
    case OFTInteger:
    case OFTInteger64:
        // GDAL stores a boolean as an integer with a subtype, so the subtype is checked before
        // plain integer text.
        if (field->GetSubType() == OFSTBoolean) {
            return feature.GetFieldAsInteger64(i) != 0 ? "TRUE" : "FALSE";
        }
        return std::to_string(feature.GetFieldAsInteger64(i));
    case OFTReal:
        return ShortestNumber(feature.GetFieldAsDouble(i));
    case OFTDate:
        // The date and the time come from one call: a date column keeps only the date part, a time
        // column only the time part.
        feature.GetFieldAsDateTime(i, &year, &month, &day, &hour, &minute, &second, &zone);
        return IsoDate(year, month, day);
    case OFTTime:
        feature.GetFieldAsDateTime(i, &year, &month, &day, &hour, &minute, &second, &zone);
        return IsoTime(hour, minute, second);
    case OFTDateTime:
        feature.GetFieldAsDateTime(i, &year, &month, &day, &hour, &minute, &second, &zone);
        return IsoDate(year, month, day) + "T" + IsoTime(hour, minute, second);
    default:
        return feature.GetFieldAsString(i);
    }
}

// Only the text's characters are lowered, so END must be given in lower case: a path ending
// ".XLSX" matches ".xlsx".
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

} // namespace

std::string WorkbookKind(const std::string& path, const std::string& head) {
    if (EndsWith(path, ".xlsx")) {
        return "XLSX";
    }
    if (EndsWith(path, ".ods")) {
        return "ODS";
    }
    const std::string extension = std::filesystem::path(path).extension().string();
    // A file with any other extension, or one not starting with the zip local-header signature, is
    // not a workbook; only extensionless zip files are sniffed.
    if (!extension.empty() || head.rfind("PK\x03\x04", 0) != 0) {
        return {};
    }
    // An OpenDocument file stores its type first, uncompressed, in an entry named "mimetype".
    const bool openDocument = head.size() > 38 && head.compare(30, 8, "mimetype") == 0 &&
                              head.find("opendocument.spreadsheet") != std::string::npos;
    return openDocument ? "ODS" : "XLSX";
}

bool SheetReader::Open(const std::string& path, const std::string& kind, const std::string& sheet,
                       std::string& error) {
    RegisterDrivers();
    QuietErrors quiet;
    kind_ = kind;
    const SheetSettings settings(kind_, Headers, Types);
    dataset_ = OpenWorkbook(path, kind);
    if (!dataset_) {
        error = "cannot read " + path + " as a workbook (" + kind + ")" + GdalMessage();
        return false;
    }
    layer_ = nullptr;
    std::string names;
    // Every sheet name is gathered for the error text, while the first sheet named SHEET, or the
    // first sheet when SHEET is empty, is kept.
    for (OGRLayer* layer : dataset_->GetLayers()) {
        const std::string name = layer->GetName();
        names += (names.empty() ? "" : ", ") + name;
        if (layer_ == nullptr && (sheet.empty() || name == sheet)) {
            layer_ = layer;
        }
    }
    if (layer_ == nullptr) {
        error = names.empty() ? path + " has no sheet"
                              : path + " has no sheet named " + sheet + "; its sheets are: " + names;
        return false;
    }
    sheet_ = layer_->GetName();
    columns_.clear();
    OGRFeatureDefn* definition = layer_->GetLayerDefn();
    // One column named like GDAL's default, such as a third column "Field3", sends the header row
    // to be read again raw.
    bool renamed = false;
    for (int i = 0; i < definition->GetFieldCount(); ++i) {
        columns_.emplace_back(definition->GetFieldDefn(i)->GetNameRef());
        // GDAL names a column whose header cell is empty "Field" and its number.
        renamed = renamed || columns_.back() == "Field" + std::to_string(i + 1);
    }
    if (renamed && !ReadRawHeader(path, kind, error)) {
        return false;
    }
    // Rewind applies the settings and resets the reading position and row_ after Open's own reads
    // of the layer.
    Rewind();
    return true;
}

bool SheetReader::ReadRawHeader(const std::string& path, const std::string& kind, std::string& error) {
    // The header row read as a record, so that an empty header cell is told from one that says "Field2".
    const SheetSettings settings(kind, "DISABLE", "STRING");
    // A second dataset is opened because the options take effect only when a sheet is first
    // parsed; raw closes when this method returns.
    GDALDatasetUniquePtr raw = OpenWorkbook(path, kind);
    OGRLayer* layer = raw ? raw->GetLayerByName(sheet_.c_str()) : nullptr;
    if (layer == nullptr) {
        error = "cannot read the header row of " + path + GdalMessage();
        return false;
    }
    layer->ResetReading();
    const OGRFeatureUniquePtr header(layer->GetNextFeature());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Columns beyond the header's fields, or all of them when the sheet yields no first
        // feature, get an empty name.
        columns_[i] = header && static_cast<int>(i) < header->GetFieldCount()
                          ? CellText(*header, static_cast<int>(i))
                          : std::string();
    }
    return true;
}

void SheetReader::Rewind() {
    const SheetSettings settings(kind_, Headers, Types);
    layer_->ResetReading();
    // Row 1 is the header, so without FIDs the first data row counts as 2.
    row_ = 1;
}

bool SheetReader::Next(std::vector<std::string>& fields) {
    fields.clear();
    const SheetSettings settings(kind_, Headers, Types);
    const OGRFeatureUniquePtr feature(layer_->GetNextFeature());
    if (!feature) {
        return false;
    }
    // GDAL numbers the features by their rows.
    row_ = feature->GetFID() == OGRNullFID ? row_ + 1 : feature->GetFID();
    for (int i = 0; i < feature->GetFieldCount(); ++i) {
        fields.push_back(CellText(*feature, i));
    }
    return true;
}

} // namespace qeltraq::gis
