// Random and mutated Work Area 1 records for every function, run under AddressSanitizer and
// UndefinedBehaviorSanitizer: Work Area 2 is allocated at exactly the function's size (or passed as null),
// so any write past it, any read of uninitialised state or any undefined operation stops the test.

#include "EngineRequest.h"

#include <gtest/gtest.h>

#include <random>

namespace qelgeo_test {
namespace {

const char* const Codes[] = {"1 ", "1E", "1N", "1A", "BL", "BN", "1B", "AP",
                             "2W", "3 ", "3C", "3S", "D ", "DG", "DN"};

// Requests that reach deep into each function, to be mutated.
std::vector<EngineRequest> Seeds() {
    std::vector<EngineRequest> seeds;
    for (const char* code : Codes) {
        for (const char* mode : {" ", "X"}) {
            EngineRequest r(code);
            r.Address("125", "1 STREET", "1").Street(2, "ALDER AVENUE", "1").Street(3, "DOGWOOD AVENUE", "1");
            r.Set(wa1::IN_ModeSwitch, mode)
                .Set(wa1::IN_AuxSegmentsFlag, "Y")
                .Set(wa1::IN_MorvRequestFlag, "Y");
            r.Set(wa1::IN_BBL, "1001010003")
                .Set(wa1::IN_BIN, "1000002")
                .Set(wa1::IN_CrossStreetNamesFlag, "E");
            seeds.push_back(r);
            EngineRequest c(code);
            c.Code(1, "2003001", "3")
                .Code(2, "3001001", "3")
                .Code(3, "10070", "3")
                .Set(wa1::IN_ModeSwitch, mode);
            c.Set(wa1::IN_NodeId, mode[0] == 'X' ? "0300303" : "").Set(wa1::IN_BinListFlag, "L");
            seeds.push_back(c);
        }
    }
    return seeds;
}

class Fuzzer {
  public:
    explicit Fuzzer(unsigned seed) : random_(seed) {}

    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

    char AnyByte() {
        static const char interesting[] = " 0123456789ACDEFLNPRSWXYZacxz'-\t";
        return Below(3) == 0 ? static_cast<char>(Below(256)) : interesting[Below(sizeof interesting - 1)];
    }

    // One request: wholly random, or a seed with some bytes or fields changed.
    std::vector<char> Next(const std::vector<EngineRequest>& seeds, std::string& code) {
        code = Codes[Below(std::size(Codes))];
        std::vector<char> area(wa1::Size, ' ');
        const std::size_t kind = Below(4);
        if (kind == 0) {
            for (char& c : area) {
                c = AnyByte();
            }
        } else {
            const EngineRequest& seed = seeds[Below(seeds.size())];
            const std::string bytes = seed.Get({0, wa1::Size});
            area.assign(bytes.begin(), bytes.end());
            const std::size_t changes = 1 + Below(kind == 3 ? 40 : 6);
            for (std::size_t i = 0; i < changes; ++i) {
                if (Below(2) == 0) {
                    area[2 + Below(328)] = AnyByte(); // somewhere in the request fields
                } else {
                    const std::size_t at = 2 + Below(300);
                    const std::size_t length = 1 + Below(16);
                    for (std::size_t k = at; k < at + length && k < 330; ++k) {
                        area[k] = static_cast<char>('0' + Below(10));
                    }
                }
            }
        }
        if (Below(20) != 0) {
            area[0] = code[0];
            area[1] = code[1];
        } else {
            code = std::string(area.data(), 2);
        }
        return area;
    }

  private:
    std::mt19937_64 random_;
};

TEST(Robustness, RandomAndMutatedRequestsStayInsideTheirAreas) {
    const std::vector<EngineRequest> seeds = Seeds();
    Fuzzer fuzzer(19740211);
    constexpr int Calls = 120000;
    int answered = 0;
    for (int i = 0; i < Calls; ++i) {
        std::string code;
        std::vector<char> area1 = fuzzer.Next(seeds, code);
        const std::vector<char> request(area1.begin(), area1.begin() + 360);
        const std::size_t size = WorkArea2Size(code);
        // Exactly the function's size on the heap, so one byte past it is caught; sometimes no area at all.
        std::vector<char> area2(size);
        const bool passArea = size > 0 && fuzzer.Below(5) != 0;
        Qelgeo(area1.data(), passArea ? area2.data() : nullptr);
        ASSERT_TRUE(std::equal(request.begin(), request.end(), area1.begin()))
            << "request changed, call " << i;
        const char g0 = area1[wa1::GRC.Offset];
        const char g1 = area1[wa1::GRC.Offset + 1];
        ASSERT_TRUE(g0 >= '0' && g0 <= '9' && g1 >= '0' && g1 <= '9') << "no return code, call " << i;
        answered += g0 == '0' && (g1 == '0' || g1 == '1');
    }
    // The mutations keep enough requests valid that the deep paths ran too.
    EXPECT_GT(answered, Calls / 50);
}

} // namespace
} // namespace qelgeo_test
