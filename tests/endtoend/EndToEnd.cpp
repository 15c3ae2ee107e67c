/*
 * Runs the batch program and the sample-database maker through the shell, capturing their output
 * streams in temporary files. SampleJob owns a temporary directory and makes the database when it
 * is built. Make turns JSON into job files, and Run and Rerun always name job.TQI and job.TQO in
 * that directory, so both must be made before either is called.
 */
#include "tests/endtoend/EndToEnd.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace qeltraq::test {

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Quotes text for a POSIX shell. Each embedded ' closes the quote, adds an escaped quote and
// reopens, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

ProgramResult RunProgram(const std::string& commandLine) {
    TempDir capture;
    const std::string out = capture.File("out");
    const std::string err = capture.File("err");
    // Standard input comes from /dev/null, so a program that reads input sees end of file instead
    // of waiting.
    const std::string full = commandLine + " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
    const int raw = std::system(full.c_str());
    ProgramResult result;
    // A process ended by a signal is not WIFEXITED, so it reports -1 instead of an exit code.
    result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.Out = Slurp(out);
    result.Err = Slurp(err);
    return result;
}

// database_ is built from dir_, so dir_ must stay declared before database_ in the class.
SampleJob::SampleJob() : database_(dir_.File("sample.sqlite")) {
    const ProgramResult made = RunProgram(std::string(QELTRAQ_MAKE_SAMPLE) + " --out " + Quote(database_));
    if (made.Status != 0) {
        throw std::runtime_error("the sample database could not be made: " + made.Err);
    }
}

void SampleJob::Make(const std::string& json, const std::string& jobFile) const {
    const std::string jsonFile = dir_.File(jobFile + ".json");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // make reads it.
    std::ofstream(jsonFile, std::ios::binary) << json;
    const ProgramResult made =
        RunProgram(std::string(QELTRAQ_BATCH) + " make " + Quote(jsonFile) + " " + Quote(dir_.File(jobFile)));
    if (made.Status != 0) {
        throw std::runtime_error("make " + jobFile + " failed: " + made.Err);
    }
}

ProgramResult SampleJob::Run(const std::string& extraArguments, const std::string& environment) const {
    // The environment prefix comes first, so assignments such as LD_LIBRARY_PATH=x apply to the
    // batch command. Shell commands ending in ';' also work.
    return RunProgram(environment + " " + QELTRAQ_BATCH + " run --connect " + Quote(ConnectionString()) +
                      " --tqi " + Quote(dir_.File("job.TQI")) + " --tqo " + Quote(dir_.File("job.TQO")) +
                      " " + extraArguments);
}

ProgramResult SampleJob::Rerun() const {
    return RunProgram(std::string(QELTRAQ_BATCH) + " rerun --connect " + Quote(ConnectionString()) +
                      " --tqi " + Quote(dir_.File("job.TQI")) + " --tqo " + Quote(dir_.File("job.TQO")));
}

// Counts only line feeds, so a last line without one is not counted: "a\nb" gives 1.
std::size_t CountLines(const std::string& text) {
    std::size_t lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

} // namespace qeltraq::test
