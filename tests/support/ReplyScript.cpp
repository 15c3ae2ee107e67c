/*
 * Scripts a geocoding engine for tests. ScriptedEngine records each Work Area 1 it receives, then
 * picks the reply for the current call from the shared script returned by Replies. It writes that
 * reply's return and reason codes into Work Area 1 and its byte patches into Work Area 2. Request
 * builds a blank 1200-byte Work Area 1 that a test can compare with the recorded requests.
 */
#include "tests/support/ReplyScript.h"

#include "batch/WorkArea1.h"

#include <algorithm>
#include <cstring>

namespace qeltraq::test {

ReplyScript& Replies() {
    static ReplyScript script;
    return script;
}

void ScriptedEngine(char* workArea1, char* workArea2) {
    ReplyScript& script = Replies();
    // The copy is taken before the reply's codes overwrite the area, so it holds the request
    // exactly as it arrived.
    script.Requests.emplace_back(workArea1, wa1::Size);
    // With three replies, calls 0, 1 and 2 take replies 0, 1 and 2, and every later call takes
    // reply 2.
    const Reply reply = script.Replies.empty()
                            ? Reply{}
                            : script.Replies[std::min<std::size_t>(static_cast<std::size_t>(script.Calls),
                                                                   script.Replies.size() - 1)];
    ++script.Calls;
    std::memcpy(workArea1 + wa1::GRC.Offset, reply.Grc.data(), 2);
    workArea1[wa1::ReasonCode.Offset] = reply.Reason[0];
    std::memcpy(workArea1 + wa1::GRC_2.Offset, reply.Grc2.data(), 2);
    workArea1[wa1::ReasonCode_2.Offset] = reply.Reason2[0];
    if (workArea2 != nullptr) {
        for (const auto& [offset, bytes] : reply.WorkArea2) {
            std::memcpy(workArea2 + offset, bytes.data(), bytes.size());
        }
    }
}

std::string Request(const std::vector<std::pair<std::size_t, std::string>>& bytes) {
    std::string request(1200, ' ');
    for (const auto& [offset, text] : bytes) {
        // An offset beyond 1200 throws std::out_of_range, and text that runs past the end makes
        // the request longer than 1200 bytes.
        request.replace(offset, text.size(), text);
    }
    return request;
}

} // namespace qeltraq::test
