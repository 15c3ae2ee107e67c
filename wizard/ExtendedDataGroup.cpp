/*
 * Builds the Extended Data group box on a property page and keeps its controls in step with the
 * configuration. The names of the settings come from ExtendedSettings. The complete list's own
 * switch and table name come from the page's facts. Restore and Store read and write these through
 * those names, and ApplyRules is run after Restore and whenever the list check or the list kind
 * changes, so that enabled states follow the checks. ListKindChoosable decides whether "BIN List"
 * and the mode switch can be used at all.
 */
#include "wizard/ExtendedDataGroup.h"

#include "config/SettingAccess.h"
#include "wizard/SetupPage.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace qeltraq::wizard {

ExtendedDataGroup::ExtendedDataGroup(SetupPage& page, const ExtendedSettings& settings, QBoxLayout* layout)
    : page_(page), settings_(settings) {
    auto* group = new QGroupBox(QStringLiteral("Extended Data"), &page);
    // The order of the two names fixes the buttons: Buttons()[0] is the address list and
    // Buttons()[1] the BIN list, as the grid and TabOrder below rely on.
    kind_ = std::make_unique<KindRadios>(settings.ListKind,
                                         std::initializer_list<std::string_view>{"address_list", "bin_list"},
                                         group, QStringLiteral("extendedList"));
    completeList_ = new QCheckBox(QStringLiteral("Output Complete &List"), group);
    completeList_->setObjectName(QStringLiteral("outputCompleteList"));
    table_ = new QLineEdit(group);
    table_->setObjectName(QStringLiteral("listTable"));
    tableLabel_ = NewBuddyLabel(QStringLiteral("Output &Table:"), table_, group);
    morv_ = new QCheckBox(QStringLiteral("MORV Data Request"), group);
    morv_->setObjectName(QStringLiteral("morvDataRequest"));
    modeSwitch_ = new QCheckBox(QStringLiteral("Mode Switch"), group);
    modeSwitch_->setObjectName(QStringLiteral("modeSwitch"));

    // Two rows: the choices of the list, then whether and where it is written.
    auto* grid = new QGridLayout(group);
    grid->addWidget(kind_->Buttons()[0], 0, 0);
    grid->addWidget(kind_->Buttons()[1], 0, 1);
    grid->addWidget(morv_, 0, 2);
    grid->addWidget(modeSwitch_, 0, 3);
    grid->addWidget(completeList_, 1, 0);
    grid->addWidget(tableLabel_, 1, 1);
    grid->addWidget(table_, 1, 2, 1, 2);
    grid->setColumnStretch(3, 1);
    layout->addWidget(group);

    // The page gets the complete list check and its table edit as its list table.
    page.SetListTable(completeList_, table_);
    QObject::connect(completeList_, &QCheckBox::toggled, &page, [this] { ApplyRules(); });
    // The lambdas capture this, while the page is the context object of the connections. The group
    // has to live as long as the page's signals can fire.
    QObject::connect(kind_->Group(), &QButtonGroup::idToggled, &page, [this](int, bool) { ApplyRules(); });
    // Only the BIN list button is disabled; the address list stays available on a page whose list
    // kind is fixed.
    if (!settings.ListKindChoosable) {
        kind_->Button("bin_list")->setEnabled(false);
    }
}

std::vector<QWidget*> ExtendedDataGroup::TabOrder() const {
    return {kind_->Buttons()[0], kind_->Buttons()[1], morv_, modeSwitch_, completeList_, table_};
}

void ExtendedDataGroup::ApplyRules() {
    // The table name and its label can be edited only while the complete list is checked.
    tableLabel_->setEnabled(completeList_->isChecked());
    table_->setEnabled(completeList_->isChecked());
    // Without the mode switch "BIN List" lists BINs; with it the reply is always address ranges, so the two
    // exclude each other.
    EnableOrClear(modeSwitch_, settings_.ListKindChoosable && kind_->IsChecked("address_list"));
}

void ExtendedDataGroup::Restore(Configuration& config) {
    // Puts the name "TRAQExt" in the table before the stored name is restored.
    table_->setText(QStringLiteral("TRAQExt"));
    kind_->Restore(IntSettingNamed(config, settings_.ListKind));
    SetupPage::RestoreCheck(completeList_, IntSettingNamed(config, page_.Facts().List.OptionSetting));
    SetupPage::RestoreText(table_, TextSettingNamed(config, page_.Facts().List.NameSetting));
    SetupPage::RestoreCheck(morv_, IntSettingNamed(config, settings_.MorvDataRequest));
    // The mode switch is restored only where the list kind can be chosen; on other pages its
    // stored value is not read.
    if (settings_.ListKindChoosable) {
        SetupPage::RestoreCheck(modeSwitch_, IntSettingNamed(config, settings_.ModeSwitch));
    }
    // Runs last, so enabled states match the checks just restored.
    ApplyRules();
}

void ExtendedDataGroup::Store(Configuration& config) const {
    // Every setting is written, the mode switch too, even where it is not restored.
    kind_->Store(IntSettingNamed(config, settings_.ListKind));
    SetupPage::StoreCheck(completeList_, IntSettingNamed(config, page_.Facts().List.OptionSetting));
    SetupPage::StoreText(table_, TextSettingNamed(config, page_.Facts().List.NameSetting));
    SetupPage::StoreCheck(morv_, IntSettingNamed(config, settings_.MorvDataRequest));
    SetupPage::StoreCheck(modeSwitch_, IntSettingNamed(config, settings_.ModeSwitch));
}

} // namespace qeltraq::wizard
