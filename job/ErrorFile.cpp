/*
 * Splits an error file's text into records of comma-separated fields, keeping each record's bytes
 * and the line it starts on. ReadErrorFile reads the whole file, then calls Next until AtEnd. Next
 * gathers fields and hands any field that opens with a quote to Quoted. Both move the shared
 * cursor at_ and line counter line_, so a record's Raw is the slice between where Next began and
 * where it stopped. The first malformed record ends the read with its problem; the records before
 * it stay in the vector.
 */
#include "job/ErrorFile.h"

#include <fstream>
#include <sstream>

namespace qeltraq {

bool ErrorFileParser::Next(ErrorFileRecord& record, std::string& problem) {
    // Kept so that Raw can be cut from the text once the fields are read.
    const std::size_t start = at_;
    record.Line = line_;
    record.Fields.clear();
    for (;;) {
        std::string field;
        if (at_ < text_.size() && text_[at_] == '"') {
            if (!Quoted(field, record.Line, problem)) {
                return false;
            }
        } else {
            // An unquoted field runs to a comma, a carriage return or a line feed; a quote in its
            // middle is kept as an ordinary character.
            while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' && text_[at_] != '\r') {
                field += text_[at_++];
            }
        }
        record.Fields.push_back(std::move(field));
        // A comma always opens another field, so "a,b,\n" gives three fields, the last one empty.
        if (at_ < text_.size() && text_[at_] == ',') {
            ++at_;
            continue;
        }
        // A record ends at a line feed, also one written after a carriage return, or at the end of the
        // file.
        if (at_ < text_.size() && text_[at_] == '\r') {
            ++at_;
        }
        // Only a line feed or the end of the text may follow here, so a lone carriage return
        // inside a line, as in "a\rb", ends the read.
        if (at_ < text_.size() && text_[at_] != '\n') {
            problem = "line " + std::to_string(record.Line) + " has text after a closing quote";
            return false;
        }
        // At the end of the text without a line feed, line_ stays put and Raw ends without one.
        if (at_ < text_.size()) {
            ++at_;
            ++line_;
        }
        record.Raw = text_.substr(start, at_ - start);
        return true;
    }
}

bool ErrorFileParser::Quoted(std::string& field, std::size_t recordLine, std::string& problem) {
    // Steps past the opening quote.
    ++at_;
    for (;;) {
        if (at_ >= text_.size()) {
            problem = "the quote opened on line " + std::to_string(recordLine) + " is never closed";
            return false;
        }
        const char c = text_[at_++];
        if (c == '"') {
            // A doubled quote stands for one, so "a""b" gives a"b.
            if (at_ < text_.size() && text_[at_] == '"') {
                field += '"';
                ++at_;
                continue;
            }
            // A closing quote must be followed by a comma, a line end or the end of the text; that
            // character is left for Next.
            if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' && text_[at_] != '\r') {
                problem = "line " + std::to_string(line_) + " has text after a closing quote";
                return false;
            }
            return true;
        }
        // The field keeps its line feed, and the count goes on, so later records report the line
        // they really start on.
        if (c == '\n') {
            ++line_;
        }
        field += c;
    }
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& problem) {
    // Binary, so carriage returns reach the parser and Raw unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot be read";
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        problem = "cannot be read";
        return false;
    }
    text = bytes.str();
    return true;
}

bool ReadErrorFile(const std::string& path, std::vector<ErrorFileRecord>& records, std::string& problem) {
    std::string text;
    if (!ReadWholeFile(path, text, problem)) {
        return false;
    }
    // Cleared only once the file is read, so a file that cannot be read leaves the caller's
    // records as they were.
    records.clear();
    ErrorFileParser parser(std::move(text));
    while (!parser.AtEnd()) {
        ErrorFileRecord record;
        if (!parser.Next(record, problem)) {
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

} // namespace qeltraq
