#pragma once
// Work Area 2 catalogues written as tables: one row per offered field, or per run of numbered fields.

#include "config/OutputField.h"

#include <cstdint>
#include <span>

namespace qeltraq {

struct WorkArea2Entry {
    const char* Name;
    std::int32_t Offset;
    std::int32_t Length;
    // Offered only when the MORV data are requested.
    bool Morv = false;
};

// Appends one work-area-2 field per entry, in order. A name holding "%u" stands for five fields numbered
// 1 to 5, each one field length after the one before. Entries marked MORV are skipped unless `morv`.
void AppendWorkArea2Entries(OutputFieldList& fields, std::span<const WorkArea2Entry> entries, bool morv);

} // namespace qeltraq
