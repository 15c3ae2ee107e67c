#pragma once
// The setup page of function BL: borough, tax block and tax lot columns, or one column of the full BBL,
// and the extended data group.

#include "wizard/ExtendedDataGroup.h"
#include "wizard/SetupPage.h"

#include <memory>

class QGroupBox;
class QRadioButton;

namespace qeltraq::wizard {

class FunctionBLPage : public SetupPage {
    Q_OBJECT
  public:
    explicit FunctionBLPage(Wizard& wizard);

    QRadioButton* BoroughCode() const { return boroughCode_; }
    QRadioButton* FullBbl() const { return fullBbl_; }
    QComboBox* BoroughList() const { return borough_; }
    QComboBox* BlockList() const { return block_; }
    QComboBox* LotList() const { return lot_; }
    ExtendedDataGroup& Extended() { return *extended_; }

  protected:
    void Restore(Configuration& config) override;
    void Store(Configuration& config) override;

  private:
    void ApplyRules();

    QRadioButton* boroughCode_ = nullptr;
    QRadioButton* fullBbl_ = nullptr;
    QComboBox* borough_ = nullptr;
    QGroupBox* blockGroup_ = nullptr;
    QComboBox* block_ = nullptr;
    QGroupBox* lotGroup_ = nullptr;
    QComboBox* lot_ = nullptr;
    std::unique_ptr<ExtendedDataGroup> extended_;
};

} // namespace qeltraq::wizard
