#pragma once
// The setup pages of functions 3 and 3C: an on-street and two cross streets, each with an optional borough
// of its own, the list of auxiliary segments and the mode switch; 3C adds a compass direction.

#include "wizard/KindRadios.h"
#include "wizard/SetupPage.h"
#include "wizard/StreetTriple.h"

#include <array>
#include <memory>

namespace qeltraq::wizard {

class Function3Page : public SetupPage {
    Q_OBJECT
  public:
    Function3Page(Wizard& wizard, int index);

    KindRadios& StreetKind() { return *kind_; }
    const StreetControls& Street(std::size_t i) const { return streets_.at(i); }
    QCheckBox* AuxSegments() const { return auxSegments_; }
    QLineEdit* AuxTable() const { return auxTable_; }
    QCheckBox* ModeSwitch() const { return modeSwitch_; }
    QComboBox* CompassList() const { return compass_; } // 3C only

  protected:
    void BeforeFill() override;
    void Restore(Configuration& config) override;
    void Store(Configuration& config) override;

  private:
    void ApplyRules();
    bool IsCompassPage() const { return Index() == Function3CPageIndex; }

    std::unique_ptr<KindRadios> kind_;
    std::array<StreetControls, 3> streets_;
    QCheckBox* auxSegments_ = nullptr;
    QLineEdit* auxTable_ = nullptr;
    QCheckBox* modeSwitch_ = nullptr;
    QComboBox* compass_ = nullptr;
};

} // namespace qeltraq::wizard
