/*
 * Builds and runs the setup page shared by functions D, DG and DN, with one group of controls for
 * each of three street codes. The constructor lays out the groups in streets_. Restore and Store
 * move values between those controls and the Configuration through the DStreets table of member
 * pointers, one entry for each group in the same order. ApplyRules enables each group's controls
 * from its check boxes. It runs on every toggle and once at the end of Restore, so the page also
 * matches settings that caused no toggle.
 */
#include "wizard/FunctionDPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qeltraq::wizard {

namespace {

// One row of Configuration member pointers for each street, so Restore and Store can treat the
// three streets the same way. Item and BoroughItem are the names passed to RestoreColumn for the
// street and borough columns.
struct DStreetSettings {
    IntSetting Configuration::*Column;
    IntSetting Configuration::*CodeHasBorough;
    IntSetting Configuration::*BoroughColumn;
    const char* Item;
    const char* BoroughItem;
};

// Entry i belongs to streets_[i]. Both hold three entries, and Restore and Store index them
// together, so the order here must match the order of the groups.
constexpr DStreetSettings DStreets[] = {
    {&Configuration::DStreet1Column, &Configuration::DStreet1CodeHasBorough,
     &Configuration::DStreet1BoroughColumn, "first street code", "first borough code"},
    {&Configuration::DStreet2Column, &Configuration::DStreet2CodeHasBorough,
     &Configuration::DStreet2BoroughColumn, "second street code", "second borough code"},
    {&Configuration::DStreet3Column, &Configuration::DStreet3CodeHasBorough,
     &Configuration::DStreet3BoroughColumn, "third street code", "third borough code"},
};

// "(5 Digits)", "(7 Digits)" or "(10 Digits)": the length of the street codes of D, DG and DN.
QString Digits(int index) {
    // Any index other than the DG or DN page gives 5. For example, FunctionDNPageIndex gives " (10
    // Digits)".
    const int digits = index == FunctionDGPageIndex ? 7 : index == FunctionDNPageIndex ? 10 : 5;
    return QStringLiteral(" (%1 Digits)").arg(digits);
}

} // namespace

FunctionDPage::FunctionDPage(Wizard& wizard, int index) : SetupPage(wizard, index) {
    auto* layout = new QVBoxLayout(this);
    const QString titles[] = {QStringLiteral("Street 1"), QStringLiteral("Street 2"),
                              QStringLiteral("Street 3")};
    const QString captions[] = {QStringLiteral("First Street Code"), QStringLiteral("Second Street Code"),
                                QStringLiteral("Third Street Code")};
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        const QString n = QString::number(i + 1);
        StreetCodeControls& s = streets_[i];
        auto* group = new QGroupBox(titles[i], this);
        auto* grid = new QGridLayout(group);
        // The first street is always sent, so it gets a plain buddy label. The other streets get a
        // Use check box that switches them on and off and leaves Label null.
        if (i == 0) {
            s.List = NewColumnList(QStringLiteral("street%1Column").arg(n));
            s.Label = NewBuddyLabel(captions[i] + Digits(index), s.List, group);
            grid->addWidget(s.Label, 0, 0);
        } else {
            s.Use = new QCheckBox(captions[i] + Digits(index), group);
            s.List = NewColumnList(QStringLiteral("street%1Column").arg(n));
            s.Use->setObjectName(QStringLiteral("useStreet%1").arg(n));
            grid->addWidget(s.Use, 0, 0);
            connect(s.Use, &QCheckBox::toggled, this, &FunctionDPage::ApplyRules);
        }
        grid->addWidget(s.List, 0, 1);
        s.ExternalBorough = new QCheckBox(QStringLiteral("&External Borough Code"), group);
        s.ExternalBorough->setObjectName(QStringLiteral("street%1ExternalBorough").arg(n));
        s.BoroughList = NewColumnList(QStringLiteral("street%1BoroughColumn").arg(n));
        s.BoroughLabel = NewBuddyLabel(QStringLiteral("Borough Code"), s.BoroughList, group);
        grid->addWidget(s.ExternalBorough, 1, 0);
        grid->addWidget(s.BoroughLabel, 2, 0);
        grid->addWidget(s.BoroughList, 2, 1);
        grid->setColumnStretch(1, 1);
        layout->addWidget(group);
        connect(s.ExternalBorough, &QCheckBox::toggled, this, &FunctionDPage::ApplyRules);
    }
    // Tab order runs street by street: Use when present, then the column list, External Borough
    // and the borough list. The first street has no Use box and starts at its list.
    layout->addStretch(1);
    std::vector<QWidget*> order;
    for (const StreetCodeControls& s : streets_) {
        if (s.Use != nullptr) {
            order.push_back(s.Use);
        }
        order.insert(order.end(), {s.List, s.ExternalBorough, s.BoroughList});
    }
    ChainTabOrder(order);
}

void FunctionDPage::ApplyRules() {
    for (StreetCodeControls& s : streets_) {
        // A street without a Use box counts as used, so the first street's list is never disabled.
        const bool used = s.Use == nullptr || s.Use->isChecked();
        s.List->setEnabled(used);
        // Unlike the other pages, an unused street keeps its boxes: they come back when it is used again.
        s.ExternalBorough->setEnabled(used);
        // The borough column only matters for a used street whose External Borough box is checked.
        // For example, when Street 2 is unchecked, both its borough controls are off, whatever
        // their box says.
        const bool borough = used && s.ExternalBorough->isChecked();
        s.BoroughLabel->setEnabled(borough);
        s.BoroughList->setEnabled(borough);
    }
}

void FunctionDPage::Restore(Configuration& config) {
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        StreetCodeControls& s = streets_[i];
        const DStreetSettings& settings = DStreets[i];
        if (s.Use != nullptr) {
            // A street counts as sent when its column setting is flagged as set.
            s.Use->setChecked((config.*settings.Column).IsSet != 0);
        }
        RestoreColumn(s.List, config.*settings.Column, settings.Item);
        const IntSetting& hasBorough = config.*settings.CodeHasBorough;
        // The stored flag is inverted: a Value of 0 means an external borough column. When nothing
        // is stored, the box keeps its current state.
        if (hasBorough.IsSet != 0) {
            s.ExternalBorough->setChecked(hasBorough.Value == 0);
        }
        RestoreColumn(s.BoroughList, config.*settings.BoroughColumn, settings.BoroughItem);
    }
    ApplyRules();
}

void FunctionDPage::Store(Configuration& config) {
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        const StreetCodeControls& s = streets_[i];
        const DStreetSettings& settings = DStreets[i];
        // Only streets 2 and 3 can be skipped here. Because of the continue, their controls write
        // nothing.
        if (s.Use != nullptr && !s.Use->isChecked()) {
            // Not sent: the flags go, the values stay for a later visit.
            (config.*settings.Column).IsSet = 0;
            (config.*settings.CodeHasBorough).IsSet = 0;
            (config.*settings.BoroughColumn).IsSet = 0;
            continue;
        }
        StoreColumn(s.List, config.*settings.Column);
        // This writes the inverse of Restore's reading: a checked box stores Value 0 and IsSet 1.
        config.*settings.CodeHasBorough = {s.ExternalBorough->isChecked() ? 0 : 1, 1};
        StoreColumn(s.BoroughList, config.*settings.BoroughColumn);
    }
    // Every store marks the job as using street names, whichever streets were sent.
    config.StreetByName = {1, 1};
}

} // namespace qeltraq::wizard
