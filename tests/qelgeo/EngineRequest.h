/*
 * Wraps one call to the Qelgeo entry point in a test object that owns both work areas. Tests fill
 * inputs by named field, call Run, then read outputs back from the same buffers. Each setter
 * returns the object itself so calls chain, and only fields set before Run reach the engine.
 */
#pragma once
// A request to the engine library as the batch program makes it: Work Area 1 blanked, the function code and
// the fixed indicator set, then input fields written; Work Area 2 of exactly the function's size.

#include "batch/FunctionFacts.h"
#include "batch/WorkArea1.h"
#include "qelgeo/Qelgeo.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qelgeo_test {

namespace wa1 = qeltraq::wa1;

// Zero when the code is unknown or its facts say Work Area 2 is not passed; Run then hands the
// engine a null pointer in place of a buffer.
inline std::size_t WorkArea2Size(std::string_view code) {
    const qeltraq::FunctionFacts* facts = qeltraq::FindFunctionByCode(code);
    return facts != nullptr && facts->PassWorkArea2 ? facts->WorkArea2Size : 0;
}

class EngineRequest {
  public:
    explicit EngineRequest(std::string_view code) : code_(code) {
        wa1_.fill(' ');
        Set(wa1::IN_FunctionCode, code);
        Set(wa1::IN_FixedIndicator, "P");
        wa2_.assign(WorkArea2Size(code), '\0');
    }

    // Copies at most f.Length characters and leaves the rest of the field as it was. A short value
    // therefore keeps the constructor's blanks after it, and a longer one is cut. For example,
    // "12" written into a seven-wide field gives "12" followed by five blanks.
    EngineRequest& Set(wa1::Field f, std::string_view value) {
        for (std::size_t i = 0; i < value.size() && i < f.Length; ++i) {
            wa1_[f.Offset + i] = value[i];
        }
        return *this;
    }
    EngineRequest& Street(unsigned u, std::string_view name, std::string_view borough) {
        Set(wa1::StreetIn(wa1::IN_STREET1_StreetName, u), name);
        return Set(wa1::StreetIn(wa1::IN_STREET1_BoroughCode, u), borough);
    }
    EngineRequest& Code(unsigned u, std::string_view code, std::string_view borough) {
        Set(wa1::StreetIn(wa1::IN_STREET1_StreetCode, u), code);
        return Set(wa1::StreetIn(wa1::IN_STREET1_BoroughCode, u), borough);
    }
    EngineRequest& Address(std::string_view house, std::string_view street, std::string_view borough) {
        Set(wa1::IN_HouseNumberDisplay, house);
        return Street(1, street, borough);
    }

    EngineRequest& Run() {
        Qelgeo(wa1_.data(), wa2_.empty() ? nullptr : wa2_.data());
        return *this;
    }

    // Returns the field with its padding; pass the result to Text to drop the trailing blanks.
    std::string Get(wa1::Field f) const { return std::string(wa1_.data() + f.Offset, f.Length); }
    std::string Area2(std::size_t offset, std::size_t length) const {
        return std::string(wa2_.data() + offset, length);
    }
    std::string Grc() const { return Get(wa1::GRC); }
    std::string Grc2() const { return Get(wa1::GRC_2); }
    // Only the first byte at ReasonCode's offset is read, as a single character.
    char Reason() const { return wa1_[wa1::ReasonCode.Offset]; }
    const std::vector<char>& WorkArea2() const { return wa2_; }
    const std::string& Code() const { return code_; }

  private:
    std::string code_;
    std::array<char, wa1::Size> wa1_{};
    std::vector<char> wa2_;
};

// A field's text without the trailing blanks.
inline std::string Text(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

} // namespace qelgeo_test
