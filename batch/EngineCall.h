#pragma once
// The one way the program reaches the geocoding engine: a function pointer given to each job, so that
// several jobs (and tests with scripted engines) can live in one process.

namespace qeltraq {

using EngineCall = void (*)(char* workArea1, char* workArea2);

// Qelgeo of the engine library, linked by its soname.
EngineCall QelgeoCall();

} // namespace qeltraq
