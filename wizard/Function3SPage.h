#pragma once
// The setup page of function 3S: an on-street with its borough, two cross streets (not needed for the full
// stretch), two compass directions, and the list of intersections.

#include "wizard/KindRadios.h"
#include "wizard/SetupPage.h"
#include "wizard/StreetTriple.h"

#include <array>
#include <memory>

namespace qeltraq::wizard {

class Function3SPage : public SetupPage {
    Q_OBJECT
  public:
    explicit Function3SPage(Wizard& wizard);

    struct CompassControls {
        QCheckBox* Box = nullptr;
        QLabel* Label = nullptr;
        QComboBox* List = nullptr;
    };

    KindRadios& StreetKind() { return *kind_; }
    const StreetControls& Street(std::size_t i) const { return streets_.at(i); }
    const CompassControls& Compass(std::size_t i) const { return compass_.at(i); }
    QCheckBox* FullStretch() const { return fullStretch_; }
    QCheckBox* RealStreetsOnly() const { return realStreets_; }
    QCheckBox* RoadBed() const { return roadBed_; }
    QCheckBox* Intersections() const { return intersections_; }
    QLineEdit* IntersectionsTable() const { return table_; }

  protected:
    void BeforeFill() override;
    void Restore(Configuration& config) override;
    void Store(Configuration& config) override;

  private:
    void ApplyRules();
    void ClearStreetBoxes();

    std::unique_ptr<KindRadios> kind_;
    std::array<StreetControls, 3> streets_;
    std::array<CompassControls, 2> compass_;
    QCheckBox* fullStretch_ = nullptr;
    QCheckBox* realStreets_ = nullptr;
    QCheckBox* roadBed_ = nullptr;
    QCheckBox* intersections_ = nullptr;
    QLineEdit* table_ = nullptr;
};

} // namespace qeltraq::wizard
