#pragma once
// Finds the street of one street block of the request: by street code (5, 7 or 10 digits) or by name, in
// the borough given by its borough code or, for the first street, by the zip code.

#include "City.h"
#include "Outcome.h"
#include "Request.h"

#include <array>
#include <string_view>

namespace qelgeo {

struct StreetMatch {
    int Street = -1;
    int Spelling = -1; // the spelling the input matched
    int Borough = 0;
    Outcome Warning = outcomes::Success;
};

class StreetResolver {
  public:
    static constexpr int MaxSimilar = 10;

    StreetResolver(const City& city, const Request& request) : city_(city), request_(request) {}

    // The borough of street block u; a blank code falls back to the zip code (block 1) or to fallback.
    bool Borough(unsigned u, int fallback, int& borough, Outcome& failure) const;
    bool Resolve(unsigned u, int borough, StreetMatch& match, Outcome& failure);
    bool ResolveName(std::string_view raw, int borough, StreetMatch& match, Outcome& failure);

    // Names like the one that was not found, for the reply's street name list.
    const int* Similar() const { return similar_.data(); }
    int SimilarCount() const { return similarCount_; }

  private:
    void CollectSimilar(std::string_view name, int borough);

    const City& city_;
    const Request& request_;
    std::array<int, MaxSimilar> similar_{};
    int similarCount_ = 0;
};

} // namespace qelgeo
