#pragma once
// Writes the reply half of Work Area 1 (bytes 360 to 1199). The request half is never written, so the
// caller can still read the function code it sent.

#include "City.h"
#include "FieldWriter.h"
#include "HouseNumber.h"
#include "Outcome.h"
#include "Request.h"

#include <string_view>

namespace qelgeo {

class WorkArea1Reply {
  public:
    WorkArea1Reply(char* wa1, const City& city, const Request& request);

    const FieldWriter& Writer() const { return writer_; }
    void Clear() const;
    void PutOutcome(const Outcome& outcome) const;
    void PutOutcome2(const Outcome& outcome) const;

    // The spelling a reply names for a matched one: the preferred name of its group, or the street's
    // primary name under browse flag "P".
    int ReturnedSpelling(int matched) const;
    // A spelling's name as the options ask: compact form, cut to the requested length.
    std::string_view NameOf(int spelling) const;

    void PutStreet(unsigned u, int borough, int matchedSpelling) const;
    void PutStreetList(const int* spellings, int count) const;
    void PutHouseNumber(const HouseNumber& house) const;

  private:
    const City& city_;
    const Request& request_;
    FieldWriter writer_;
};

} // namespace qelgeo
