#pragma once
// A geocoding engine that answers from a script of replies: return and reason codes into Work Area 1 and
// bytes into Work Area 2, and a record of every request it received.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qeltraq::test {

// One answer of the scripted engine: the return and reason codes it puts into Work Area 1, and bytes it
// writes into Work Area 2 at given offsets.
struct Reply {
    std::string Grc = "00";
    std::string Reason = " ";
    std::string Grc2 = "  ";
    std::string Reason2 = " ";
    std::vector<std::pair<std::size_t, std::string>> WorkArea2;
};

struct ReplyScript {
    std::vector<Reply> Replies;        // one per call, the last one repeated
    std::vector<std::string> Requests; // Work Area 1 as each call received it
    int Calls = 0;
};

// The script the engine answers from; reset by every EngineJob.
ReplyScript& Replies();
void ScriptedEngine(char* workArea1, char* workArea2);

// A 1200-byte request of blanks with the given bytes placed at their offsets.
std::string Request(const std::vector<std::pair<std::size_t, std::string>>& bytes);

} // namespace qeltraq::test
