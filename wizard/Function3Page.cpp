/*
 * Builds the setup page shared by functions 3 and 3C: kind radios, three street columns side by
 * side, and an options group whose compass list exists only on the 3C page. Toggling a kind radio,
 * a borough box or the auxiliary-segments box re-runs ApplyRules, which relabels the street lists
 * and enables the borough and table controls. The kind is loaded in BeforeFill. Restore loads
 * everything else and ends in ApplyRules. Store writes all of it back, including the kind and
 * StreetByName.
 */
#include "wizard/Function3Page.h"

#include "config/SettingAccess.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qeltraq::wizard {

namespace {

// Each table is indexed by street position 0 to 2, the same as streets_. ApplyRules swaps each
// label between its NameLabels and CodeLabels entry.
const QString StreetTitles[] = {QStringLiteral("Street &1"), QStringLiteral("Street &2"),
                                QStringLiteral("Street &3")};
const QString NameLabels[] = {QStringLiteral("First Street Name"), QStringLiteral("Second Street Name"),
                              QStringLiteral("Third Street Name")};
const QString CodeLabels[] = {QStringLiteral("First Street Code"), QStringLiteral("Second Street Code"),
                              QStringLiteral("Third Street Code")};

} // namespace

Function3Page::Function3Page(Wizard& wizard, int index) : SetupPage(wizard, index) {
    auto* layout = new QVBoxLayout(this);
    auto* kindGroup = new QGroupBox(QStringLiteral("Input"), this);
    kind_ = std::make_unique<KindRadios>(
        "F3StreetKind", std::initializer_list<std::string_view>{"street_name", "street_code"}, kindGroup,
        QStringLiteral("streetKind"));
    auto* kindRow = new QHBoxLayout(kindGroup);
    for (QRadioButton* radio : kind_->Buttons()) {
        kindRow->addWidget(radio);
    }
    kindRow->addStretch(1);
    layout->addWidget(kindGroup);

    auto* streetsRow = new QHBoxLayout;
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        // Object names count from 1: i = 0 gives street1Column, street1ExternalBorough and
        // street1BoroughColumn.
        const QString n = QString::number(i + 1);
        StreetControls& s = streets_[i];
        s.Group = new QGroupBox(StreetTitles[i], this);
        s.List = NewColumnList(QStringLiteral("street%1Column").arg(n));
        s.Label = NewBuddyLabel(NameLabels[i], s.List, s.Group);
        s.BoroughBox = new QCheckBox(QStringLiteral("External Borough Code"), s.Group);
        s.BoroughBox->setObjectName(QStringLiteral("street%1ExternalBorough").arg(n));
        s.BoroughList = NewColumnList(QStringLiteral("street%1BoroughColumn").arg(n));
        s.BoroughLabel = NewBuddyLabel(QStringLiteral("Borough Code"), s.BoroughList, s.Group);
        // The three streets side by side, each a column of its own controls, so that the page fits the
        // wizard's window without scrolling.
        auto* column = new QVBoxLayout(s.Group);
        column->addWidget(s.Label);
        column->addWidget(s.List);
        column->addWidget(s.BoroughBox);
        column->addWidget(s.BoroughLabel);
        column->addWidget(s.BoroughList);
        streetsRow->addWidget(s.Group, 1);
        // A borough box toggle re-runs ApplyRules, so that street's borough label and list follow
        // the box.
        connect(s.BoroughBox, &QCheckBox::toggled, this, &Function3Page::ApplyRules);
    }

    layout->addLayout(streetsRow);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* grid = new QGridLayout(options);
    // Rows are counted as they are filled. On 3C the compass takes row 0, the auxiliary segments
    // row 1 and the mode switch row 2. On 3 each of the last two moves up one row.
    int row = 0;
    // compass_ stays nullptr on the 3 page, and Restore and Store test for that before touching
    // it.
    if (IsCompassPage()) {
        compass_ = NewColumnList(QStringLiteral("compassColumn"));
        grid->addWidget(NewBuddyLabel(QStringLiteral("Compass Direction"), compass_, options), row, 0);
        grid->addWidget(compass_, row++, 1);
    }
    auxSegments_ = new QCheckBox(QStringLiteral("Output List of Auxillary Segments"), options);
    auxSegments_->setObjectName(QStringLiteral("outputAuxSegments"));
    auxTable_ = new QLineEdit(options);
    auxTable_->setObjectName(QStringLiteral("listTable"));
    grid->addWidget(auxSegments_, row, 0);
    grid->addWidget(auxTable_, row++, 1);
    modeSwitch_ = new QCheckBox(QStringLiteral("Mode Switch"), options);
    modeSwitch_->setObjectName(QStringLiteral("modeSwitch"));
    grid->addWidget(modeSwitch_, row, 0);
    grid->setColumnStretch(1, 1);
    layout->addWidget(options);
    layout->addStretch(1);

    // The tab order is the kind radios, then each street's list, borough box and borough list,
    // then the compass list if it exists, then the options.
    std::vector<QWidget*> order(kind_->Buttons().begin(), kind_->Buttons().end());
    for (const StreetControls& s : streets_) {
        order.insert(order.end(), {s.List, s.BoroughBox, s.BoroughList});
    }
    if (compass_ != nullptr) {
        order.push_back(compass_);
    }
    order.insert(order.end(), {auxSegments_, auxTable_, modeSwitch_});
    ChainTabOrder(order);

    SetListTable(auxSegments_, auxTable_);
    // idToggled fires for the radio turned off and for the one turned on, so a switch runs
    // ApplyRules twice. The id and state are ignored.
    connect(kind_->Group(), &QButtonGroup::idToggled, this, [this](int, bool) { ApplyRules(); });
    connect(auxSegments_, &QCheckBox::toggled, this, &Function3Page::ApplyRules);
}

