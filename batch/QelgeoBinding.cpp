// Kept in a unit of its own so that only programs that call the real engine link the library.
#include "batch/EngineCall.h"

#include <dlfcn.h>
#include <filesystem>

extern "C" void Qelgeo(char* wa1, char* wa2);

namespace qeltraq {

EngineCall QelgeoCall() {
    return &Qelgeo;
}

std::string QelgeoLibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Qelgeo), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::error_code error;
    const std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::string() : library.parent_path().string();
}

} // namespace qeltraq
