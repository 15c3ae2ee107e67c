#pragma once
// Street names arrive as typed: any case, blanks around and between words. A name is matched after it is
// upper-cased, trimmed and its runs of blanks collapsed to one.

#include <cstddef>
#include <string_view>

namespace qelgeo {

class NameNormaliser {
  public:
    static constexpr std::size_t Capacity = 64;

    // Normalises into the object's own buffer; the view stays valid while the object lives.
    std::string_view Normalise(std::string_view raw);

  private:
    char buffer_[Capacity] = {};
};

// The text of a fixed-width field without the blanks around it.
std::string_view Trimmed(std::string_view field);

} // namespace qelgeo
