/*
 * Converts job files to and from JSON: .TQI input configurations and .TQO output configurations.
 * ShowJobFile loads a job file's bytes through Configuration or OutputConfiguration and prints
 * them as JSON. MakeJobFile goes the other way: it reads JSON text from a file or stdin, checks
 * its nesting, parses it, checks its shape, then saves the job's bytes. Strings that are not UTF-8
 * travel as {"hex": ...}, and an output field object shared by several entries is written once and
 * then by {"ref": i}. Names of columns and fields are turned into positions and fields through a
 * NameContext; when the JSON names something the context cannot answer, MakeJobFile asks its
 * NameSource callback and reads the JSON again. Every failure becomes a ShapeError or
 * UnresolvedName, and Report turns it into one line on err and exit status 2.
 */
#include "cli/JobFileJson.h"

#include "batch/FunctionFacts.h"
#include "batch/KindCodes.h"
#include "batch/SettingFacts.h"
#include "batch/WorkArea1Catalogue.h"
#include "config/Archive.h"
#include "job/SettingRules.h"
#include "odbc/HexDigits.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace qeltraq::jobjson {

namespace {

// Prefix of every message Report writes.
constexpr const char* ProgramName = "qeltraq-batch";
// Cap on a JSON file read from disk: 256 * 1024 * 1024 = 268,435,456 bytes, passed to
// ReadFileBytes; text read from stdin has no cap.
constexpr std::size_t MaxJsonSize = 256u * 1024u * 1024u;

// Written as "$comment" into each .TQO JSON; OutputConfigurationFromJson allows the member and
// ignores its value.
constexpr const char* TqoComment =
    "SelectedFields entries: an object is one output field; {\"ref\": i} is the same field object as entry i "
    "(0-based), stored once and then by number; null is an empty entry. Strings that are not UTF-8 are "
    "written as {\"hex\": \"...\"}.";

// ---- strings ----

bool IsValidUtf8(const std::string& text) {
    // Walks the bytes one character at a time. Bytes below 0x80 stand alone. A lead byte C2–DF,
    // E0–EF or F0–F4 announces 1, 2 or 3 continuation bytes. Any other byte fails, whether a stray
    // continuation byte, C0/C1 or F5 and up. Starting at C2 already rules out overlong 2-byte
    // forms. Example: C3 A9 gives extra 1, cp 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Counting the lead byte, end - p bytes remain, so at least extra + 1 are needed. A lone
        // E2 with one byte after it has end - p = 2 and extra = 2, so it fails instead of reading
        // past the end.
        if (end - p <= extra) {
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong 3- and 4-byte forms, code points above U+10FFFF, and UTF-16 surrogates.
        // Example: E0 80 80 decodes to 0, which is below 0x800, and ED A0 80 decodes to 0xD800, a
        // surrogate.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        p += extra + 1;
    }
    return true;
}

// Valid UTF-8 stays a plain JSON string. Any other text becomes {"hex": "..."} with two upper-case
// digits per byte, high nibble first, so a 3-byte string gives 6 digits. StringFromJson reverses
// this.
Json StringToJson(const std::string& text) {
    if (IsValidUtf8(text)) {
        return text;
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(text.size() * 2);
    for (unsigned char c : text) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return Json{{"hex", hex}};
}

std::string Describe(const Json& value) {
    // The replace handler keeps dump from throwing on bytes that are not UTF-8. The text is
    // compact, and anything over 40 characters is cut to 37 plus "...", so an error message stays
    // short.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40) {
        text = text.substr(0, 37) + "...";
    }
    return text;
}

// Every shape failure goes through here. An empty WHERE, used for the top-level object, gives the
// bare message.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ShapeError(where.empty() ? what : where + ": " + what);
}

void RequireObject(const Json& json, const std::string& where) {
    if (!json.is_object()) {
        Fail(where, "expected a JSON object, got " + Describe(json));
    }
}

