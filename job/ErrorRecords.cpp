/*
 * Holds the rules that every reader of error records shares: the code columns before the input
 * values, how a record id is read, and which raw lines are blank.
 */
#include "job/ErrorRecords.h"

#include "batch/FunctionFacts.h"

#include <charconv>

namespace qeltraq {

std::vector<std::string> ErrorCodeColumnNames(const Configuration& config) {
    const FunctionFacts* facts = FindFunction(config.FunctionId.Value);
    // The function with two return codes gets five columns instead of three.
    if (facts != nullptr && facts->TwoReturnCodes()) {
        return {"GRC", "ReasonCode", "GRC2", "ReasonCode2", "BadRecordId"};
    }
    return {"GRC", "ReasonCode", "BadRecordId"};
}

bool ParseRecordId(const std::string& text, std::uint32_t& id) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, id);
    // The check on at rejects trailing text such as "12a"; a value past 32 bits, such as
    // 4294967296, is an error.
    return error == std::errc{} && at == end && !text.empty();
}

bool IsBlankLine(const std::string& raw) {
    return raw == "\n" || raw == "\r\n" || raw == "\r";
}

} // namespace qeltraq
