#pragma once
// The setup page of function 1N: a street name and its borough, nothing else. The house number and street
// kinds are fixed (freeform, street names) and stored so that the engine reads them as function 1's.

#include "wizard/SetupPage.h"

namespace qeltraq::wizard {

class Function1NPage : public SetupPage {
    Q_OBJECT
  public:
    explicit Function1NPage(Wizard& wizard);

    QComboBox* StreetList() const { return street_; }
    QComboBox* BoroughList() const { return borough_; }

  protected:
    void Restore(Configuration& config) override;
    void Store(Configuration& config) override;

  private:
    QComboBox* street_ = nullptr;
    QComboBox* borough_ = nullptr;
};

} // namespace qeltraq::wizard