// Checks only that each member present is allowed, not that any is present. Required members are
// checked by the callers.
void RequireKeys(const Json& json, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (std::none_of(allowed.begin(), allowed.end(),
                         [&](const char* name) { return it.key() == name; })) {
            std::string list;
            for (const char* name : allowed) {
                list += list.empty() ? "" : ", ";
                list += name;
            }
            Fail(where, "unknown member \"" + it.key() + "\" (expected " + list + ")");
        }
    }
}

// Accepts a plain string, or an object whose single member is "hex" and holds a string. The hex
// string must have an even length; each pair gives one byte, high digit first, and a pair HexDigit
// rejects fails with the pair quoted.
std::string StringFromJson(const Json& json, const std::string& where) {
    if (json.is_string()) {
        return json.get<std::string>();
    }
    if (json.is_object() && json.size() == 1 && json.contains("hex") && json["hex"].is_string()) {
        const auto& hex = json["hex"].get_ref<const std::string&>();
        if (hex.size() % 2 != 0) {
            Fail(where + ".hex", "expected an even number of hexadecimal digits");
        }
        std::string bytes;
        bytes.reserve(hex.size() / 2);
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int high = odbc::HexDigit(hex[i]);
            const int low = odbc::HexDigit(hex[i + 1]);
            if (high < 0 || low < 0) {
                Fail(where + ".hex", "expected hexadecimal digits, got \"" + hex.substr(i, 2) + "\"");
            }
            bytes.push_back(static_cast<char>(high * 16 + low));
        }
        return bytes;
    }
    Fail(where, "expected a string (or {\"hex\": \"...\"}), got " + Describe(json));
}

// nlohmann marks non-negative integers as unsigned, so they are checked as uint64 against MAX
// alone. Negative integers are checked against both bounds. Floats, strings, booleans and null
// leave inRange false and fail. Example: 3000000000 for an int32 exceeds 2147483647 and fails, so
// no value is cut down by the cast.
std::int64_t IntegerFromJson(const Json& json, const std::string& where, std::int64_t min, std::int64_t max) {
    bool inRange = false;
    std::int64_t value = 0;
    if (json.is_number_unsigned()) {
        const auto raw = json.get<std::uint64_t>();
        inRange = raw <= static_cast<std::uint64_t>(max);
        value = static_cast<std::int64_t>(raw);
    } else if (json.is_number_integer()) {
        value = json.get<std::int64_t>();
        inRange = value >= min && value <= max;
    }
    if (!inRange) {
        Fail(where, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) +
                        ", got " + Describe(json));
    }
    return value;
}

