#pragma once
// A text file taken up by a resumed run: cut back to the bytes the stopped run's progress record covers
// (whatever the stopped run wrote after that record, whole lines or a torn one, goes), then opened to add
// lines after them.

#include "sinks/TextFile.h"

#include <cstdint>
#include <string>

namespace qeltraq {

// False with the platform's cause in `error` when the file cannot be cut back or opened; ENODATA when it
// holds fewer than LENGTH bytes (something else cut it since).
bool CutBackAndAppend(TextFile& file, const std::string& path, std::uint64_t length, int& error);

} // namespace qeltraq
