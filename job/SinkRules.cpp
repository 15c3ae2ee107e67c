#include "job/SinkRules.h"

#include <filesystem>

namespace qeltraq {

namespace {

struct Sink {
    std::string Kind; // "output table", "error file", ...
    std::string Name;
};

std::vector<Sink> Sinks(const OutputConfiguration& output, const std::vector<std::string>& lists,
                        bool files) {
    const std::string noun = files ? " file" : " table";
    std::vector<Sink> sinks;
    if (output.OutputType != output_type::ErrorsOnly || files) {
        sinks.push_back({"output" + noun, output.OutputTableName});
    }
    sinks.push_back({"error" + noun, output.ErrorTableName});
    for (const std::string& list : lists) {
        sinks.push_back({"list" + noun, list});
    }
    return sinks;
}

// The file a path names once links and "." and ".." are resolved, also when it does not exist yet.
std::filesystem::path Resolved(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ignored);
    return resolved.empty() ? std::filesystem::absolute(path, ignored) : resolved;
}

} // namespace

std::vector<std::string> SinkProblems(const odbc::Connection& connection, const Configuration& config,
                                      const OutputConfiguration& output,
                                      const std::vector<std::string>& lists) {
    std::vector<std::string> problems;
    const bool files = output.WriteToTextFiles != 0;
    const std::vector<Sink> sinks = Sinks(output, lists, files);
    const odbc::NameRules rules = files ? odbc::NameRules{} : odbc::ReadNameRules(connection);
    const auto same = [&](const std::string& a, const std::string& b) {
        if (a.empty() || b.empty()) {
            return false;
        }
        return files ? Resolved(a) == Resolved(b) : rules.Same(a, b);
    };
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        for (std::size_t j = i + 1; j < sinks.size(); ++j) {
            if (same(sinks[i].Name, sinks[j].Name)) {
                problems.push_back("The " + sinks[i].Kind + " " + sinks[i].Name + " and the " +
                                   sinks[j].Kind + " " + sinks[j].Name +
                                   " are one and the same; each needs its own" +
                                   (files ? " file." : " table."));
            }
        }
    }
    if (files) {
        for (const Sink& sink : sinks) {
            const std::filesystem::path folder = std::filesystem::path(sink.Name).parent_path();
            std::error_code ignored;
            if (!sink.Name.empty() && !folder.empty() && !std::filesystem::is_directory(folder, ignored)) {
                problems.push_back("The folder " + folder.string() + " of the " + sink.Kind + " " +
                                   sink.Name + " does not exist.");
            }
        }
        return problems;
    }
    const std::string& input = config.InputTableName.Value;
    for (const Sink& sink : sinks) {
        if (same(sink.Name, input)) {
            problems.push_back("The " + sink.Kind + " " + sink.Name + " is the input table " + input +
                               "; a job never writes into its input table.");
        }
        if (rules.MaxTableName != 0 && sink.Name.size() > rules.MaxTableName) {
            problems.push_back("The " + sink.Kind + " name " + sink.Name + " is " +
                               std::to_string(sink.Name.size()) +
                               " bytes long; the database keeps table names of at most " +
                               std::to_string(rules.MaxTableName) + " bytes.");
        }
    }
    if (rules.MaxColumnName != 0 && output.OutputType != output_type::ErrorsOnly) {
        for (const OutputFieldPtr& field : output.SelectedFields) {
            if (field->Name.size() > rules.MaxColumnName) {
                problems.push_back("The output field name " + field->Name + " is " +
                                   std::to_string(field->Name.size()) +
                                   " bytes long; the database keeps column names of at most " +
                                   std::to_string(rules.MaxColumnName) + " bytes.");
            }
        }
    }
    return problems;
}

} // namespace qeltraq
