#pragma once
// The one way the program reaches the geocoding engine: a function pointer that programs bind to the engine
// library at start and tests bind to a scripted engine.

namespace qeltraq {

using EngineCall = void (*)(char* workArea1, char* workArea2);

// The engine the common part of ProcessRecord calls; null until bound.
EngineCall& Engine();

// Binds Engine() to Qelgeo of the engine library (linked by its soname).
void BindQelgeo();

} // namespace qeltraq
