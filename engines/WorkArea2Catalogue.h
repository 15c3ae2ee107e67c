#pragma once
// Work Area 2 catalogues written as tables: one row per offered field, or per run of numbered fields.

#include "config/OutputField.h"

#include <cstdint>
#include <span>

namespace qeltraq {

// One field, or a run of `Count` numbered fields: the name's "%u" becomes 1, 2, ... and each field lies
// `Stride` bytes (by default its own length) after the one before.
struct WorkArea2Entry {
    const char* Name;
    std::int32_t Offset;
    std::int32_t Length;
    std::int32_t Count = 1;
    std::int32_t Stride = 0;
    // Offered only when the MORV data are requested.
    bool Morv = false;
};

// Appends the fields of the entries, in order. Entries marked MORV are skipped unless `morv`.
void AppendWorkArea2Entries(OutputFieldList& fields, std::span<const WorkArea2Entry> entries, bool morv);

} // namespace qeltraq
