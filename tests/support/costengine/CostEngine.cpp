// A stand-in engine library with the soname of the reference engine, for measuring and for failures: each
// call first spends a set time, as a production engine's name normalisation and look-ups do, then answers as
// the reference engine does. Set by the environment of the process that loads it:
//
//   QELTRAQ_TEST_ENGINE_MICROSECONDS=N   spin N microseconds per call (0 by default)
//   QELTRAQ_TEST_ENGINE_CRASH_ON=TEXT    a request that holds TEXT crashes the process (SIGSEGV)
//   QELTRAQ_TEST_ENGINE_HANG_ON=TEXT     a request that holds TEXT never returns

#include "Dispatcher.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

struct Settings {
    std::chrono::microseconds Cost{0};
    std::string CrashOn;
    std::string HangOn;
};

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

const Settings& TheSettings() {
    static const Settings settings = [] {
        Settings s;
        s.Cost = std::chrono::microseconds(std::atoll(Variable("QELTRAQ_TEST_ENGINE_MICROSECONDS").c_str()));
        s.CrashOn = Variable("QELTRAQ_TEST_ENGINE_CRASH_ON");
        s.HangOn = Variable("QELTRAQ_TEST_ENGINE_HANG_ON");
        return s;
    }();
    return settings;
}

bool Holds(const char* wa1, const std::string& text) {
    constexpr std::size_t RequestBytes = 1200;
    return !text.empty() && std::string_view(wa1, RequestBytes).find(text) != std::string_view::npos;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void Qelgeo(char* wa1, char* wa2) {
    const Settings& settings = TheSettings();
    if (wa1 != nullptr && Holds(wa1, settings.CrashOn)) {
        std::raise(SIGSEGV);
    }
    if (wa1 != nullptr && Holds(wa1, settings.HangOn)) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }
    if (settings.Cost.count() > 0) {
        // Busy, as an engine's own work is: a sleep would leave the core to the other workers.
        const auto until = std::chrono::steady_clock::now() + settings.Cost;
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    qelgeo::Dispatcher::Call(wa1, wa2);
}
