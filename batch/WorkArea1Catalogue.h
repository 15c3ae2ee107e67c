#pragma once
// The Work Area 1 reply fields offered for output, the same 51 for every function.

#include "config/OutputField.h"

namespace qeltraq {

// Appends the 51 Work Area 1 fields, in catalogue order, to the list.
void AppendWorkArea1Fields(OutputFieldList& fields);

} // namespace qeltraq