std::int32_t Int32FromJson(const Json& json, const std::string& where) {
    return static_cast<std::int32_t>(IntegerFromJson(json, where, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}

// A boolean gives 1 or 0; anything else must be an int32, so isSet may also hold a number such as
// 2.
std::int32_t FlagFromJson(const Json& json, const std::string& where) {
    if (json.is_boolean()) {
        return json.get<bool>() ? 1 : 0;
    }
    return Int32FromJson(json, where);
}

// The value of a kind setting: its number, or the short name of one of its codes ("street_name").
std::int32_t KindFromJson(const Json& json, std::string_view setting, const std::string& where) {
    // A number is taken as is, even one that names no code. A string must be a code name for this
    // SETTING; otherwise the message lists every code of the setting as "name (code)".
    if (!json.is_string()) {
        return Int32FromJson(json, where);
    }
    const std::string& name = json.get_ref<const std::string&>();
    if (const std::optional<std::int32_t> code = KindCodeByName(setting, name)) {
        return *code;
    }
    std::string known;
    for (const KindCode& kind : KindCodes) {
        if (kind.BelongsTo(setting)) {
            known +=
                (known.empty() ? "" : ", ") + std::string(kind.Name) + " (" + std::to_string(kind.Code) + ")";
        }
    }
    Fail(where, "unknown kind \"" + name + "\" (expected a number or one of " + known + ")");
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(i) + " " + names[i];
    }
    return text;
}

// A column setting given by the input column's name: its 0-based position in the table.
std::int32_t ColumnByName(const Json& json, const char* setting, const std::string& where,
                          const NameContext& names) {
    // Only settings FindSetting marks as Column may be given by name.
    const SettingFacts* facts = FindSetting(setting);
    if (facts == nullptr || facts->Kind != SettingKind::Column) {
        Fail(where, std::string(setting) + " is not a column setting");
    }
    const std::string name = StringFromJson(json, where);
    // Without the input table's columns this throws UnresolvedName, not a ShapeError, so
    // MakeJobFile can fetch the names and read the JSON again.
    if (names.Columns == nullptr) {
        throw UnresolvedName(where + ": the column \"" + name +
                             "\" is named, and a .TQI holds column positions: names are resolved against the "
                             "input table");
    }
    // The first column of that name wins. Example: columns ["id", "street"] and "street" give 1.
    const auto found = std::find(names.Columns->begin(), names.Columns->end(), name);
    if (found == names.Columns->end()) {
        Fail(where, "the input table has no column \"" + name + "\"; its columns (counted from 0) are " +
                        Listed(*names.Columns));
    }
    return static_cast<std::int32_t>(found - names.Columns->begin());
}

// A missing "format" is accepted. A present one must match EXPECTED exactly, so a TQO JSON given
// for a .TQI fails here, before its members are checked.
void CheckFormat(const Json& json, const char* expected) {
    if (json.contains("format")) {
        const Json& format = json["format"];
        if (!format.is_string() || format.get_ref<const std::string&>() != expected) {
            Fail("format", std::string("this JSON holds ") +
                               (format.is_string() ? "a \"" + format.get<std::string>() + "\" job file"
                                                   : "an invalid format " + Describe(format)) +
                               ", but a " + expected + " file is to be made");
        }
    }
}

// ---- output fields ----

Json FieldToJson(const OutputField& field) {
    // Writes all six members, with only Name able to take the hex form. FieldFromJson needs the
    // first four and may do without the last two.
    return Json{
        {"Name", StringToJson(field.Name)}, {"WorkArea", field.WorkArea},         {"Offset", field.Offset},
        {"Length", field.Length},           {"ColumnNumber", field.ColumnNumber}, {"SqlType", field.SqlType}};
}

// The fields an entry may name alone: those the job offers, or the Work Area 1 fields, which every job
// offers. Found by hashing, the first field of each name: a list of a million names is read in one pass.
class FieldsByName {
  public:
    // Without the job's fields only the Work Area 1 list is known, and jobKnown_ stays false.
    // try_emplace keeps the first field of each name, and null entries are skipped.
    explicit FieldsByName(const NameContext& names) : jobKnown_(names.Fields != nullptr) {
        if (names.Fields == nullptr) {
            AppendWorkArea1Fields(workArea1_);
        }
        const OutputFieldList& fields = jobKnown_ ? *names.Fields : workArea1_;
        byName_.reserve(fields.size());
        for (const OutputFieldPtr& field : fields) {
            if (field) {
                byName_.try_emplace(field->Name, field);
            }
        }
    }

    // A field of its own (the entry may be changed without changing the job's), or a failure naming WHERE.
    OutputFieldPtr Copy(const std::string& name, const std::string& where) const {
        // Returns a new copy, so changing an entry leaves the field in the list unchanged.
        if (const auto found = byName_.find(name); found != byName_.end()) {
            return std::make_shared<OutputField>(*found->second);
        }
        // An unknown name is unresolved only while the job is unknown, so it may still be found
        // once MakeJobFile has the job's names. Once the job is known, it is a shape error.
        if (!jobKnown_) {
            throw UnresolvedName(where + ": \"" + name +
                                 "\" is not a Work Area 1 field; other fields are named against the job's "
                                 "function and table");
        }
        Fail(where, "the job offers no output field \"" + name + "\" (see qeltraq-batch describe)");
    }

  private:
    // True when the NameContext supplied the job's fields.
    bool jobKnown_;
    // Owns the Work Area 1 fields when they are the list searched, so the pointers in byName_ stay
    // alive.
    OutputFieldList workArea1_;
    std::unordered_map<std::string, OutputFieldPtr> byName_;
};

// Reads one entry of SelectedFields, in one of four forms. Null gives an empty entry. A string
// gives a copy of the field of that name. {"ref": i} gives the same pointer as entry i. An object
// gives a new field; Name, WorkArea, Offset and Length are required, and ColumnNumber and SqlType
// keep OutputField's defaults when left out.
OutputFieldPtr FieldFromJson(const Json& json, const std::string& where, const OutputFieldList& before,
                             const FieldsByName& names) {
    if (json.is_null()) {
        return nullptr;
    }
    if (json.is_string()) {
        return names.Copy(json.get_ref<const std::string&>(), where);
    }
    RequireObject(json, where);
    if (json.contains("ref")) {
        RequireKeys(json, {"ref"}, where);
        // For the first entry, IntegerFromJson's range would be 0 to -1; this gives a clearer
        // message.
        if (before.empty()) {
            Fail(where + ".ref", "the first entry cannot refer to an earlier one");
        }
        // Only earlier entries may be named: the third entry (index 2) may refer to 0 or 1.
        const auto index =
            IntegerFromJson(json["ref"], where + ".ref", 0, static_cast<std::int64_t>(before.size()) - 1);
        if (!before[static_cast<std::size_t>(index)]) {
            Fail(where + ".ref", "must name an earlier entry that is a field, not null");
        }
        // Sharing the pointer keeps the identity, so FieldEntries writes this entry as a reference
        // again when it is printed.
        return before[static_cast<std::size_t>(index)];
    }
    RequireKeys(json, {"Name", "WorkArea", "Offset", "Length", "ColumnNumber", "SqlType"}, where);
    for (const char* required : {"Name", "WorkArea", "Offset", "Length"}) {
        if (!json.contains(required)) {
            Fail(where, std::string("missing member \"") + required + "\"");
        }
    }
    auto field = std::make_shared<OutputField>();
    field->Name = StringFromJson(json["Name"], where + ".Name");
    field->WorkArea = Int32FromJson(json["WorkArea"], where + ".WorkArea");
    field->Offset = Int32FromJson(json["Offset"], where + ".Offset");
    field->Length = Int32FromJson(json["Length"], where + ".Length");
    if (json.contains("ColumnNumber")) {
        field->ColumnNumber = Int32FromJson(json["ColumnNumber"], where + ".ColumnNumber");
    }
    if (json.contains("SqlType")) {
        // SqlType is stored as int16, so the range is checked against int16 and not int32.
        field->SqlType = static_cast<std::int16_t>(IntegerFromJson(json["SqlType"], where + ".SqlType",
                                                                   std::numeric_limits<std::int16_t>::min(),
                                                                   std::numeric_limits<std::int16_t>::max()));
    }
    return field;
}

// ---- printing ----

bool IsFlat(const Json& json) {
    // True when every member is a string, number, boolean or null. A container holding an empty
    // array or object is therefore not flat.
    return std::all_of(json.begin(), json.end(), [](const Json& member) { return member.is_primitive(); });
}

// Pretty-prints with two-space indentation, except that an object or array holding only scalars stays on one
// line, so that every setting and every output field takes one line.
void Print(std::ostream& out, const Json& json, int depth) {
    // Example: a setting {"value": 5, "isSet": 1} holds only scalars and prints on one line. The
    // "settings" object that holds it prints one member per line, indented 2 * (depth + 1) spaces.
    const bool isObject = json.is_object();
    if (json.is_primitive()) {
        out << json.dump();
        return;
    }
    const char open = isObject ? '{' : '[';
    const char close = isObject ? '}' : ']';
    if (json.empty()) {
        out << open << close;
        return;
    }
    const bool flat = IsFlat(json);
    const std::string indent(static_cast<std::size_t>(2 * (depth + 1)), ' ');
    out << open;
    bool first = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        out << (first ? "" : ",");
        first = false;
        if (flat) {
            out << (it == json.begin() ? "" : " ");
        } else {
            out << '\n' << indent;
        }
        if (isObject) {
            // Keys are dumped through Json so quotes and control characters in them are escaped.
            out << Json(it.key()).dump() << ": ";
        }
        Print(out, *it, depth + 1);
    }
    if (!flat) {
        // The closing bracket goes back to the indentation of the line that opened it.
        out << '\n' << std::string(static_cast<std::size_t>(2 * depth), ' ');
    }
    out << close;
}

