#pragma once
// The engine of the street segment function 3C: function 3 with a compass direction, and a Work Area 2 that
// holds one set of side fields where function 3 has left and right pairs.

#include "engines/Function3.h"

namespace qeltraq {

class Function3C : public Function3 {
  public:
    explicit Function3C(const Configuration& config);

    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
};

} // namespace qeltraq
