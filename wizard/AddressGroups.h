#pragma once
// The house number, street and borough groups of the address pages (1, 1E, 1A, 1B, AP): the radios, the
// "Street Code Contains &Borough Code" box and the three field lists, with their enabling rules. Only the
// settings they store differ between the pages.

#include "wizard/KindRadios.h"

#include <memory>
#include <string_view>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace qeltraq::wizard {

class SetupPage;

// The setting names of one page's groups, in the page's order.
struct AddressSettings {
    std::string_view HouseNumberKind;
    std::string_view HouseNumberColumn;
    std::string_view StreetKind;
    std::string_view StreetColumn;
    std::string_view StreetCodeHasBorough;
    std::string_view BoroughColumn;
    std::string_view BoroughKind;
};

class AddressGroups {
  public:
    // The three groups, added to LAYOUT of PAGE.
    AddressGroups(SetupPage& page, const AddressSettings& settings, QBoxLayout* layout);

    KindRadios& HouseNumber() { return *house_; }
    KindRadios& Street() { return *street_; }
    KindRadios& Borough() { return *borough_; }
    QCheckBox* CodeHasBorough() const { return codeHasBorough_; }
    QComboBox* HouseNumberList() const { return houseList_; }
    QComboBox* StreetList() const { return streetList_; }
    QComboBox* BoroughList() const { return boroughList_; }

    // The groups' controls in reading order, for the page's tab order.
    std::vector<QWidget*> TabOrder() const;

    void Restore(Configuration& config);
    void Store(Configuration& config) const;
    // Whether the street column holds names: the page's StreetByName.
    bool StreetByName() const { return street_->IsChecked("street_name"); }

  private:
    // The enabling rules, from the state of the radios and the box; a freeform address forces street names.
    void ApplyRules();

    SetupPage& page_;
    AddressSettings settings_;
    std::unique_ptr<KindRadios> house_;
    std::unique_ptr<KindRadios> street_;
    std::unique_ptr<KindRadios> borough_;
    QCheckBox* codeHasBorough_ = nullptr;
    QComboBox* houseList_ = nullptr;
    QComboBox* streetList_ = nullptr;
    QComboBox* boroughList_ = nullptr;
    QLabel* houseLabel_ = nullptr;
    QLabel* boroughLabel_ = nullptr;
};

} // namespace qeltraq::wizard
