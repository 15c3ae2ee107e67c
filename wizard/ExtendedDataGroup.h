#pragma once
// The extended data group of the property pages (1A, 1B, BL, BN): what the complete list holds, whether it
// is written and into which table, MORV data and the mode switch.

#include "wizard/KindRadios.h"

#include <memory>
#include <string_view>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qeltraq::wizard {

class SetupPage;

struct ExtendedSettings {
    std::string_view ListKind;
    std::string_view MorvDataRequest;
    std::string_view ModeSwitch;
    // False on page 1B: its list holds address ranges in any case, so "BIN List" and "Mode Switch" are
    // disabled, the mode switch stored off and not restored.
    bool ListKindChoosable;
};

class ExtendedDataGroup {
  public:
    ExtendedDataGroup(SetupPage& page, const ExtendedSettings& settings, QBoxLayout* layout);

    KindRadios& ListKind() { return *kind_; }
    QCheckBox* CompleteList() const { return completeList_; }
    QLabel* TableLabel() const { return tableLabel_; }
    QLineEdit* Table() const { return table_; }
    QCheckBox* Morv() const { return morv_; }
    QCheckBox* ModeSwitch() const { return modeSwitch_; }

    // The group's controls in reading order, for the page's tab order.
    std::vector<QWidget*> TabOrder() const;

    void Restore(Configuration& config);
    void Store(Configuration& config) const;

  private:
    void ApplyRules();

    SetupPage& page_;
    ExtendedSettings settings_;
    std::unique_ptr<KindRadios> kind_;
    QCheckBox* completeList_ = nullptr;
    QLabel* tableLabel_ = nullptr;
    QLineEdit* table_ = nullptr;
    QCheckBox* morv_ = nullptr;
    QCheckBox* modeSwitch_ = nullptr;
};

} // namespace qeltraq::wizard
