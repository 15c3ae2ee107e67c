#pragma once
// The engine of the street code functions D, DG and DN: up to three street codes, each with its borough
// code, and no Work Area 2. The answer lies in the reply fields of Work Area 1 alone.

#include "batch/Function.h"

#include <string_view>

namespace qeltraq {

class FunctionD : public Function {
  public:
    explicit FunctionD(const Configuration& config);

    // Nothing: these functions have no Work Area 2.
    void AppendWorkArea2Fields(OutputFieldList& fields) const override;
    std::vector<ColumnSetting> ColumnSettings() const override;

    // The request for one row: function code, options and the street codes whose check boxes are on.
    void FillWorkArea1(const Row& row) override;

  private:
    // D, DG or DN; any other identifier is answered as DN.
    std::string_view functionCode_;
};

} // namespace qeltraq
