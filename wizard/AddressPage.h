#pragma once
// The setup pages of the functions that take an address: 1, 1E, 1A, 1B and AP. One class; what differs is
// the data of AddressPageData (the settings, and which of road bed, mode switch, extended data and unit the
// page has).

#include "wizard/AddressGroups.h"
#include "wizard/ExtendedDataGroup.h"
#include "wizard/SetupPage.h"

#include <memory>
#include <optional>

namespace qeltraq::wizard {

struct AddressPageData {
    AddressSettings Address;
    std::string_view RoadBed;    // empty: the page has no "Select Road Bed"
    std::string_view ModeSwitch; // empty: none, or the one of the extended data group
    std::optional<ExtendedSettings> Extended;
    std::string_view InputUnit; // empty: no unit group
    std::string_view UnitColumn;
};

// The data of the page of a function identifier ("F1", "F1E", "F1A", "F1B", "FAP").
const AddressPageData& AddressPageDataFor(std::string_view functionId);

class AddressPage : public SetupPage {
    Q_OBJECT
  public:
    AddressPage(Wizard& wizard, int index);

    AddressGroups& Address() { return *address_; }
    ExtendedDataGroup* Extended() { return extended_.get(); }
    QCheckBox* RoadBed() const { return roadBed_; }
    QCheckBox* ModeSwitch() const { return modeSwitch_; }
    QCheckBox* InputUnit() const { return inputUnit_; }
    QComboBox* UnitList() const { return unitList_; }

  protected:
    void Restore(Configuration& config) override;
    void Store(Configuration& config) override;

  private:
    void ApplyUnitRule();

    const AddressPageData& data_;
    std::unique_ptr<AddressGroups> address_;
    std::unique_ptr<ExtendedDataGroup> extended_;
    QCheckBox* roadBed_ = nullptr;
    QCheckBox* modeSwitch_ = nullptr;
    QCheckBox* inputUnit_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    QComboBox* unitList_ = nullptr;
};

} // namespace qeltraq::wizard