// ---- command helpers ----

std::string OneLine(std::string text) {
    // Keeps each message to one line of err, even when it quotes text that holds line breaks.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Returns 2, the exit status of every failure in this file.
int Report(std::ostream& err, const std::string& message) {
    err << ProgramName << ": " << OneLine(message) << '\n';
    return 2;
}

// "-" reads stdin to its end with no size cap. Any other path goes through ReadFileBytes, limited
// to MaxJsonSize. On failure, WHY holds the reason.
bool ReadText(const std::string& path, std::string& text, std::string& why) {
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) {
            why = "read error";
            return false;
        }
        return true;
    }
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes, &why, MaxJsonSize)) {
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

// The extension is compared in upper case, so "job.tqi" and "JOB.TQI" both give Input. A name
// without .TQI or .TQO gives Unknown.
JobFileKind KindFromPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (extension == ".TQI") {
        return JobFileKind::Input;
    }
    if (extension == ".TQO") {
        return JobFileKind::Output;
    }
    return JobFileKind::Unknown;
}

// Maps each setting ForEachSetting visits to one of four shapes. An IntSetting gives {value,
// isSet} with a number. A StringSetting gives {value, isSet} with a string or hex object. A bare
// int32 gives {"isSet": n}, and any other item gives a string. Numbers are always written as
// numbers, never as column or kind names, though ConfigurationFromJson accepts those too.
Json ToJson(const Configuration& configuration) {
    Json settings = Json::object();
    configuration.ForEachSetting([&](const char* name, const auto& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, IntSetting>) {
            settings[name] = Json{{"value", item.Value}, {"isSet", item.IsSet}};
        } else if constexpr (std::is_same_v<Item, StringSetting>) {
            settings[name] = Json{{"value", StringToJson(item.Value)}, {"isSet", item.IsSet}};
        } else if constexpr (std::is_same_v<Item, std::int32_t>) {
            settings[name] = Json{{"isSet", item}};
        } else {
            settings[name] = StringToJson(item);
        }
    });
    return Json{{"format", "TQI"}, {"settings", std::move(settings)}};
}

