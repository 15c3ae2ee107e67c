#pragma once
// Files that GDAL writes with every write, flush and close checked.
//
// GDAL's vector drivers (3.6) write through its virtual file layer and drop the answer of most writes and of
// the final close: on a full disk a GeoJSON file is cut short and the export still counts every feature. A
// path given as CheckedPath(path) reaches the same file through a handler of our own (a GDAL file system
// plugin) that buffers writes, writes them with write(2) to the last byte, and syncs and closes the file on
// close, keeping the first failure of any of them. An export reads Failure() once its datasets are closed.
// (GeoPackage files do not need it: SQLite checks its own writes, and reads its database through other
// handles while it writes.)

#include <string>

namespace qeltraq::gis {

// PATH (made absolute) under the checked handler's prefix.
std::string CheckedPath(const std::string& path);

// TEXT (a driver's message) with every checked path written as the plain path it stands for.
std::string WithoutCheckedPrefix(std::string text);

// Forgets the failures seen so far; called before an export writes its first file.
void ResetCheckedFailures();

// The first failure since the last reset, "PATH: No space left on device"; empty when every write, sync and
// close succeeded.
std::string CheckedFailure();

} // namespace qeltraq::gis
