#pragma once
// The setup page of function 2: two streets (or a node), their boroughs, a compass direction and the list
// of auxiliary nodes.

#include "wizard/KindRadios.h"
#include "wizard/SetupPage.h"

#include <array>
#include <memory>

namespace qeltraq::wizard {

class Function2Page : public SetupPage {
    Q_OBJECT
  public:
    explicit Function2Page(Wizard& wizard);

    // One of the two streets: its list, its "Street Code Contains &Borough Code" box and borough list.
    struct StreetControls {
        QLabel* Label = nullptr;
        QComboBox* List = nullptr;
        QCheckBox* CodeHasBorough = nullptr;
        QLabel* BoroughLabel = nullptr;
        QComboBox* BoroughList = nullptr;
    };

    KindRadios& StreetKind() { return *kind_; }
    const StreetControls& Street(std::size_t i) const { return streets_.at(i); }
    QCheckBox* UseCompass() const { return useCompass_; }
    QLabel* CompassLabel() const { return compassLabel_; }
    QComboBox* CompassList() const { return compass_; }
    QCheckBox* AuxNodes() const { return auxNodes_; }
    QLabel* AuxTableLabel() const { return auxTableLabel_; }
    QLineEdit* AuxTable() const { return auxTable_; }

  protected:
    void Restore(Configuration& config) override;
    void Store(Configuration& config) override;

  private:
    void ApplyRules();

    std::unique_ptr<KindRadios> kind_;
    std::array<StreetControls, 2> streets_;
    QCheckBox* useCompass_ = nullptr;
    QLabel* compassLabel_ = nullptr;
    QComboBox* compass_ = nullptr;
    QCheckBox* auxNodes_ = nullptr;
    QLabel* auxTableLabel_ = nullptr;
    QLineEdit* auxTable_ = nullptr;
};

} // namespace qeltraq::wizard