// Gives "" when any step is missing or the value is not a plain string, the hex form included. It
// never throws on a badly shaped document.
std::string InputTableOf(const Json& json) {
    if (json.is_object() && json.contains("settings") && json["settings"].is_object() &&
        json["settings"].contains("InputTableName")) {
        const Json& entry = json["settings"]["InputTableName"];
        if (entry.is_object() && entry.contains("value") && entry["value"].is_string()) {
            return entry["value"].get<std::string>();
        }
    }
    return {};
}

Json ParseJson(const std::string& text) {
    // The nesting is counted before the parse, in one pass over the text. (A parser callback could count
    // it too, but with one the parser searches the whole enclosing array at the end of every object, and
    // a list of a million fields then takes minutes.) A bracket inside a string is no nesting; text that is
    // no JSON at all is the parser's to refuse.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth) {
                throw ShapeError("nested deeper than " + std::to_string(MaxJsonDepth) +
                                 " levels; a job file is never that deep");
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // Json::parse throws Json::exception on text that is not JSON; MakeJobFile catches that and
    // ShapeError alike.
    return Json::parse(text);
}

// The order of checks: object, format, top-level members, then unknown setting names. Every
// unknown name is refused before any value is read. Settings left out keep Configuration's
// defaults, and so do members left out of a setting.
Configuration ConfigurationFromJson(const Json& json, const NameContext& names) {
    RequireObject(json, "");
    CheckFormat(json, "TQI");
    RequireKeys(json, {"format", "$comment", "settings"}, "");
    Configuration configuration;
    if (!json.contains("settings")) {
        return configuration;
    }
    const Json& settings = json["settings"];
    RequireObject(settings, "settings");

    std::set<std::string, std::less<>> known;
    // Collects every setting name the configuration has, the allowed keys of "settings".
    configuration.ForEachSetting([&](const char* name, const auto&) { known.insert(name); });
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (!known.contains(it.key())) {
            Fail("settings", "unknown setting \"" + it.key() + "\"");
        }
    }

    configuration.ForEachSetting([&](const char* name, auto& item) {
        if (!settings.contains(name)) {
            return;
        }
        const Json& entry = settings[name];
        const std::string where = std::string("settings.") + name;
        using Item = std::decay_t<decltype(item)>;
        // A bare string item is given directly as a string or hex object, matching how ToJson
        // writes it.
        if constexpr (std::is_same_v<Item, std::string>) {
            item = StringFromJson(entry, where);
        } else if constexpr (std::is_same_v<Item, std::int32_t>) {
            RequireObject(entry, where);
            RequireKeys(entry, {"isSet"}, where);
            if (entry.contains("isSet")) {
                item = FlagFromJson(entry["isSet"], where + ".isSet");
            }
        } else {
            RequireObject(entry, where);
            if constexpr (std::is_same_v<Item, IntSetting>) {
                if (entry.contains("column")) {
                    RequireKeys(entry, {"column", "isSet"}, where);
                    // A column given by name counts as set (isSet 1) unless "isSet" says
                    // otherwise.
                    item = {ColumnByName(entry["column"], name, where + ".column", names), 1};
                    if (entry.contains("isSet")) {
                        item.IsSet = FlagFromJson(entry["isSet"], where + ".isSet");
                    }
                    return;
                }
            }
            RequireKeys(entry, {"value", "isSet"}, where);
            if (entry.contains("value")) {
                if constexpr (std::is_same_v<Item, IntSetting>) {
                    const SettingFacts* facts = FindSetting(name);
                    // Only Radio settings accept a kind name; every other int setting must be a
                    // number.
                    item.Value = facts != nullptr && facts->Kind == SettingKind::Radio
                                     ? KindFromJson(entry["value"], name, where + ".value")
                                     : Int32FromJson(entry["value"], where + ".value");
                } else {
                    item.Value = StringFromJson(entry["value"], where + ".value");
                }
            }
            if (entry.contains("isSet")) {
                item.IsSet = FlagFromJson(entry["isSet"], where + ".isSet");
            }
        }
    });
    return configuration;
}

