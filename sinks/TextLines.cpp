/*
 * Builds one output or error line into the caller's string, clearing it first, with every field
 * passed through AppendQuoted, commas between fields and no line feed added.
 */
#include "sinks/TextLines.h"

#include "batch/FunctionFacts.h"
#include "sinks/SqlValue.h"

namespace qeltraq {

void MakeOutputLine(std::string& line, const Function& function, const OutputFieldList& fields,
                    const Row& row, std::uint32_t recordId) {
    line.clear();
    AppendQuoted(line, std::to_string(recordId));
    for (const OutputFieldPtr& field : fields) {
        line += ',';
        // WorkArea 1 or 2 takes a slice of that work area by Offset and Length; any other value
        // takes a row column numbered from 1, so ColumnNumber 3 reads row[2].
        switch (field->WorkArea) {
        case 1:
            AppendQuoted(line, WorkAreaText(function.WorkArea1(), field->Offset, field->Length));
            break;
        case 2:
            AppendQuoted(line, WorkAreaText(function.WorkArea2(), field->Offset, field->Length));
            break;
        default:
            AppendQuoted(line, row[static_cast<std::size_t>(field->ColumnNumber - 1)]);
            break;
        }
    }
}

void MakeErrorLine(std::string& line, const Function& function, const Row& row, std::uint32_t recordId) {
    line.clear();
    AppendQuoted(line, function.Field1(wa1::GRC));
    line += ',';
    AppendQuoted(line, function.Field1(wa1::ReasonCode));
    line += ',';
    // In the text form the two-code function is recognised by the code the engine left in Work Area 1.
    if (PassRuleOfCode(function.Field1(wa1::IN_FunctionCode)) == PassRule::EitherCode) {
        AppendQuoted(line, function.Field1(wa1::GRC_2));
        line += ',';
        AppendQuoted(line, function.Field1(wa1::ReasonCode_2));
        line += ',';
    }
    // The record id follows the codes, then every row value in column order.
    AppendQuoted(line, std::to_string(recordId));
    for (const std::string& value : row) {
        line += ',';
        AppendQuoted(line, value);
    }
}

} // namespace qeltraq
