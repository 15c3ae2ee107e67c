#pragma once
// The reply of functions 1 and 1E depends, apart from the house number's own point, only on the block
// face. Every face's Work Area 2 (the extended 1500-byte layout) is therefore prepared once and copied.

#include "City.h"
#include "FieldWriter.h"

#include <string>
#include <vector>

namespace qelgeo {

class SegmentImage {
  public:
    static constexpr std::size_t Size = 1500;
    static const SegmentImage& Instance();

    const std::string& ForFace(int face) const { return images_[static_cast<std::size_t>(face)]; }

    // The areas of a segment at the offsets that functions 1, 1E and 1B share.
    static void PutAreas(const FieldWriter& w, const Districts& d);
    // Streets meeting the on-street at a node, besides the on-street itself (five at most).
    static int CrossStreets(const City& city, int node, int onStreet, int* spellings);

  private:
    explicit SegmentImage(const City& city);
    std::vector<std::string> images_;
};

} // namespace qelgeo
