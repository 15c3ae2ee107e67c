/*
 * Builds one JSON description per function from the function facts, setting facts and kind codes,
 * and prints it as indented JSON or as text. Describe collects each setting the function reads
 * with its kind, values, default and the form it takes in a job's JSON. It adds the fields of
 * every output type, the function's list if it has one, and a sample job. PrintText reads those
 * same keys back, so renaming a key in Describe means renaming it there too. FunctionsCommand
 * prints a shorter listing straight from the facts table.
 */
#include "cli/DescribeCommand.h"

#include "batch/FunctionFacts.h"
#include "batch/KindCodes.h"
#include "batch/SettingFacts.h"
#include "cli/JobFileJson.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "job/Job.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace qeltraq::cli {

namespace {

// A caption as text, without the access key's "&" that the wizard's radio shows as an underline.
std::string PlainCaption(std::string_view caption) {
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Drops each '&' that has a character after it and keeps that character: "&File" gives
        // "File", "A&&B" gives "A&B", and a trailing '&' stays.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i; // "&&" is one "&"
        }
        text += caption[i];
    }
    return text;
}

using Json = nlohmann::ordered_json;

const char* KindName(SettingKind kind) {
    // Radio prints as "choice" and Check as "flag"; Text and every other kind fall to "text".
    switch (kind) {
    case SettingKind::Column:
        return "column";
    case SettingKind::Radio:
        return "choice";
    case SettingKind::Check:
        return "flag";
    default:
        return "text";
    }
}

// The identifiers in table order, joined by ", ", for the message about an unknown one.
std::string KnownIds() {
    std::string text;
    for (const FunctionFacts& facts : FunctionTable) {
        text += (text.empty() ? "" : ", ") + std::string(facts.FunctionId);
    }
    return text;
}

// An output field as "SelectedFields" holds it: by name alone, or as the whole object show prints.
Json FieldJson(const OutputField& field) {
    return {{"Name", field.Name},
            {"WorkArea", field.WorkArea},
            {"Offset", field.Offset},
            {"Length", field.Length}};
}

// The shape each setting has in a job's JSON (that of show), from a fresh configuration.
const Json& SettingShapes() {
    // Built once on first use from a default Configuration; later calls share the same object.
    static const Json shapes = jobjson::ToJson(Configuration{})["settings"];
    return shapes;
}

// How a setting is written in a job's JSON for `make`, `run` and `check`: a column by its name, a choice by
// its kind name, other values as they are; with the forms show prints beside it.
Json JsonForm(const SettingFacts& setting) {
    const std::string name(setting.Name);
    // A setting with no entry among the shapes gets a null Json, which the next test turns into a
    // null result.
    const Json& shape = SettingShapes().contains(name) ? SettingShapes()[name] : Json();
    if (!shape.is_object()) {
        return shape.is_string() ? Json("TEXT") : Json(nullptr); // a plain text without a flag
    }
    if (!shape.contains("value")) {
        return {{"isSet", 1}}; // a flag without a value of its own
    }
    switch (setting.Kind) {
    case SettingKind::Column:
        return {{"column", "COLUMN NAME"}};
    case SettingKind::Radio:
        // A choice is written by the name of the kind code whose code equals the default. Failing
        // that it takes the setting's first code, and with no codes at all the default itself.
        for (const KindCode& code : KindCodes) {
            if (code.BelongsTo(setting.Name) && code.Code == setting.Default) {
                return {{"value", code.Name}, {"isSet", 1}};
            }
        }
        for (const KindCode& code : KindCodes) {
            if (code.BelongsTo(setting.Name)) {
                return {{"value", code.Name}, {"isSet", 1}};
            }
        }
        return {{"value", setting.Default}, {"isSet", 1}};
    case SettingKind::Text:
        return {{"value", setting.DefaultText}, {"isSet", 1}};
    default:
        return {{"value", setting.Default}, {"isSet", 1}};
    }
}

