/*
 * Builds the BL page from a radio pair choosing borough code or full BBL, a borough column, tax
 * block and tax lot lists in their own group boxes, and the extended data group. ApplyRules
 * enables the block and lot groups only while Borough Code is checked. The radios call it on every
 * toggle, and Restore calls it last. Store writes BlFullBbl from the radios and, with full BBL,
 * leaves the block and lot columns unset.
 */
#include "wizard/FunctionBLPage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qeltraq::wizard {

namespace {

// The two radios are no kind setting: they decide BlFullBbl, a check setting. Their ids are kept only so
// that the group has the same identifiers as the other pages' radios.
constexpr int BoroughCodeId = 1112;
constexpr int FullBblId = 1114;

// Wraps a buddy label and a list in a titled group box, with the list taking the spare width.
// Disabling the returned group disables both.
QGroupBox* ListGroup(const QString& title, const QString& label, QComboBox* list, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(group);
    row->addWidget(NewBuddyLabel(label, list, group));
    row->addWidget(list, 1);
    return group;
}

} // namespace

FunctionBLPage::FunctionBLPage(Wizard& wizard) : SetupPage(wizard, FunctionBLPageIndex) {
    auto* layout = new QVBoxLayout(this);

    auto* boroughGroup = new QGroupBox(QStringLiteral("Borough"), this);
    boroughCode_ = new QRadioButton(QStringLiteral("Borough Code"), boroughGroup);
    boroughCode_->setObjectName(QStringLiteral("borough/borough_code"));
    fullBbl_ = new QRadioButton(QStringLiteral("Full BBL"), boroughGroup);
    fullBbl_->setObjectName(QStringLiteral("borough/full_bbl"));
    // The group keeps the two radios exclusive and lets one idToggled connection serve both.
    auto* radios = new QButtonGroup(this);
    radios->addButton(boroughCode_, BoroughCodeId);
    radios->addButton(fullBbl_, FullBblId);
    borough_ = NewColumnList(QStringLiteral("boroughColumn"));
    auto* grid = new QGridLayout(boroughGroup);
    grid->addWidget(boroughCode_, 0, 0);
    grid->addWidget(fullBbl_, 0, 1);
    grid->addWidget(NewBuddyLabel(QStringLiteral("Column:"), borough_, boroughGroup), 1, 0);
    grid->addWidget(borough_, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(boroughGroup);

    block_ = NewColumnList(QStringLiteral("taxBlockColumn"));
    lot_ = NewColumnList(QStringLiteral("taxLotColumn"));
    blockGroup_ = ListGroup(QStringLiteral("Tax Block"), QStringLiteral("Column:"), block_, this);
    lotGroup_ = ListGroup(QStringLiteral("Tax Lot"), QStringLiteral("Column:"), lot_, this);
    auto* blockAndLot = new QHBoxLayout;
    blockAndLot->addWidget(blockGroup_);
    blockAndLot->addWidget(lotGroup_);
    layout->addLayout(blockAndLot);

    extended_ = std::make_unique<ExtendedDataGroup>(
        *this, ExtendedSettings{"ExtendedListKind", "MorvDataRequest", "ExtendedModeSwitch", true}, layout);
    layout->addStretch(1);
    std::vector<QWidget*> order{boroughCode_, fullBbl_, borough_, block_, lot_};
    // The extended group's controls follow the column lists in the tab order.
    const std::vector<QWidget*> more = extended_->TabOrder();
    order.insert(order.end(), more.begin(), more.end());
    ChainTabOrder(order);
    connect(radios, &QButtonGroup::idToggled, this, [this](int, bool) { ApplyRules(); });
}

void FunctionBLPage::ApplyRules() {
    // A group box disables its label and list with it.
    blockGroup_->setEnabled(boroughCode_->isChecked());
    lotGroup_->setEnabled(boroughCode_->isChecked());
}

void FunctionBLPage::Restore(Configuration& config) {
    // Full BBL is chosen only for a set, nonzero setting, and Borough Code otherwise. Checking one
    // radio unchecks the other, which fires idToggled and so ApplyRules.
    const bool full = config.BlFullBbl.IsSet != 0 && config.BlFullBbl.Value != 0;
    (full ? fullBbl_ : boroughCode_)->setChecked(true);
    RestoreColumn(borough_, config.BlBoroughColumn, "borough");
    RestoreColumn(block_, config.BlTaxBlockColumn, "tax block");
    RestoreColumn(lot_, config.BlTaxLotColumn, "tax lot");
    extended_->Restore(config);
    ApplyRules();
}

void FunctionBLPage::Store(Configuration& config) {
    StoreColumn(borough_, config.BlBoroughColumn);
    // With full BBL the block and lot columns are marked unset instead of stored, so no earlier
    // block or lot column survives.
    if (fullBbl_->isChecked()) {
        config.BlFullBbl = {1, 1};
        config.BlTaxBlockColumn.IsSet = 0;
        config.BlTaxLotColumn.IsSet = 0;
    } else {
        config.BlFullBbl = {0, 1};
        StoreColumn(block_, config.BlTaxBlockColumn);
        StoreColumn(lot_, config.BlTaxLotColumn);
    }
    extended_->Store(config);
    // This page always stores StreetByName as 0, marked set.
    config.StreetByName = {0, 1};
}

} // namespace qeltraq::wizard