namespace {

// The entries of SelectedFields one at a time: a field object's first entry in full, later entries of the
// same object as a reference to it.
class FieldEntries {
  public:
    // Keyed by object address, so entries that share a field object are found whatever their
    // names. Example: [A, null, A] gives the full A, null, then {"ref": 0}. Entries must be asked
    // for in index order for the first index to be the one recorded.
    explicit FieldEntries(const OutputFieldList& fields) : fields_(fields) {}
    Json Entry(std::size_t i) {
        const OutputFieldPtr& field = fields_[i];
        if (!field) {
            return nullptr;
        }
        const auto [first, inserted] = firstEntry_.try_emplace(field.get(), i);
        if (!inserted) {
            return Json{{"ref", first->second}};
        }
        return FieldToJson(*field);
    }

  private:
    const OutputFieldList& fields_;
    std::unordered_map<const OutputField*, std::size_t> firstEntry_;
};

// Everything but the entries of SelectedFields, which stays an empty array in its place.
Json OutputConfigurationHead(const OutputConfiguration& configuration) {
    // SelectedFields is left empty so that PrintOutputConfiguration can stream the entries and
    // ToJson can append them.
    return Json{{"format", "TQO"},
                {"$comment", TqoComment},
                {"SelectedFields", Json::array()},
                {"EnableMaxRejects", configuration.EnableMaxRejects},
                {"MaxRejects", configuration.MaxRejects},
                {"OutputTableName", StringToJson(configuration.OutputTableName)},
                {"ErrorTableName", StringToJson(configuration.ErrorTableName)},
                {"OutputType", configuration.OutputType},
                {"RejectWarnings", configuration.RejectWarnings},
                {"WriteToTextFiles", configuration.WriteToTextFiles}};
}

// Prints the configuration as Print prints its JSON, one entry of SelectedFields at a time, so that a list
// of a million entries needs no document of a million objects.
void PrintOutputConfiguration(std::ostream& out, const OutputConfiguration& configuration) {
    const Json head = OutputConfigurationHead(configuration);
    const OutputFieldList& fields = configuration.SelectedFields;
    // An array that holds nothing but null entries is printed on one line, as Print does.
    const bool allNull =
        std::all_of(fields.begin(), fields.end(), [](const OutputFieldPtr& field) { return !field; });
    out << '{';
    bool firstMember = true;
    for (auto it = head.begin(); it != head.end(); ++it) {
        out << (firstMember ? "" : ",") << "\n  " << Json(it.key()).dump() << ": ";
        firstMember = false;
        // Every member but a non-empty SelectedFields is printed by Print, as in the whole
        // document.
        if (it.key() != "SelectedFields" || fields.empty()) {
            Print(out, *it, 1);
            continue;
        }
        FieldEntries entries(fields);
        out << '[';
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Entries go one per line at four spaces, the indentation Print gives depth 2. Each is
            // built, printed and dropped in turn.
            out << (i == 0 ? "" : ",") << (allNull ? (i == 0 ? "" : " ") : "\n    ");
            Print(out, entries.Entry(i), 2);
        }
        out << (allNull ? "" : "\n  ") << ']';
    }
    out << "\n}";
}

} // namespace

