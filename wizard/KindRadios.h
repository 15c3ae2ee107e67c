#pragma once
// The radio buttons of one kind setting (what a column holds: house number or HNS, street name or code...).
// Each button's id in the group is the code the setting stores, and its caption is the code's caption, both
// from the table of kind codes: the numbers are part of the job file format and are decided there alone.

#include "config/Configuration.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QWidget;

namespace qeltraq::wizard {

class KindRadios {
  public:
    // The buttons of SETTING for the kind names NAMES, in that order, made as children of PARENT. Their
    // object names are PREFIX + "/" + the kind name.
    KindRadios(std::string_view setting, std::initializer_list<std::string_view> names, QWidget* parent,
               const QString& prefix);

    QButtonGroup* Group() const { return group_; }
    const std::vector<QRadioButton*>& Buttons() const { return buttons_; }
    QRadioButton* Button(std::string_view name) const;
    std::int32_t Code(std::string_view name) const;

    // The code of the checked button; 0 when none is checked.
    std::int32_t Checked() const;
    bool IsChecked(std::string_view name) const { return Checked() == Code(name); }
    void Check(std::string_view name);

    // The stored button when the setting is set and names one of the group's codes, else the setting's
    // first-visit default.
    void Restore(const IntSetting& stored);
    void Store(IntSetting& setting) const;

  private:
    void CheckCode(std::int32_t code);

    std::string_view setting_;
    QButtonGroup* group_ = nullptr;
    std::vector<QRadioButton*> buttons_;
};

} // namespace qeltraq::wizard
