/*
 * Fills the reply fields of work area 1 through a FieldWriter over the caller's buffer. It writes
 * the outcomes of the main and second results, the echoed street blocks with their names, a list
 * of street names and the two forms of the house number. Name output follows request options that
 * are read on every call (browse flag, compact form, name length), so the request must be in place
 * before any Put.
 */
#include "WorkArea1Reply.h"

namespace qelgeo {

namespace {

constexpr std::size_t ReplyStart = 360;

void PutField(const FieldWriter& w, wa1::Field f, std::string_view text) {
    w.Put(f.Offset, f.Length, text);
}

} // namespace

WorkArea1Reply::WorkArea1Reply(char* data, const City& city, const Request& request)
    : city_(city), request_(request), writer_(data, wa1::Size) {}

void WorkArea1Reply::Clear() const {
    // Blanks everything from ReplyStart to the end, leaving the request bytes before it as the
    // caller sent them.
    writer_.Blank(ReplyStart, wa1::Size - ReplyStart);
}

void WorkArea1Reply::PutOutcome(const Outcome& outcome) const {
    PutField(writer_, wa1::GRC, outcome.Grc);
    writer_.PutChar(wa1::ReasonCode.Offset, outcome.Reason);
    PutField(writer_, wa1::Message, outcome.Message);
    // GRC "01" also fills the warning code: the reason with a leading '0', so reason 'A' gives
    // "0A". Other codes leave the warning field untouched.
    if (outcome.Grc == "01") {
        const char warning[2] = {'0', outcome.Reason};
        PutField(writer_, wa1::WarningCode, {warning, 2});
    }
}

void WorkArea1Reply::PutOutcome2(const Outcome& outcome) const {
    PutField(writer_, wa1::GRC_2, outcome.Grc);
    writer_.PutChar(wa1::ReasonCode_2.Offset, outcome.Reason);
    PutField(writer_, wa1::Message_2, outcome.Message);
    if (outcome.Grc == "01") {
        const char warning[2] = {'0', outcome.Reason};
        PutField(writer_, wa1::WarningCode_2, {warning, 2});
    }
}

int WorkArea1Reply::ReturnedSpelling(int matched) const {
    const Spelling& sp = city_.Spellings[matched];
    if (request_.Browse() == 'P') {
        return city_.Streets[sp.Street].Spellings.front();
    }
    // Outside browse 'P', the preferred spelling of the matched spelling's group is returned. If
    // none is found, the matched spelling itself is kept.
    const int preferred = city_.FindSpellingByLgc(sp.Street, sp.Lgc);
    return preferred < 0 ? matched : preferred;
}

std::string_view WorkArea1Reply::NameOf(int spelling) const {
    const Spelling& sp = city_.Spellings[spelling];
    std::string_view name = request_.Compact() ? sp.Compact : sp.Name;
    // A requested length of zero or less means 32. After cutting, trailing blanks are dropped, so
    // "1 STREET" cut to 2 gives "1".
    const auto length = static_cast<std::size_t>(request_.NameLength() > 0 ? request_.NameLength() : 32);
    if (name.size() > length) {
        name = name.substr(0, length);
        while (!name.empty() && name.back() == ' ') {
            name.remove_suffix(1);
        }
    }
    return name;
}

void WorkArea1Reply::PutStreet(unsigned u, int borough, int matchedSpelling) const {
    if (u == 1) {
        PutField(writer_, wa1::BoroNameOfFirstStreet, BoroughShortName(borough));
    }
    // The borough goes out as one digit. The code field holds the matched spelling's code, while
    // the name may come from the other spelling that ReturnedSpelling picks.
    writer_.PutChar(wa1::StreetIn(wa1::STREET1_BoroughCode, u).Offset, static_cast<char>('0' + borough));
    PutField(writer_, wa1::StreetIn(wa1::STREET1_StreetCode, u), city_.Spellings[matchedSpelling].StreetCode);
    PutField(writer_, wa1::StreetIn(wa1::STREET1_StreetName, u), NameOf(ReturnedSpelling(matchedSpelling)));
}

void WorkArea1Reply::PutStreetList(const int* spellings, int count) const {
    // A count larger than the number of slots is cut, so the count field always matches the slots
    // written.
    if (count > static_cast<int>(wa1::StreetListSlots)) {
        count = static_cast<int>(wa1::StreetListSlots);
    }
    writer_.PutNumber(wa1::NumberOfStreetNames.Offset, wa1::NumberOfStreetNames.Length,
                      static_cast<unsigned long>(count));
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Spelling& sp = city_.Spellings[spellings[i]];
        // Slot k sits at the first slot's offset plus k strides, for both the code and the name.
        writer_.Put(wa1::B7SC1.Offset + wa1::B7SCStride * k, wa1::B7SC1.Length, sp.B7sc);
        writer_.Put(wa1::StreetName1.Offset + wa1::StreetNameStride * k, wa1::StreetName1.Length,
                    NameOf(spellings[i]));
    }
}

void WorkArea1Reply::PutHouseNumber(const HouseNumber& house) const {
    PutField(writer_, wa1::HouseNumberDisplay, house.Display());
    PutField(writer_, wa1::HouseNumberSort, house.Sort());
}

} // namespace qelgeo
