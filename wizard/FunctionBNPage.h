#pragma once
// The setup page of function BN: a BIN column and the extended data group.

#include "wizard/ExtendedDataGroup.h"
#include "wizard/SetupPage.h"

#include <memory>

namespace qeltraq::wizard {

class FunctionBNPage : public SetupPage {
    Q_OBJECT
  public:
    explicit FunctionBNPage(Wizard& wizard);

    QComboBox* BinList() const { return bin_; }
    ExtendedDataGroup& Extended() { return *extended_; }

  protected:
    void Restore(Configuration& config) override;
    void Store(Configuration& config) override;

  private:
    QComboBox* bin_ = nullptr;
    std::unique_ptr<ExtendedDataGroup> extended_;
};

} // namespace qeltraq::wizard
