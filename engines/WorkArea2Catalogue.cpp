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
        if (mark == std::string::npos) {
            fields.push_back(std::make_shared<const OutputField>(name, 2, entry.Offset, entry.Length));
            continue;
        }
        for (int u = 1; u <= 5; ++u) {
            const std::string numbered = name.substr(0, mark) + std::to_string(u) + name.substr(mark + 2);
            fields.push_back(std::make_shared<const OutputField>(
                numbered, 2, entry.Offset + (u - 1) * entry.Length, entry.Length));
        }
    }
}

} // namespace qeltraq
