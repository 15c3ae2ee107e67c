/*
 * Exported C entry point that passes both work areas straight to the dispatcher.
 */
#include "Qelgeo.h"

#include "Dispatcher.h"

extern "C" __attribute__((visibility("default"))) void Qelgeo(char* wa1, char* wa2) {
    qelgeo::Dispatcher::Call(wa1, wa2);
}
