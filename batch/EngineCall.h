#pragma once
// The one way the program reaches the geocoding engine: a function pointer given to each job, so that
// several jobs (and tests with scripted engines) can live in one process.

#include <string>

namespace qeltraq {

using EngineCall = void (*)(char* workArea1, char* workArea2);

// Qelgeo of the engine library, linked by its soname.
EngineCall QelgeoCall();
// The folder of the engine library this process loaded; empty when the loader does not say.
std::string QelgeoLibraryFolder();

} // namespace qeltraq
