/*
 * Turns a JobOutcome into a table of rows by return and reason code for people and into JSON for
 * scripts, and builds a one-line question about the column mapping when nearly every row was
 * rejected. Share, Percent and Shown serve all three, so the table, the JSON and the question give
 * the same shares of RowsProcessed.
 */
#include "cli/Summary.h"

#include "batch/FunctionFacts.h"
#include "batch/SettingFacts.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace qeltraq::cli {

namespace {

// Completed and Cancelled have their own names; every other end is "aborted".
const char* EndName(JobEnd end) {
    switch (end) {
    case JobEnd::Completed:
        return "completed";
    case JobEnd::Cancelled:
        return "cancelled";
    default:
        return "aborted";
    }
}

// A whole of zero gives 0.0 instead of a division by zero; 3 of 8 gives 37.5.
double Share(std::uint32_t part, std::uint32_t whole) {
    return whole == 0 ? 0.0 : 100.0 * part / whole;
}

// One decimal and a percent sign: 37.5 gives "37.5%".
std::string Percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", value);
    return text;
}

// A reason code of a blank shows as a blank between quotes, so that it is seen.
std::string Shown(const std::string& code) {
    // "  " becomes "'  '", and an empty code, which has no non-blank either, becomes "''".
    return code.find_first_not_of(' ') == std::string::npos ? "'" + code + "'" : code;
}

} // namespace

void PrintSummary(const JobOutcome& outcome, std::ostream& out) {
    // With no processed row there is no share to show, so nothing at all is printed.
    if (outcome.RowsProcessed == 0) {
        return;
    }
    out << "\nRows by return code and reason code:\n";
    char line[160];
    std::snprintf(line, sizeof line, "  %-6s %-6s %9s %7s  %s\n", "Return", "Reason", "Rows", "Share",
                  "Text");
    out << line;
    // One line per code pair, in RowsByCode's order; a pair with no entry in ReasonTexts gets an
    // empty text.
    for (const auto& [codes, rows] : outcome.RowsByCode) {
        const auto text = outcome.ReasonTexts.find(codes);
        std::snprintf(line, sizeof line, "  %-6s %-6s %9u %7s  ", Shown(codes.first).c_str(),
                      Shown(codes.second).c_str(), rows, Percent(Share(rows, outcome.RowsProcessed)).c_str());
        out << line << (text != outcome.ReasonTexts.end() ? text->second : std::string()) << '\n';
    }
    // Rejected rows are part of the processed ones, so accepted is their difference.
    const std::uint32_t accepted = outcome.RowsProcessed - outcome.RowsRejected;
    out << "Match rate: " << Percent(Share(accepted, outcome.RowsProcessed)) << " (" << accepted << " of "
        << outcome.RowsProcessed << " rows accepted)\n";
    // RowsBefore above zero marks a resumed run; RowsProcessed covers the whole job, so this run's
    // part is the difference.
    if (outcome.RowsBefore > 0) {
        out << "Resumed: this run answered " << outcome.RowsProcessed - outcome.RowsBefore
            << " rows; the stopped run had answered " << outcome.RowsBefore
            << ". The figures above are of the whole job.\n";
    }
    // "N records were processed." gives the count taken before the rows were read; a table that changed in
    // between (a view over changing rows) was read with another number of rows, and the figures above
    // count those. Said, so that the two numbers are not taken for the same rows.
    if (outcome.End == JobEnd::Completed && outcome.RowsCounted != outcome.RowsProcessed) {
        out << "Rows counted before the run: " << outcome.RowsCounted
            << "; rows read: " << outcome.RowsProcessed
            << ". The shares and the match rate are of the rows read.\n";
    }
}

// setting.Value is a zero-based column position: 1 with columns {"Id", "HouseNumber"} ends the
// line in "column 1 HouseNumber"; a negative or too large position gives "(no such column)". The
// setting's own name is used when no facts are known for it.
std::vector<std::string> ColumnMapping(const Function& engine, const std::vector<odbc::ColumnInfo>& columns) {
    std::vector<std::string> mapping;
    for (const ColumnSetting& setting : engine.ColumnSettings()) {
        const SettingFacts* facts = FindSetting(setting.Name);
        std::string line = (facts != nullptr ? std::string(facts->Meaning) : setting.Name) + " <- column " +
                           std::to_string(setting.Value);
        if (setting.Value >= 0 && static_cast<std::size_t>(setting.Value) < columns.size()) {
            line += " " + columns[static_cast<std::size_t>(setting.Value)].Name;
        } else {
            line += " (no such column)";
        }
        mapping.push_back(std::move(line));
    }
    return mapping;
}

std::string MappingQuestion(const JobOutcome& outcome, const std::vector<std::string>& mapping) {
    const std::uint64_t processed = outcome.RowsProcessed;
    // The products are taken in 64 bits so they cannot overflow; with 1000 rows, 900 rejected
    // gives 9000 <= 9000 and no question, while 901 rejected asks it.
    if (processed < 100 || std::uint64_t{outcome.RowsRejected} * 10 <= processed * 9 || mapping.empty()) {
        return {};
    }
    // The most common code among the rows that did not pass.
    const std::pair<std::string, std::string>* common = nullptr;
    std::uint32_t most = 0;
    for (const auto& [codes, rows] : outcome.RowsByCode) {
        // The strict comparison keeps the first pair met among equal counts.
        if (!IsPassingCode(codes.first) && rows > most) {
            common = &codes;
            most = rows;
        }
    }
    std::string line =
        Percent(Share(outcome.RowsRejected, outcome.RowsProcessed)) + " of the rows were rejected";
    if (common != nullptr) {
        const auto text = outcome.ReasonTexts.find(*common);
        line += ", most with return code " + Shown(common->first) + " reason code " + Shown(common->second);
        if (text != outcome.ReasonTexts.end() && !text->second.empty()) {
            line += " (" + text->second + ")";
        }
    }
    line += ". Are the columns mapped right?";
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        line += (i == 0 ? " " : ", ") + mapping[i];
    }
    return line + "\n";
}

// Shares are numbers here, not formatted text; rowsThisRun is RowsProcessed less RowsBefore, which
// is all of RowsProcessed for a run that was not resumed.
nlohmann::ordered_json SummaryJson(const JobOutcome& outcome) {
    nlohmann::ordered_json codes = nlohmann::ordered_json::array();
    for (const auto& [pair, rows] : outcome.RowsByCode) {
        const auto text = outcome.ReasonTexts.find(pair);
        codes.push_back({{"returnCode", pair.first},
                         {"reasonCode", pair.second},
                         {"rows", rows},
                         {"percent", Share(rows, outcome.RowsProcessed)},
                         {"text", text != outcome.ReasonTexts.end() ? text->second : std::string()}});
    }
    const std::uint32_t accepted = outcome.RowsProcessed - outcome.RowsRejected;
    return {{"end", EndName(outcome.End)},
            {"reason", StopReasonName(outcome.Reason)},
            {"rowsCounted", outcome.RowsCounted},
            {"rowsProcessed", outcome.RowsProcessed},
            {"rowsThisRun", outcome.RowsProcessed - outcome.RowsBefore},
            {"rowsAccepted", accepted},
            {"rowsRejected", outcome.RowsRejected},
            {"matchRate", Share(accepted, outcome.RowsProcessed)},
            {"elapsedSeconds", outcome.ElapsedSeconds},
            {"codes", codes}};
}

} // namespace qeltraq::cli
