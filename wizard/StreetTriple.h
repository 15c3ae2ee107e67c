#pragma once
// The on-street and two cross streets of functions 3, 3C and 3S: per street a labelled field list, a box
// about its borough and a borough field list. The settings of the three streets are shared by the three
// pages.

#include "config/Configuration.h"

#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace qeltraq::wizard {

struct StreetControls {
    QGroupBox* Group = nullptr;
    QLabel* Label = nullptr;
    QComboBox* List = nullptr;
    QCheckBox* BoroughBox = nullptr;
    QLabel* BoroughLabel = nullptr; // null where the street has no borough list (3S cross streets)
    QComboBox* BoroughList = nullptr;
};

// The settings of street I (0: on-street, 1 and 2: the cross streets).
struct StreetSettings {
    IntSetting Configuration::*Column;
    IntSetting Configuration::*CodeHasBorough;
    IntSetting Configuration::*BoroughColumn;
    const char* Item;        // the warning's word for the street list
    const char* BoroughItem; // and for its borough list
};

inline constexpr std::array<StreetSettings, 3> ThreeStreets{{
    {&Configuration::F3OnStreetColumn, &Configuration::F3OnStreetCodeHasBorough,
     &Configuration::F3OnStreetBoroughColumn, "first street code", "first borough code"},
    {&Configuration::F3CrossStreet1Column, &Configuration::F3CrossStreet1CodeHasBorough,
     &Configuration::F3CrossStreet1BoroughColumn, "second street code", "second borough code"},
    {&Configuration::F3CrossStreet2Column, &Configuration::F3CrossStreet2CodeHasBorough,
     &Configuration::F3CrossStreet2BoroughColumn, "third street code", "third borough code"},
}};

} // namespace qeltraq::wizard
