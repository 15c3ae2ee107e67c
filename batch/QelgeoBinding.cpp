// Kept in a unit of its own so that only programs that call the real engine link the library.
#include "batch/EngineCall.h"

extern "C" void Qelgeo(char* wa1, char* wa2);

namespace qeltraq {

EngineCall QelgeoCall() {
    return &Qelgeo;
}

} // namespace qeltraq
