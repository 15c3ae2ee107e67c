// A stand-in engine library with the soname of the reference engine: it accepts every request and says so
// in WA1_Message, so a test can tell which library the program loaded.

#include <cstring>

extern "C" __attribute__((visibility("default"))) void Qelgeo(char* wa1, char*) {
    std::memcpy(wa1 + 716, "00", 2);
    const char message[] = "ANSWERED BY THE OTHER ENGINE";
    std::memset(wa1 + 718, ' ', 80);
    std::memcpy(wa1 + 718, message, sizeof message - 1);
}
