/*
 * Builds the setup page of each address function from a table of setting names chosen by function
 * identifier. The constructor lays out the address groups, an extended data group when the table
 * has one, and a bottom row with the unit group and the road bed and mode switch boxes, then
 * chains the tab order through them. Restore and Store visit the same parts in the same order,
 * each only when its widget was built. The unit column and its label are enabled only while the
 * Input Unit box is checked.
 */
#include "wizard/AddressPage.h"

#include "config/SettingAccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

namespace qeltraq::wizard {

namespace {

// Named apart because only Function1Data uses it, and that data serves both F1 and F1E.
constexpr AddressSettings Function1Settings{"F1HouseNumberKind", "F1HouseNumberColumn",    "F1StreetKind",
                                            "F1StreetColumn",    "F1StreetCodeHasBorough", "F1BoroughColumn",
                                            "F1BoroughKind"};

// F1 and F1E: road bed and mode switch boxes, with no extended data group and no unit group.
const AddressPageData Function1Data{Function1Settings, "F1RoadBed", "F1ModeSwitch", std::nullopt, "", ""};

// F1A: no road bed or page mode switch; its mode switch setting is the extended data group's, and
// it has a unit group.
const AddressPageData Function1AData{
    {"F1aHouseNumberKind", "F1aHouseNumberColumn", "F1aStreetKind", "F1aStreetColumn",
     "F1aStreetCodeHasBorough", "F1aBoroughColumn", "F1aBoroughKind"},
    "",
    "",
    ExtendedSettings{"ExtendedListKind", "MorvDataRequest", "ExtendedModeSwitch", true},
    "F1aInputUnit",
    "F1aUnitColumn"};

// F1B has road bed, extended data and unit together, which makes it the tallest of the pages.
const AddressPageData Function1BData{
    {"F1bHouseNumberKind", "F1bHouseNumberColumn", "F1bStreetKind", "F1bStreetColumn",
     "F1bStreetCodeHasBorough", "F1bBoroughColumn", "F1bBoroughKind"},
    "F1bRoadBed",
    "",
    ExtendedSettings{"F1bExtendedListKind", "F1bMorvDataRequest", "F1bModeSwitch", false},
    "F1bInputUnit",
    "F1bUnitColumn"};

// AP: only the mode switch box beside the address groups.
const AddressPageData FunctionAPData{{"ApHouseNumberKind", "ApHouseNumberColumn", "ApStreetKind",
                                      "ApStreetColumn", "ApStreetCodeHasBorough", "ApBoroughColumn",
                                      "ApBoroughKind"},
                                     "",
                                     "ApModeSwitch",
                                     std::nullopt,
                                     "",
                                     ""};

} // namespace

// Returns a namespace-scope object, so the page's data_ reference stays valid for the whole run.
// Any identifier other than these five throws std::logic_error.
const AddressPageData& AddressPageDataFor(std::string_view functionId) {
    if (functionId == "F1" || functionId == "F1E") {
        return Function1Data;
    }
    if (functionId == "F1A") {
        return Function1AData;
    }
    if (functionId == "F1B") {
        return Function1BData;
    }
    if (functionId == "FAP") {
        return FunctionAPData;
    }
    throw std::logic_error("no address page for " + std::string(functionId));
}

// data_ can read Info() here because the SetupPage base is constructed before any member.
AddressPage::AddressPage(Wizard& wizard, int index)
    : SetupPage(wizard, index), data_(AddressPageDataFor(Info().FunctionId)) {
    auto* layout = new QVBoxLayout(this);
    address_ = std::make_unique<AddressGroups>(*this, data_.Address, layout);

    if (data_.Extended) {
        extended_ = std::make_unique<ExtendedDataGroup>(*this, *data_.Extended, layout);
    }
    // The unit group and the page's own options share a row, so that the tallest page (1B) still fits the
    // wizard's window.
    auto* bottom = new QHBoxLayout;
    // Only F1A and F1B name an input unit setting, so only their pages get the unit group.
    if (!data_.InputUnit.empty()) {
        auto* unit = new QGroupBox(QStringLiteral("Unit"), this);
        inputUnit_ = new QCheckBox(QStringLiteral("&Input Unit Number"), unit);
        inputUnit_->setObjectName(QStringLiteral("inputUnit"));
        unitList_ = NewColumnList(QStringLiteral("unitColumn"));
        unitLabel_ = NewBuddyLabel(QStringLiteral("Column:"), unitList_, unit);
        auto* row = new QHBoxLayout(unit);
        row->addWidget(inputUnit_);
        row->addSpacing(12);
        row->addWidget(unitLabel_);
        row->addWidget(unitList_, 1);
        bottom->addWidget(unit, 1);
        // Keeps the column enabled with the box; the starting state comes from ApplyUnitRule at
        // the end of Restore.
        connect(inputUnit_, &QCheckBox::toggled, this, &AddressPage::ApplyUnitRule);
    }
    // Without a unit group the options sit side by side; with one they stack in a column beside
    // it.
    QBoxLayout* options = data_.InputUnit.empty() ? static_cast<QBoxLayout*>(new QHBoxLayout)
                                                  : static_cast<QBoxLayout*>(new QVBoxLayout);
    if (!data_.RoadBed.empty()) {
        roadBed_ = new QCheckBox(QStringLiteral("Select Road Bed"), this);
        roadBed_->setObjectName(QStringLiteral("roadBed"));
        options->addWidget(roadBed_);
    }
    if (!data_.ModeSwitch.empty()) {
        modeSwitch_ = new QCheckBox(QStringLiteral("Mode Switch"), this);
        modeSwitch_->setObjectName(QStringLiteral("modeSwitch"));
        options->addWidget(modeSwitch_);
    }
    bottom->addLayout(options);
    // With no unit group the stretch pushes the options left; otherwise the unit box, added with
    // factor 1, takes the spare width.
    bottom->addStretch(data_.InputUnit.empty() ? 1 : 0);
    layout->addLayout(bottom);

    std::vector<QWidget*> order = address_->TabOrder();
    if (extended_) {
        const std::vector<QWidget*> more = extended_->TabOrder();
        order.insert(order.end(), more.begin(), more.end());
    }
    // Widgets this page did not build are still null and are skipped, so the order is: address
    // groups, extended data, unit, road bed, mode switch.
    for (QWidget* control : std::initializer_list<QWidget*>{inputUnit_, unitList_, roadBed_, modeSwitch_}) {
        if (control != nullptr) {
            order.push_back(control);
        }
    }
    ChainTabOrder(order);
    layout->addStretch(1);
}

// Called only when the unit group exists; both inputUnit_ and unitList_ must be non-null.
void AddressPage::ApplyUnitRule() {
    unitLabel_->setEnabled(inputUnit_->isChecked());
    unitList_->setEnabled(inputUnit_->isChecked());
}

void AddressPage::Restore(Configuration& config) {
    address_->Restore(config);
    if (roadBed_ != nullptr) {
        RestoreCheck(roadBed_, IntSettingNamed(config, data_.RoadBed));
    }
    if (modeSwitch_ != nullptr) {
        RestoreCheck(modeSwitch_, IntSettingNamed(config, data_.ModeSwitch));
    }
    if (extended_) {
        extended_->Restore(config);
    }
    if (inputUnit_ != nullptr) {
        // The unit column comes back with its box: a job saved with a unit runs again with the same unit.
        const IntSetting& input = IntSettingNamed(config, data_.InputUnit);
        RestoreCheck(inputUnit_, input);
        // The column is read back only when the box was stored as set and on, so after an
        // unchecked save the list is not touched.
        if (input.IsSet != 0 && input.Value != 0) {
            RestoreColumn(unitList_, IntSettingNamed(config, data_.UnitColumn), "unit");
        }
        ApplyUnitRule();
    }
}

void AddressPage::Store(Configuration& config) {
    address_->Store(config);
    if (roadBed_ != nullptr) {
        StoreCheck(roadBed_, IntSettingNamed(config, data_.RoadBed));
    }
    if (modeSwitch_ != nullptr) {
        StoreCheck(modeSwitch_, IntSettingNamed(config, data_.ModeSwitch));
    }
    if (extended_) {
        extended_->Store(config);
    }
    if (inputUnit_ != nullptr) {
        if (inputUnit_->isChecked()) {
            // Marks the setting as both set and on, matching the IsSet and Value test in Restore.
            IntSettingNamed(config, data_.InputUnit) = {1, 1};
            StoreColumn(unitList_, IntSettingNamed(config, data_.UnitColumn));
        } else {
            // No unit: the engine reads none, and the column chosen before is kept for a later visit.
            IntSettingNamed(config, data_.InputUnit) = {0, 0};
        }
    }
    // Stored on every address page, whatever else it has: 1 when the street radios have
    // "street_name" checked, else 0, always marked set.
    config.StreetByName = {address_->StreetByName() ? 1 : 0, 1};
}

} // namespace qeltraq::wizard
