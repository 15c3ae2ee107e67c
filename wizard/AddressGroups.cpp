/*
 * Builds the setup page's house number, street and borough groups: each has a row of kind radios
 * and a column list, and the street group also has a street-code check. The constructor creates
 * every widget with the page as parent and lays out the three groups. It connects each radio group
 * and the check to ApplyRules, which keeps the enabled states consistent. Restore reads the seven
 * settings named in AddressSettings from a Configuration and sets the widgets, then calls
 * ApplyRules; Store writes the same seven back.
 */
#include "wizard/AddressGroups.h"

#include "config/SettingAccess.h"
#include "wizard/SetupPage.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace qeltraq::wizard {

namespace {

// A group box with its radios in a row and a labelled field list below them.
QGroupBox* NewGroup(const QString& title, const std::vector<QRadioButton*>& radios, QWidget* extra,
                    QLabel* label, QComboBox* list, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    // Radios fill row 0 from column 0, with the extra widget after them. The list starts at column
    // 1 and spans as many columns as row 0 uses. Example: three house radios and no extra give
    // column 3, so the list covers columns 1 to 3, and the stretch on column 3 lets it widen.
    int column = 0;
    for (QRadioButton* radio : radios) {
        grid->addWidget(radio, 0, column++);
    }
    if (extra != nullptr) {
        grid->addWidget(extra, 0, column++);
    }
    grid->setColumnStretch(column, 1);
    grid->addWidget(label, 1, 0);
    grid->addWidget(list, 1, 1, 1, column);
    return group;
}

} // namespace

AddressGroups::AddressGroups(SetupPage& page, const AddressSettings& settings, QBoxLayout* layout)
    : page_(page), settings_(settings) {
    house_ = std::make_unique<KindRadios>(
        settings.HouseNumberKind,
        std::initializer_list<std::string_view>{"address_number", "hns", "freeform"}, &page,
        QStringLiteral("houseNumber"));
    street_ = std::make_unique<KindRadios>(
        settings.StreetKind, std::initializer_list<std::string_view>{"street_name", "street_code"}, &page,
        QStringLiteral("street"));
    borough_ = std::make_unique<KindRadios>(
        settings.BoroughKind, std::initializer_list<std::string_view>{"borough_code", "zip_code"}, &page,
        QStringLiteral("borough"));
    // The & makes R the check box's keyboard mnemonic.
    codeHasBorough_ = new QCheckBox(QStringLiteral("Street Code Contains Bo&rough Code"), &page);
    codeHasBorough_->setObjectName(QStringLiteral("streetCodeHasBorough"));
    houseList_ = page.NewColumnList(QStringLiteral("houseNumberColumn"));
    streetList_ = page.NewColumnList(QStringLiteral("streetColumn"));
    boroughList_ = page.NewColumnList(QStringLiteral("boroughColumn"));
    // The house and borough labels are kept as members because ApplyRules enables and disables
    // them; the street label never changes, so it stays local.
    houseLabel_ = NewBuddyLabel(QStringLiteral("Column:"), houseList_, &page);
    auto* streetLabel = NewBuddyLabel(QStringLiteral("Column:"), streetList_, &page);
    boroughLabel_ = NewBuddyLabel(QStringLiteral("Column:"), boroughList_, &page);

    layout->addWidget(
        NewGroup(QStringLiteral("House Number"), house_->Buttons(), nullptr, houseLabel_, houseList_, &page));
    layout->addWidget(NewGroup(QStringLiteral("Street"), street_->Buttons(), codeHasBorough_, streetLabel,
                               streetList_, &page));
    layout->addWidget(NewGroup(QStringLiteral("Borough"), borough_->Buttons(), nullptr, boroughLabel_,
                               boroughList_, &page));

    for (KindRadios* radios : {house_.get(), street_.get(), borough_.get()}) {
        // QButtonGroup emits idToggled for the button turned off and for the one turned on, so
        // ApplyRules can run twice for one change; it depends only on the current checks, so the
        // second run gives the same result.
        QObject::connect(radios->Group(), &QButtonGroup::idToggled, &page,
                         [this](int, bool) { ApplyRules(); });
    }
    QObject::connect(codeHasBorough_, &QCheckBox::toggled, &page, [this] { ApplyRules(); });
}

std::vector<QWidget*> AddressGroups::TabOrder() const {
    std::vector<QWidget*> order(house_->Buttons().begin(), house_->Buttons().end());
    order.push_back(houseList_);
    order.insert(order.end(), street_->Buttons().begin(), street_->Buttons().end());
    order.push_back(codeHasBorough_);
    order.push_back(streetList_);
    order.insert(order.end(), borough_->Buttons().begin(), borough_->Buttons().end());
    order.push_back(boroughList_);
    return order;
}

void AddressGroups::ApplyRules() {
    // A freeform house number allows only a street name. If another street kind is checked, Check
    // re-enters ApplyRules through the street group's signal, and returning here keeps this outer
    // call from running again with stale checks.
    const bool freeform = house_->IsChecked("freeform");
    if (freeform && !street_->IsChecked("street_name")) {
        street_->Check("street_name"); // comes back here through the street group's signal
        return;
    }
    houseLabel_->setEnabled(!freeform);
    houseList_->setEnabled(!freeform);
    // Street code is not offered while the house number is freeform.
    street_->Button("street_code")->setEnabled(!freeform);
    // A street code can carry its borough only where a borough code would be sent: with "Street Code" and
    // "Borough Code", whatever order they were chosen in.
    EnableOrClear(codeHasBorough_, street_->IsChecked("street_code") && borough_->IsChecked("borough_code"));
    // While the street code carries the borough, the borough column list and its label are
    // disabled.
    boroughLabel_->setEnabled(!codeHasBorough_->isChecked());
    boroughList_->setEnabled(!codeHasBorough_->isChecked());
}

void AddressGroups::Restore(Configuration& config) {
    house_->Restore(IntSettingNamed(config, settings_.HouseNumberKind));
    street_->Restore(IntSettingNamed(config, settings_.StreetKind));
    borough_->Restore(IntSettingNamed(config, settings_.BoroughKind));
    SetupPage::RestoreCheck(codeHasBorough_, IntSettingNamed(config, settings_.StreetCodeHasBorough));
    page_.RestoreColumn(houseList_, IntSettingNamed(config, settings_.HouseNumberColumn), "house number");
    page_.RestoreColumn(streetList_, IntSettingNamed(config, settings_.StreetColumn), "street");
    page_.RestoreColumn(boroughList_, IntSettingNamed(config, settings_.BoroughColumn), "borough code");
    // ApplyRules runs once at the end, so the enabled states follow the restored values even where
    // restoring toggled nothing and no signal fired.
    ApplyRules();
}

void AddressGroups::Store(Configuration& config) const {
    house_->Store(IntSettingNamed(config, settings_.HouseNumberKind));
    SetupPage::StoreColumn(houseList_, IntSettingNamed(config, settings_.HouseNumberColumn));
    street_->Store(IntSettingNamed(config, settings_.StreetKind));
    SetupPage::StoreColumn(streetList_, IntSettingNamed(config, settings_.StreetColumn));
    SetupPage::StoreCheck(codeHasBorough_, IntSettingNamed(config, settings_.StreetCodeHasBorough));
    SetupPage::StoreColumn(boroughList_, IntSettingNamed(config, settings_.BoroughColumn));
    borough_->Store(IntSettingNamed(config, settings_.BoroughKind));
}

} // namespace qeltraq::wizard