Json Describe(const FunctionFacts& facts) {
    Json settings = Json::array();
    ForEachSettingRead(facts, [&](const SettingFacts& setting) {
        Json entry = {{"name", setting.Name},
                      {"kind", KindName(setting.Kind)},
                      {"meaning", setting.Meaning},
                      {"json", JsonForm(setting)}};
        if (setting.Kind == SettingKind::Column) {
            // A column can also be given by its number, and the example uses the default position.
            entry["jsonByPosition"] = {{"value", setting.Default}, {"isSet", 1}};
        }
        if (setting.Kind == SettingKind::Radio) {
            // A choice lists each of its kind codes with name, number, plain caption and meaning;
            // every other kind passes the setting's Values through unchanged.
            Json codes = Json::array();
            for (const KindCode& code : KindCodes) {
                if (code.BelongsTo(setting.Name)) {
                    codes.push_back({{"name", code.Name},
                                     {"code", code.Code},
                                     {"caption", PlainCaption(code.Caption)},
                                     {"meaning", code.Meaning}});
                }
            }
            entry["values"] = codes;
        } else {
            entry["values"] = setting.Values;
        }
        // Only text settings take their default from DefaultText; all others use Default.
        if (setting.Kind == SettingKind::Text) {
            entry["default"] = setting.DefaultText;
        } else {
            entry["default"] = setting.Default;
        }
        entry["countsFromZero"] = setting.CountsFromZero();
        settings.push_back(entry);
    });
    Json outputs = Json::array();
    // One entry per output type, from 0 up to Count - 1, each with the fields a job would write
    // for that type.
    for (std::int32_t type = 0; type < output_type::Count; ++type) {
        Json fields = Json::array();
        // The input columns of "Custom" depend on the table and are named TABLE_COLUMN.
        for (const OutputFieldPtr& field : Job::FunctionFields(std::string(facts.FunctionId), type)) {
            fields.push_back({{"name", field->Name},
                              {"workArea", field->WorkArea},
                              {"offset", field->Offset},
                              {"length", field->Length},
                              {"json", FieldJson(*field)}});
        }
        Json entry = {{"outputType", type}, {"caption", OutputTypeCaption(type)}, {"fields", fields}};
        if (type == output_type::Custom) {
            entry["note"] = "also every input column, named TABLE_COLUMN";
        }
        outputs.push_back(entry);
    }
    Json list = nullptr;
    // "list" stays null for a function without a list, which PrintText tests before printing it.
    if (facts.List.Kind != ListKind::None) {
        list = {{"switchedOnBy", facts.List.OptionSetting},
                {"namedBy", facts.List.NameSetting},
                {"holds", facts.List.Meaning}};
    }
    const std::string id(facts.FunctionId);
    // A minimal job: the placeholder TABLE as input table, the function identifier, then every
    // setting read, in the same form as its "json" entry.
    Json job = {{"format", "TQI"},
                {"settings",
                 {{"InputTableName", {{"value", "TABLE"}, {"isSet", 1}}},
                  {"FunctionId", {{"value", id}, {"isSet", 1}}}}}};
    ForEachSettingRead(facts, [&](const SettingFacts& setting) {
        job["settings"][std::string(setting.Name)] = JsonForm(setting);
    });
    return {{"function", facts.FunctionId},
            {"code", facts.FunctionCode},
            {"description", facts.Description},
            {"jobJson", job},
            {"example", "examples/" + id + ".json and examples/" + id + "-output.json"},
            {"list", list},
            {"settings", settings},
            {"outputs", outputs}};
}

