#pragma once
// Job files (.TQI, .TQO) as JSON, for `qeltraq-batch show` and `qeltraq-batch make`.
//
// A .TQI file:
//   {
//     "format": "TQI",
//     "settings": {                                   // the 110 settings, in file order
//       "InputTableName": {"value": "Streets", "isSet": 1},
//       "BnBinColumn": {"value": 0, "isSet": 0},
//       "F1HouseNumberKind": {"value": 1033, "isSet": 1}, // on reading also {"value": "address_number", ...}
//       ...
//       "AlternateBoroughCodes": {"isSet": 1},        // the flag without a value of its own
//       "AlternateBoroughCode1": "MN", ...            // the five codes: plain strings without flags
//       "BrowseFlag": {"value": " ", "isSet": 1}
//     }
//   }
// A .TQO file (members in file order):
//   {
//     "format": "TQO",
//     "$comment": "...",                              // ignored on reading
//     "SelectedFields": [
//       {"Name": "WA1_BBL", "WorkArea": 1, "Offset": 300, "Length": 10, "ColumnNumber": 0, "SqlType": 0},
//       {"ref": 0},                                   // the same field object as entry 0 (selected twice)
//       null                                          // an empty entry
//     ],
//     "EnableMaxRejects": 1, "MaxRejects": 200, "OutputTableName": "TRAQOut", "ErrorTableName": "TRAQErr",
//     "OutputType": 4, "RejectWarnings": 0, "WriteToTextFiles": 0
//   }
//
// {"ref": i} names an earlier, non-null entry by its 0-based index; the file then stores the object once
// and refers to it by number, as the program does for a field selected twice. Separate objects with equal
// members stay separate objects (each written in full).
//
// A string that is not valid UTF-8 is shown as {"hex": "C9..."} (its bytes in hexadecimal) so that every
// byte survives a round trip; both forms are accepted on reading.
//
// Reading is strict about types and names: an unknown member, a value of the wrong type, or an integer out
// of range is an error naming where it is. Members left out take the values of a fresh configuration
// (0, "", isSet 0, an empty list; ColumnNumber and SqlType 0). "format", when present, must match the kind.
// isSet may also be given as true or false. A kind setting (a radio choice) may also be given by the short
// name of one of its codes (KindCodes), such as "street_name"; show prints the number the file holds.
//
// Readable forms, resolved against the job's table where the reader is given it (NameContext):
//   "F1StreetColumn": {"column": "street"}            // a column setting by the input column's name
//   "SelectedFields": ["WA1_GRC", "WA2_XCoordinate"]   // an output field by its name alone
// Names of Work Area 1 fields resolve without a table; Work Area 2 fields need the job's function and input
// columns need the table.

#include "config/Configuration.h"
#include "config/OutputConfiguration.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace qeltraq::jobjson {

using Json = nlohmann::ordered_json;

// A JSON text that does not have the shape of a job file; what() says where and why, on one line.
class ShapeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A column or field named where the names it would be resolved against are not known.
class UnresolvedName : public ShapeError {
  public:
    using ShapeError::ShapeError;
};

enum class JobFileKind { Unknown, Input, Output };

// The kind of a job file from the extension of its path (.TQI or .TQO, in any case).
JobFileKind KindFromPath(const std::string& path);

Json ToJson(const Configuration& configuration);
Json ToJson(const OutputConfiguration& configuration);

// What names in a job's JSON resolve against: the input table's columns in order, and the fields the job
// offers for output ("Custom": input columns, Work Area 1, the engine's Work Area 2). Null: not known here.
struct NameContext {
    const std::vector<std::string>* Columns = nullptr;
    const OutputFieldList* Fields = nullptr;
};

// The deepest nesting a job's JSON may have; deeper text is refused before it is looked at.
inline constexpr int MaxJsonDepth = 64;

// Parses JSON text, refusing nesting deeper than MaxJsonDepth (nlohmann's exceptions, or ShapeError).
Json ParseJson(const std::string& text);

// The InputTableName a TQI in JSON names, or "".
std::string InputTableOf(const Json& json);

// Throw ShapeError.
Configuration ConfigurationFromJson(const Json& json, const NameContext& names = {});
OutputConfiguration OutputConfigurationFromJson(const Json& json, const NameContext& names = {});

// `qeltraq-batch show FILE`: prints the job file as JSON on `out`. 0 on success; 2 with one line on `err`
// when the kind is unknown or the file cannot be read or is corrupt.
int ShowJobFile(const std::string& path, std::ostream& out, std::ostream& err);

// The names a job's JSON resolves against, owned (NameContext points into it).
struct ResolvedNames {
    std::vector<std::string> Columns;
    OutputFieldList Fields;
    bool HasColumns = false;
    bool HasFields = false;

    NameContext Context() const { return {HasColumns ? &Columns : nullptr, HasFields ? &Fields : nullptr}; }
};

// Where make finds the names of a JSON job that names columns or fields: asked only when it does. False
// with WHY (the way to give what is missing, or why it cannot be read).
using NameSource =
    std::function<bool(const Json& json, JobFileKind kind, ResolvedNames& names, std::string& why)>;

// `qeltraq-batch make FILE.json OUT`: writes OUT (kind from its extension) from the JSON ("-" reads standard
// input); names are resolved through NAMES, and written as the positions they resolve to. 0 on success; 2
// with one line on `err` when the JSON is invalid or of the wrong shape, the kind is unknown, a name cannot
// be resolved, or OUT cannot be written. Nothing is written unless the JSON is valid.
int MakeJobFile(const std::string& jsonPath, const std::string& outPath, std::ostream& err,
                const NameSource& names = {});

} // namespace qeltraq::jobjson
