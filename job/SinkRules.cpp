/*
 * Checks a job's sinks before anything is written. FirstUnopenableFile finds the first text file
 * whose folder is missing or not a folder, and SinkProblems gathers one message per broken rule.
 * Both walk the list from Sinks, which names the output, error and list destinations with the kind
 * words the messages use. In file mode, names are compared as resolved paths and against the
 * database's own file. In table mode they are compared by the database's NameRules, against the
 * input table and against its name length limits.
 */
#include "job/SinkRules.h"

#include "batch/FunctionFacts.h"
#include "odbc/Dialect.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace qeltraq {

namespace {

struct Sink {
    std::string Kind; // "output table", "error file", ...
    std::string Name;
};

std::vector<Sink> Sinks(const OutputConfiguration& output, const std::vector<std::string>& lists,
                        bool files) {
    // In table mode an errors-only job has no output table, so it is left out. In file mode the
    // output file is always listed.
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
    // weakly_canonical resolves the part of the path that exists and appends the rest. When it
    // fails it returns an empty path, and absolute at least makes relative and absolute spellings
    // comparable.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ignored);
    return resolved.empty() ? std::filesystem::absolute(path, ignored) : resolved;
}

// What creating a file in FOLDER fails with because of the folder, as the platform would say it; 0 when
// the folder is there. A path through a plain file fails with ENOTDIR, a missing one with ENOENT.
int FolderCause(const std::filesystem::path& folder) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder. A plain file in the folder's
    // place gives ENOTDIR.
    if (::stat(folder.c_str(), &info) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// Two columns of one name in the output table: the table's own RecordId (written without quotes, so that
// every database folds it as it likes: compared ignoring case) and one column per selected field. The
// database would refuse the table only after the old one is dropped. One pass, as a job may select very
// many fields.
std::optional<std::string> DuplicateColumn(const OutputConfiguration& output, const odbc::NameRules& rules) {
    const std::string own = "RecordId";
    const auto key = [](const std::string& name, bool ignoreCase) {
        std::string folded = name;
        if (ignoreCase) {
            std::transform(folded.begin(), folded.end(), folded.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        return folded;
    };
    std::unordered_map<std::string, std::size_t> seen;
    const std::vector<OutputFieldPtr>& fields = output.SelectedFields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i]) {
            continue;
        }
        const std::string& name = fields[i]->Name;
        // This check comes before the map, so a field named recordid clashes with the table's own
        // column even where the database keeps case.
        if (key(name, true) == key(own, true)) {
            return "The output field " + name + " would be a second column " + own + " of the output table " +
                   output.OutputTableName + "; the table begins with its own " + own + " column.";
        }
        // try_emplace keeps the index of the first field with a key. Fields 2 and 7 both named Zip
        // thus give "selected twice (entries 2 and 7 ...)".
        const auto [first, inserted] = seen.try_emplace(key(name, rules.IgnoreCase), i);
        if (!inserted) {
            const std::string& before = fields[first->second]->Name;
            return (before == name ? "The output field " + name + " is selected twice"
                                   : "The output fields " + before + " and " + name + " name one column") +
                   " (entries " + std::to_string(first->second) + " and " + std::to_string(i) +
                   " of SelectedFields): the output table " + output.OutputTableName +
                   " cannot have two columns of one name. Select each field once.";
        }
    }
    return std::nullopt;
}

} // namespace

std::string UnopenableFile::Problem() const {
    const std::string where = "The folder " + Folder + " of the " + Kind + " " + Path;
    // A missing folder gets its own wording; any other cause is spelled out by strerror.
    if (Cause == ENOENT) {
        return Failure + " " + where + " does not exist.";
    }
    return Failure + " " + where + " cannot hold it: " + std::strerror(Cause) + ".";
}

std::optional<UnopenableFile> FirstUnopenableFile(const Configuration& config,
                                                  const OutputConfiguration& output,
                                                  const std::vector<std::string>& lists) {
    if (output.WriteToTextFiles == 0) {
        return std::nullopt;
    }
    const FunctionFacts* facts = FindFunction(config.FunctionId.Value);
    // For an unknown function the list failure uses the FileKind of a default ListFacts.
    const std::string listFailure =
        "Could not open " + config.FunctionId.Value + " " +
        std::string(facts != nullptr ? facts->List.FileKind : ListFacts{}.FileKind) + ".";
    for (const Sink& sink : Sinks(output, lists, true)) {
        const std::filesystem::path folder = std::filesystem::path(sink.Name).parent_path();
        // A bare file name has no parent path, so its folder is not checked; an empty name is
        // skipped as well.
        if (sink.Name.empty() || folder.empty()) {
            continue;
        }
        // Only the first failing sink is returned, in Sinks' order: output, error, then the lists.
        if (const int cause = FolderCause(folder); cause != 0) {
            const std::string failure = sink.Kind == "output file"  ? "Could not open output file."
                                        : sink.Kind == "error file" ? "Could not open error file."
                                                                    : listFailure;
            return UnopenableFile{failure, sink.Kind, sink.Name, folder.string(), cause};
        }
    }
    return std::nullopt;
}

std::vector<std::string> SinkProblems(const odbc::Connection& connection, const Configuration& config,
                                      const OutputConfiguration& output,
                                      const std::vector<std::string>& lists) {
    std::vector<std::string> problems;
    const bool files = output.WriteToTextFiles != 0;
    const std::vector<Sink> sinks = Sinks(output, lists, files);
    const odbc::NameRules rules = files ? odbc::NameRules{} : odbc::ReadNameRules(connection);
    const auto same = [&](const std::string& a, const std::string& b) {
        // An empty name matches nothing, so two unset sinks are not reported as one.
        if (a.empty() || b.empty()) {
            return false;
        }
        return files ? Resolved(a) == Resolved(b) : rules.Same(a, b);
    };
    // Every pair is compared once, so three sinks of one name give three messages.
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
        // Compared by the file system's identity, without opening the database file (which would give up
        // the process's SQLite locks on it).
        const std::string own = odbc::Dialect::Of(connection).DatabaseFile(connection);
        for (const Sink& sink : sinks) {
            std::error_code missing;
            // With an empty own file there is nothing to compare. A sink file that does not exist
            // yet is not equivalent, and failures are absorbed by the error code.
            if (!own.empty() && !sink.Name.empty() && std::filesystem::equivalent(sink.Name, own, missing)) {
                problems.push_back("The " + sink.Kind + " " + sink.Name +
                                   " is the job's database file; a job never writes over its database.");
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
        // A limit of 0 turns the check off; lengths are counted in bytes.
        if (rules.MaxTableName != 0 && sink.Name.size() > rules.MaxTableName) {
            problems.push_back("The " + sink.Kind + " name " + sink.Name + " is " +
                               std::to_string(sink.Name.size()) +
                               " bytes long; the database keeps table names of at most " +
                               std::to_string(rules.MaxTableName) + " bytes.");
        }
    }
    // Column checks apply only when an output table is written, which an errors-only job does not
    // do.
    if (output.OutputType != output_type::ErrorsOnly) {
        if (std::optional<std::string> twice = DuplicateColumn(output, rules)) {
            problems.push_back(std::move(*twice));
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
