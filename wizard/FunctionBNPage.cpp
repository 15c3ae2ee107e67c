/*
 * Builds the BN page from one BIN column list followed by the extended data group, whose controls
 * follow the BIN list in the tab order. Restore and Store handle BnBinColumn and pass the rest to
 * the group. Store also writes StreetByName as 0, marked set.
 */
#include "wizard/FunctionBNPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qeltraq::wizard {

FunctionBNPage::FunctionBNPage(Wizard& wizard) : SetupPage(wizard, FunctionBNPageIndex) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Building Identification Number"), this);
    bin_ = NewColumnList(QStringLiteral("binColumn"));
    auto* row = new QHBoxLayout(group);
    row->addWidget(NewBuddyLabel(QStringLiteral("BIN:"), bin_, group));
    row->addWidget(bin_, 1);
    layout->addWidget(group);
    extended_ = std::make_unique<ExtendedDataGroup>(
        *this, ExtendedSettings{"ExtendedListKind", "MorvDataRequest", "ExtendedModeSwitch", true}, layout);
    layout->addStretch(1);
    std::vector<QWidget*> order{bin_};
    const std::vector<QWidget*> more = extended_->TabOrder();
    order.insert(order.end(), more.begin(), more.end());
    ChainTabOrder(order);
}

void FunctionBNPage::Restore(Configuration& config) {
    // There is no ApplyRules step here, since no control on this page gates another.
    RestoreColumn(bin_, config.BnBinColumn, "BIN");
    extended_->Restore(config);
}

void FunctionBNPage::Store(Configuration& config) {
    StoreColumn(bin_, config.BnBinColumn);
    extended_->Store(config);
    config.StreetByName = {0, 1};
}

} // namespace qeltraq::wizard
