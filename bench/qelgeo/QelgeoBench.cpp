// Calls per second of the engine library on one core for functions 1E, 1A and 3S on valid inputs, beside
// a baseline loop that prepares the same requests without calling the engine.

#include "batch/WorkArea1.h"
#include "qelgeo/City.h"
#include "qelgeo/Qelgeo.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace wa1 = qeltraq::wa1;
using Clock = std::chrono::steady_clock;

// Every workload, the baseline included, makes exactly this many calls, cycling through its
// request list as often as needed, so rates from lists of different lengths compare.
constexpr long CallsPerFunction = 2000000;

// One prepared first work area of Size bytes, filled with spaces; Put writes input fields into it,
// and any field never written stays blank.
struct Request {
    std::vector<char> Area = std::vector<char>(wa1::Size, ' ');
    void Put(wa1::Field f, const std::string& value) {
        // Copies at most the field's length and adds no terminator. A longer value is cut off, and
        // a shorter one leaves the rest of the field as spaces: "100" in a wider house number
        // field is followed by blanks.
        std::memcpy(Area.data() + f.Offset, value.data(), std::min(value.size(), f.Length));
    }
};

// One request per address range of the city, carrying its low house number, the first spelling of
// its street and the street's borough, under the given function code.
std::vector<Request> Addresses(const qelgeo::City& city, const char* code) {
    std::vector<Request> list;
    for (const qelgeo::AddressRange& r : city.Ranges) {
        const qelgeo::Street& street = city.Streets[static_cast<std::size_t>(r.Street)];
        Request q;
        q.Put(wa1::IN_FunctionCode, code);
        q.Put(wa1::IN_FixedIndicator, "P");
        q.Put(wa1::IN_HouseNumberDisplay, std::to_string(r.Low));
        q.Put(wa1::IN_STREET1_StreetName,
              city.Spellings[static_cast<std::size_t>(street.Spellings.front())].Name);
        q.Put(wa1::IN_STREET1_BoroughCode, std::to_string(street.Borough));
        list.push_back(std::move(q));
    }
    return list;
}

// One 3S request per street, with its first spelling and borough and no house number.
std::vector<Request> Stretches(const qelgeo::City& city) {
    std::vector<Request> list;
    for (const qelgeo::Street& street : city.Streets) {
        Request q;
        q.Put(wa1::IN_FunctionCode, "3S");
        q.Put(wa1::IN_FixedIndicator, "P");
        q.Put(wa1::IN_STREET1_StreetName,
              city.Spellings[static_cast<std::size_t>(street.Spellings.front())].Name);
        q.Put(wa1::IN_STREET1_BoroughCode, std::to_string(street.Borough));
        list.push_back(std::move(q));
    }
    return list;
}

// Runs the fixed workload: every call starts from a fresh copy of its request, as the batch program does.
double CallsPerSecond(const std::vector<Request>& requests, std::size_t wa2Size, bool callEngine,
                      long& failures) {
    std::vector<char> area1(wa1::Size);
    std::vector<char> area2(wa2Size);
    failures = 0;
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < CallsPerFunction; ++i) {
        // The index wraps modulo the list's size, so a list of 3 requests is used as 0, 1, 2, 0,
        // 1, ... across all calls.
        const Request& q = requests[static_cast<std::size_t>(i) % requests.size()];
        // Restores the area from the prepared request before every call, because the engine's
        // results land in the same area and are read back below.
        std::memcpy(area1.data(), q.Area.data(), wa1::Size);
        if (callEngine) {
            Qelgeo(area1.data(), area2.data());
            // A call counts as failed when either of the two bytes of the GRC field is not '0'.
            failures += area1[wa1::GRC.Offset] != '0' || area1[wa1::GRC.Offset + 1] != '0';
        } else {
            // The baseline only reads one copied byte. Every request here has a function code, so
            // this count stays 0.
            failures += area1[wa1::IN_FunctionCode.Offset] == '\0';
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The rate is calls over elapsed seconds: 2,000,000 calls in 4 s give 500,000 per second.
    return static_cast<double>(CallsPerFunction) / seconds;
}

} // namespace

int main() {
    const qelgeo::City& city = qelgeo::City::Instance();
    char wa1Warm[wa1::Size];
    std::memset(wa1Warm, ' ', sizeof wa1Warm);
    Qelgeo(wa1Warm, nullptr); // builds the engine's city outside the timed loops

    struct Workload {
        const char* Function;
        std::vector<Request> Requests;
        std::size_t Wa2Size;
    };
    // Each function's request list with the size of the second work area its calls get; that area
    // is allocated once per workload and reused by every call.
    const Workload workloads[] = {
        {"1E", Addresses(city, "1E"), 1500},
        {"1A", Addresses(city, "1A"), 17750},
        {"3S", Stretches(city), 19274},
    };
    long failures = 0;
    // The baseline uses the 1E requests. Its failure count is overwritten by each later
    // CallsPerSecond call.
    const double baseline = CallsPerSecond(workloads[0].Requests, 1500, false, failures);
    std::printf("%ld calls per function on one core\n", CallsPerFunction);
    std::printf("%-10s %14.0f requests/s (request copy only)\n", "baseline", baseline);
    for (const Workload& w : workloads) {
        const double rate = CallsPerSecond(w.Requests, w.Wa2Size, true, failures);
        // The percentage of baseline: 250,000 calls/s against 5,000,000 requests/s prints 5.0%.
        std::printf("%-10s %14.0f calls/s    %5.1f%% of baseline, %ld not \"00\"\n", w.Function, rate,
                    100.0 * rate / baseline, failures);
    }
    return 0;
}