// With name input every borough box is forced on and disabled, so every borough list is enabled.
// With code input the box is free, and its state alone enables the borough label and list.
// Example: with code input and street 2's box off, street 2's borough list is disabled.
void Function3Page::ApplyRules() {
    const bool names = kind_->IsChecked("street_name");
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        StreetControls& s = streets_[i];
        s.Label->setText(names ? NameLabels[i] : CodeLabels[i]);
        // A street name carries no borough: its borough always comes from a borough column.
        if (names) {
            // If the box changes here, its toggled signal re-enters ApplyRules once. The inner
            // pass finds the box already checked and finishes before the outer pass continues.
            s.BoroughBox->setChecked(true);
        }
        s.BoroughBox->setEnabled(!names);
        s.BoroughLabel->setEnabled(s.BoroughBox->isChecked());
        s.BoroughList->setEnabled(s.BoroughBox->isChecked());
    }
    auxTable_->setEnabled(auxSegments_->isChecked());
}

void Function3Page::BeforeFill() {
    kind_->Restore(Config().F3StreetKind);
}

void Function3Page::Restore(Configuration& config) {
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        const StreetSettings& settings = ThreeStreets[i];
        RestoreColumn(streets_[i].List, config.*settings.Column, settings.Item);
        // The setting says whether the code holds the borough; the box whether the borough is a column.
        const IntSetting& hasBorough = config.*settings.CodeHasBorough;
        // Only a stored value moves the box: Value 0 checks it and 1 unchecks it. An unset setting
        // leaves the box as it was.
        if (hasBorough.IsSet != 0) {
            streets_[i].BoroughBox->setChecked(hasBorough.Value == 0);
        }
        RestoreColumn(streets_[i].BoroughList, config.*settings.BoroughColumn, settings.BoroughItem);
    }
    if (compass_ != nullptr) {
        RestoreColumn(compass_, config.F3cCompassColumn, "compass direction");
    }
    // The option and the table name are looked up by the setting names in Facts().List rather than
    // through fixed fields.
    RestoreCheck(auxSegments_, IntSettingNamed(config, Facts().List.OptionSetting));
    RestoreText(auxTable_, TextSettingNamed(config, Facts().List.NameSetting));
    RestoreCheck(modeSwitch_, IsCompassPage() ? config.F3cModeSwitch : config.F3ModeSwitch);
    // This runs last so that labels and enabled states match the values just loaded.
    ApplyRules();
}

void Function3Page::Store(Configuration& config) {
    kind_->Store(config.F3StreetKind);
    for (std::size_t i = 0; i < streets_.size(); ++i) {
        const StreetSettings& settings = ThreeStreets[i];
        StoreColumn(streets_[i].List, config.*settings.Column);
        // This is the inverse of Restore: a checked box stores {0, 1} and an unchecked box stores
        // {1, 1}. The second field marks the setting as set.
        config.*settings.CodeHasBorough = {streets_[i].BoroughBox->isChecked() ? 0 : 1, 1};
        StoreColumn(streets_[i].BoroughList, config.*settings.BoroughColumn);
    }
    if (compass_ != nullptr) {
        StoreColumn(compass_, config.F3cCompassColumn);
    }
    StoreCheck(auxSegments_, IntSettingNamed(config, Facts().List.OptionSetting));
    StoreText(auxTable_, TextSettingNamed(config, Facts().List.NameSetting));
    StoreCheck(modeSwitch_, IsCompassPage() ? config.F3cModeSwitch : config.F3ModeSwitch);
    // Stores 1 when the name radio is checked and 0 otherwise, always marked set.
    config.StreetByName = {kind_->IsChecked("street_name") ? 1 : 0, 1};
}

} // namespace qeltraq::wizard
