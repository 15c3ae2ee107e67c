// Kept apart from EngineCall.cpp so that only programs that bind the real engine link the library.
#include "batch/EngineCall.h"

extern "C" void Qelgeo(char* wa1, char* wa2);

namespace qeltraq {

void BindQelgeo() {
    Engine() = &Qelgeo;
}

} // namespace qeltraq
