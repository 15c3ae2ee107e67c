#pragma once
// A read-only view of the request half of Work Area 1: input fields and option flags.

#include "WorkArea1.h"

#include <string_view>

namespace qelgeo {

class Request {
  public:
    explicit Request(const char* wa1);

    std::string_view Field(wa1::Field f) const { return {wa1_ + f.Offset, f.Length}; }
    char Byte(wa1::Field f) const { return wa1_[f.Offset]; }
    std::string_view FunctionCode() const { return Field(wa1::IN_FunctionCode); }

    // Street block u (1..3) of the request.
    char BoroughCode(unsigned u) const;
    std::string_view StreetCode(unsigned u) const;
    std::string_view StreetName(unsigned u) const;

    bool Compact() const { return compact_; }
    bool CrossStreetNames() const { return crossNames_; }
    bool RoadBed() const { return roadBed_; }
    bool AuxSegments() const { return auxSegments_; }
    bool RealStreetsOnly() const { return realOnly_; }
    bool Morv() const { return morv_; }
    bool ModeSwitch() const { return modeSwitch_; }
    bool BinList() const { return binList_; }
    char Browse() const { return browse_; }
    // The length street names are cut to; 0 when the option's text is not a length from 4 to 32.
    int NameLength() const { return nameLength_; }

  private:
    const char* wa1_;
    bool compact_, crossNames_, roadBed_, auxSegments_, realOnly_, morv_, modeSwitch_, binList_;
    char browse_;
    int nameLength_;
};

} // namespace qelgeo
