#pragma once
// The general input options page (GenericInputDlg): how street names come back (length, compaction, cross
// street names), alternate codes for the five boroughs, the browse flag, and "Save &Input Configuration".
// What it shows depends on the function chosen before; it writes the general settings of the input
// configuration on Back, Next and before a save.

#include "wizard/WizardPage.h"

#include <array>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qeltraq::wizard {

class GenericInputPage : public WizardPage {
    Q_OBJECT
  public:
    explicit GenericInputPage(Wizard& wizard);

    void OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

    // "Save &Input Configuration": store, the save dialog, the file and its message.
    void SaveInputConfiguration();

    QLineEdit* StreetNameLengthBox() const { return length_; }
    QLabel* StreetNameLengthLabel() const { return lengthLabel_; }
    QCheckBox* CompactCheck() const { return compact_; }
    QCheckBox* CrossStreetsCheck() const { return cross_; }
    QCheckBox* AlternateCheck() const { return alternate_; }
    QLabel* BoroughLabel(std::size_t i) const { return boroughLabels_.at(i); }
    QLineEdit* BoroughBox(std::size_t i) const { return boroughBoxes_.at(i); }
    QGroupBox* BrowseGroup() const { return browseGroup_; }
    // The browse flag radios in the order " ", "P", "F", "R".
    QRadioButton* BrowseRadio(std::size_t i) const { return browseRadios_.at(i); }
    QPushButton* SaveButton() const { return save_; }
    QCheckBox* AliasCheck() const { return alias_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Store();
    void ApplyAlternateRule();
    void CheckBrowseRadio(int index);
    // The street name length box has been left: trimmed, and refused unless it reads 4 to 32.
    void StreetNameLengthLeft();

    QLabel* lengthLabel_ = nullptr;
    QLineEdit* length_ = nullptr;
    QCheckBox* compact_ = nullptr;
    QCheckBox* cross_ = nullptr;
    QCheckBox* alternate_ = nullptr;
    std::array<QLabel*, 5> boroughLabels_{};
    std::array<QLineEdit*, 5> boroughBoxes_{};
    QGroupBox* browseGroup_ = nullptr;
    QButtonGroup* browseButtons_ = nullptr;
    std::array<QRadioButton*, 4> browseRadios_{};
    QPushButton* save_ = nullptr;
    QCheckBox* alias_ = nullptr;
    bool checkingLength_ = false;
};

} // namespace qeltraq::wizard
