/*
 * Expands Work Area 2 entries, in table order, into output fields appended to FIELDS. A run
 * becomes one field per number, each placed one stride further on. MORV entries are dropped unless
 * MORV is set.
 */
#include "engines/WorkArea2Catalogue.h"

#include <memory>
#include <string>

namespace qeltraq {

void AppendWorkArea2Entries(OutputFieldList& fields, std::span<const WorkArea2Entry> entries, bool morv) {
    for (const WorkArea2Entry& entry : entries) {
        if (entry.Morv && !morv) {
            continue;
        }
        const std::string name = entry.Name;
        const std::size_t mark = name.find("%u");
        // For Offset 10, Length 4, Count 3 and Stride 0, the fields start at 10, 14 and 18. A name
        // without "%u" is repeated unchanged for each number.
        const std::int32_t stride = entry.Stride != 0 ? entry.Stride : entry.Length;
        for (std::int32_t u = 1; u <= entry.Count; ++u) {
            const std::string numbered =
                mark == std::string::npos ? name
                                          : name.substr(0, mark) + std::to_string(u) + name.substr(mark + 2);
            fields.push_back(std::make_shared<const OutputField>(numbered, 2, entry.Offset + (u - 1) * stride,
                                                                 entry.Length));
        }
    }
}

} // namespace qeltraq
