#pragma once
// The function selection page: the input table, one of the fifteen functions, optionally a saved
// input configuration (.TQI); Next records table and function, makes the job (and its engine) and goes to
// the function's setup page. A saved job can also be dropped on the page or picked from the recent jobs.

#include "wizard/WizardPage.h"

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qeltraq::wizard {

class FunctionSelectionPage : public WizardPage {
    Q_OBJECT
  public:
    explicit FunctionSelectionPage(Wizard& wizard);

    void OnSetActive() override;
    int OnWizardNext() override;

    // "&Browse": the open-file dialog, then LoadConfiguration with the path chosen.
    void Browse();
    // The load after the dialog: the path in the box, LoadFile, the failure message (box
    // emptied), or the table and function restored from the loaded settings. True when it loaded.
    bool LoadConfiguration(const std::string& path);

    QComboBox* TableList() const { return tables_; }
    QRadioButton* Radio(std::size_t i) const { return radios_.at(i); }
    QRadioButton* RadioFor(const std::string& functionId) const;
    // The line beside radio I that says what its function does.
    QLabel* Description(std::size_t i) const { return descriptions_.at(i); }
    QCheckBox* LoadCheck() const { return load_; }
    QLineEdit* FileBox() const { return file_; }
    QLabel* FileLabel() const { return fileLabel_; }
    QPushButton* BrowseButton() const { return browse_; }
    // The job files loaded or saved lately; choosing one loads it as Browse does.
    QComboBox* RecentList() const { return recent_; }
    // The identifier of the checked radio; empty when none is checked.
    std::string CheckedFunction() const;

  protected:
    // A job file (.TQI) dropped on the page loads as if chosen with Browse.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A click on a function's description checks its radio.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LoadChosen(const QString& path);
    void FillRecent();
    void LoadToggled(bool checked);
    void SelectStoredTable();
    void CheckRadio(const std::string& functionId);
    void FillTables();

    QComboBox* tables_ = nullptr;
    QGroupBox* functions_ = nullptr;
    std::array<QRadioButton*, 15> radios_{};
    std::array<QLabel*, 15> descriptions_{};
    QCheckBox* load_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QLineEdit* file_ = nullptr;
    QPushButton* browse_ = nullptr;
    QComboBox* recent_ = nullptr;
};

} // namespace qeltraq::wizard