// Builds the whole document in memory with the same entries the printer streams.
Json ToJson(const OutputConfiguration& configuration) {
    Json json = OutputConfigurationHead(configuration);
    Json& fields = json["SelectedFields"];
    FieldEntries entries(configuration.SelectedFields);
    for (std::size_t i = 0; i < configuration.SelectedFields.size(); ++i) {
        fields.push_back(entries.Entry(i));
    }
    return json;
}

// Entries are read in order, each seeing the list read so far, so a ref can only point back.
// FieldsByName is built once for all entries. Members left out keep OutputConfiguration's
// defaults; the integers must fit int32.
OutputConfiguration OutputConfigurationFromJson(const Json& json, const NameContext& names) {
    RequireObject(json, "");
    CheckFormat(json, "TQO");
    RequireKeys(json,
                {"format", "$comment", "SelectedFields", "EnableMaxRejects", "MaxRejects", "OutputTableName",
                 "ErrorTableName", "OutputType", "RejectWarnings", "WriteToTextFiles"},
                "");
    OutputConfiguration configuration;
    if (json.contains("SelectedFields")) {
        const Json& fields = json["SelectedFields"];
        if (!fields.is_array()) {
            Fail("SelectedFields", "expected an array, got " + Describe(fields));
        }
        const FieldsByName byName(names);
        configuration.SelectedFields.reserve(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            configuration.SelectedFields.push_back(FieldFromJson(fields[i],
                                                                 "SelectedFields[" + std::to_string(i) + "]",
                                                                 configuration.SelectedFields, byName));
        }
    }
    auto integer = [&](const char* name, std::int32_t& target) {
        if (json.contains(name)) {
            target = Int32FromJson(json[name], name);
        }
    };
    auto text = [&](const char* name, std::string& target) {
        if (json.contains(name)) {
            target = StringFromJson(json[name], name);
        }
    };
    integer("EnableMaxRejects", configuration.EnableMaxRejects);
    integer("MaxRejects", configuration.MaxRejects);
    text("OutputTableName", configuration.OutputTableName);
    text("ErrorTableName", configuration.ErrorTableName);
    integer("OutputType", configuration.OutputType);
    integer("RejectWarnings", configuration.RejectWarnings);
    integer("WriteToTextFiles", configuration.WriteToTextFiles);
    return configuration;
}