void PrintText(const Json& json, std::ostream& out) {
    out << json["function"].get<std::string>() << ": " << json["description"].get<std::string>() << "\n";
    if (!json["list"].is_null()) {
        out << "List: " << json["list"]["holds"].get<std::string>() << " (on with "
            << json["list"]["switchedOnBy"].get<std::string>() << ", named by "
            << json["list"]["namedBy"].get<std::string>() << ")\n";
    }
    out << "\nSettings it reads (column numbers count from 0: the first column is column 0):\n";
    for (const Json& setting : json["settings"]) {
        out << "  " << setting["name"].get<std::string>() << " (" << setting["kind"].get<std::string>()
            << "): " << setting["meaning"].get<std::string>() << "\n";
        // Prints the job's JSON form compactly, e.g. "X": {"isSet":1} for a flag.
        out << "      in JSON: \"" << setting["name"].get<std::string>() << "\": " << setting["json"].dump();
        if (setting.contains("jsonByPosition")) {
            out << "  or by position " << setting["jsonByPosition"].dump();
        }
        out << "\n";
        // An array here holds a choice's kind codes, printed one per line. Any other value is read
        // as text and shown only when not empty.
        if (setting["values"].is_array()) {
            for (const Json& code : setting["values"]) {
                out << "      " << code["name"].get<std::string>() << " = " << code["code"].get<int>() << "  "
                    << code["meaning"].get<std::string>() << "\n";
            }
        } else if (!setting["values"].get<std::string>().empty()) {
            out << "      values: " << setting["values"].get<std::string>() << "\n";
        }
        // The default is dumped as JSON, so a text default prints in quotes and a number without
        // them.
        out << "      default: " << setting["default"].dump() << "\n";
    }
    out << "\nThe job in JSON (for make, run and check; a ready job: " << json["example"].get<std::string>()
        << "):\n"
        << json["jobJson"].dump() << "\n";
    out << "\nAn output field in \"SelectedFields\" of the output JSON is its name, \"WA1_GRC\", or the "
           "object "
           "show prints, {\"Name\": \"WA1_GRC\", \"WorkArea\": 1, \"Offset\": 716, \"Length\": 2}; "
           "\"OutputType\" is "
           "the number of one of the types below (4, \"Custom\", takes the fields listed).\n";
    for (const Json& output : json["outputs"]) {
        out << "\nOutput type " << output["outputType"].get<int>() << " \""
            << output["caption"].get<std::string>() << "\": " << output["fields"].size() << " fields";
        if (output.contains("note")) {
            out << " (" << output["note"].get<std::string>() << ")";
        }
        out << "\n";
        for (const Json& field : output["fields"]) {
            out << "  " << field["name"].get<std::string>() << "  work area " << field["workArea"].get<int>()
                << ", offset " << field["offset"].get<int>() << ", length " << field["length"].get<int>()
                << "\n";
        }
    }
}

} // namespace

int FunctionsCommand(std::ostream& out) {
    // One block per function in table order: its description, the meanings of its column settings
    // joined by "; ", and its list when it has one.
    for (const FunctionFacts& facts : FunctionTable) {
        out << facts.FunctionId << "  " << facts.Description << "\n";
        std::string inputs;
        ForEachSettingRead(facts, [&](const SettingFacts& setting) {
            if (setting.Kind == SettingKind::Column) {
                inputs += (inputs.empty() ? "" : "; ") + std::string(setting.Meaning);
            }
        });
        out << "      reads: " << inputs << "\n";
        if (facts.List.Kind != ListKind::None) {
            out << "      list: " << facts.List.Meaning << "\n";
        }
    }
    out << "\nqeltraq-batch describe ID prints a function's settings and output fields.\n";
    return 0;
}

int DescribeCommand(const std::string& functionId, bool json, std::ostream& out, std::ostream& err) {
    // A null result means an unknown identifier. The message lists every known one and the status
    // is 2.
    const FunctionFacts* facts = FindFunction(functionId);
    if (facts == nullptr) {
        err << "qeltraq-batch: unknown function identifier \"" << functionId << "\"; it is one of "
            << KnownIds() << "\n";
        return 2;
    }
    const Json description = Describe(*facts);
    if (json) {
        // JSON output is indented by two spaces. Text output goes through PrintText, which reads
        // the same keys back.
        out << description.dump(2) << "\n";
    } else {
        PrintText(description, out);
    }
    return 0;
}

} // namespace qeltraq::cli
