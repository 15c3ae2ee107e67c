#pragma once
// The setup pages of functions D, DG and DN: up to three street codes, each with an optional borough column
// of its own. The three pages differ only in the number of digits their labels name.

#include "wizard/SetupPage.h"

#include <array>

namespace qeltraq::wizard {

class FunctionDPage : public SetupPage {
    Q_OBJECT
  public:
    FunctionDPage(Wizard& wizard, int index);

    struct StreetCodeControls {
        QCheckBox* Use = nullptr; // null for the first street, which is always sent
        QLabel* Label = nullptr;  // null where the box is the label
        QComboBox* List = nullptr;
        QCheckBox* ExternalBorough = nullptr;
        QLabel* BoroughLabel = nullptr;
        QComboBox* BoroughList = nullptr;
    };

    const StreetCodeControls& Street(std::size_t i) const { return streets_.at(i); }

  protected:
    void Restore(Configuration& config) override;
    void Store(Configuration& config) override;

  private:
    void ApplyRules();

    std::array<StreetCodeControls, 3> streets_;
};

} // namespace qeltraq::wizard