// Only the extension picks the loader; the bytes must then load as that kind. Returns 0 after
// printing, or 2 with one message line.
int ShowJobFile(const std::string& path, std::ostream& out, std::ostream& err) {
    const JobFileKind kind = KindFromPath(path);
    if (kind == JobFileKind::Unknown) {
        return Report(err, path + ": unknown kind of job file (the name must end in .TQI or .TQO)");
    }
    ByteBuffer bytes;
    std::string why;
    if (!ReadFileBytes(path, bytes, &why)) {
        return Report(err, "cannot read " + path + ": " + why);
    }
    Json json;
    if (kind == JobFileKind::Input) {
        Configuration configuration;
        if (!configuration.LoadBytes(bytes, &why)) {
            return Report(err, path + " is not a valid input configuration (.TQI) file: " + why);
        }
        json = ToJson(configuration);
    } else {
        OutputConfiguration configuration;
        if (!configuration.LoadBytes(bytes, &why)) {
            return Report(err, path + " is not a valid output configuration (.TQO) file: " + why);
        }
        // The file's bytes are not needed any more.
        ByteBuffer().swap(bytes);
        PrintOutputConfiguration(out, configuration);
        out << '\n';
        out.flush();
        return 0;
    }
    Print(out, json, 0);
    out << '\n';
    out.flush();
    return 0;
}

// Stages: kind from OUTPATH, read, depth check and parse, a trial read without names, name lookup
// only if that needs it, the real read, function check, warnings, then write. OUTPATH is written
// only after every check has passed, so a failure leaves no new file.
int MakeJobFile(const std::string& jsonPath, const std::string& outPath, std::ostream& err,
                const NameSource& names) {
    const JobFileKind kind = KindFromPath(outPath);
    if (kind == JobFileKind::Unknown) {
        return Report(err, outPath + ": unknown kind of job file (the name must end in .TQI or .TQO)");
    }
    std::string text;
    std::string why;
    if (!ReadText(jsonPath, text, why)) {
        return Report(err, "cannot read " + jsonPath + ": " + why);
    }
    Json json;
    try {
        json = ParseJson(text);
    } catch (const Json::exception& e) {
        return Report(err, jsonPath + ": invalid JSON: " + e.what());
    } catch (const ShapeError& e) {
        return Report(err, jsonPath + ": invalid JSON: " + e.what());
    }
    // Names are looked up only when the JSON holds some, so that a job of positions needs no database.
    ResolvedNames resolved;
    try {
        if (kind == JobFileKind::Input) {
            ConfigurationFromJson(json);
        } else {
            OutputConfigurationFromJson(json);
        }
    } catch (const UnresolvedName& e) {
        std::string why = "give make the job's database with --connect, --connect-file or QELTRAQ_CONNECT";
        // An empty NameSource or one returning false ends here. The callback may replace WHY with
        // its own reason.
        if (!names || !names(json, kind, resolved, why)) {
            return Report(err, jsonPath + ": " + e.what() + "; " + why);
        }
    } catch (const ShapeError&) {
        // said below, where the job is made
    }
    ByteBuffer bytes;
    try {
        if (kind == JobFileKind::Input) {
            // resolved.Context() supplies the columns and fields the callback found, or nothing
            // when none was needed.
            const Configuration configuration = ConfigurationFromJson(json, resolved.Context());
            // A job that no run could take is refused here, where it is written, not when it runs. A kind
            // code the function does not name is no such job (it runs as any other code): it is written,
            // with a note. Kind names are ours, and an unknown one was refused while reading.
            if (!configuration.FunctionId.Value.empty() &&
                FindFunction(configuration.FunctionId.Value) == nullptr) {
                return Report(err, jsonPath + ": " + UnknownFunctionText(configuration.FunctionId.Value));
            }
            // Each code the function does not name gives one warning line; the file is still
            // written.
            for (const std::string& note : UnknownKindCodes(configuration)) {
                err << "Warning: " << jsonPath << ": " << OneLine(note) << '\n';
            }
            bytes = configuration.SaveBytes();
        } else {
            bytes = OutputConfigurationFromJson(json, resolved.Context()).SaveBytes();
        }
    } catch (const ShapeError& e) {
        return Report(err, jsonPath + ": not a valid " + (kind == JobFileKind::Input ? "TQI" : "TQO") +
                               " job in JSON: " + e.what());
    }
    if (!WriteFileBytes(outPath, bytes, &why)) {
        return Report(err, "cannot write " + outPath + ": " + why);
    }
    return 0;
}

} // namespace qeltraq::jobjson
