#pragma once
// The output configuration page (OutputConfigurationDlg): the kind of output record, the fields of a
// "Custom" record picked from the available fields, the reject rules, and the output and error tables (or
// two text files). It fills the output configuration on Back, Next and before a save, saves and loads .TQO
// files, and on Next asks the job's own check (Job::Check) before it lets the run begin, so the wizard and
// qeltraq-batch refuse the same jobs with the same words.

#include "config/OutputField.h"
#include "job/Job.h"
#include "wizard/WizardPage.h"

#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qeltraq::wizard {

// An output or error table name as it is kept: trimmed, and given the input table's extension when the input
// is a file with one (data.csv: Out becomes Out.csv), so both results land beside the input in its format.
std::string NormalisedSinkName(std::string_view name, std::string_view inputTable);

class OutputConfigurationPage : public WizardPage {
    Q_OBJECT
  public:
    explicit OutputConfigurationPage(Wizard& wizard);

    void OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

    // "==>" and "<==".
    void AddSelected();
    void RemoveSelected();
    // "Error File Browse" and "Output File Browse".
    void BrowseErrorFile();
    void BrowseOutputFile();
    // "&Save Output Configuration" and "&Load Output Configuration" (the dialog, then LoadFrom).
    void SaveOutputConfiguration();
    void LoadOutputConfiguration();
    // The load after the dialog: the file, the restored controls, the check of a "Custom" list, the messages.
    bool LoadFrom(const std::string& path);

    QCheckBox* EnableMaxRejectsCheck() const { return enableMax_; }
    QLineEdit* MaxRejectsBox() const { return max_; }
    QLabel* MaxRejectsLabel() const { return maxLabel_; }
    QCheckBox* RejectWarningsCheck() const { return rejectWarnings_; }
    QComboBox* OutputTypeList() const { return type_; }
    QCheckBox* TextFilesCheck() const { return textFiles_; }
    QLineEdit* ErrorNameBox() const { return error_; }
    QLineEdit* OutputNameBox() const { return output_; }
    QLabel* ErrorNameLabel() const { return errorLabel_; }
    QLabel* OutputNameLabel() const { return outputLabel_; }
    QPushButton* ErrorBrowseButton() const { return errorBrowse_; }
    QPushButton* OutputBrowseButton() const { return outputBrowse_; }
    QListWidget* AvailableList() const { return available_; }
    // Shows only the available fields whose names hold its text (any case).
    QLineEdit* AvailableFilter() const { return filter_; }
    QLabel* AvailableLabel() const { return availableLabel_; }
    QListWidget* SelectedList() const { return selected_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* LoadButton() const { return load_; }
    const OutputFieldList& AvailableFields() const { return availableFields_; }
    const OutputFieldList& SelectedFields() const { return selectedFields_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // An output configuration (.TQO) dropped on the page loads as if chosen with the load button.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void Store();
    void OutputTypeChanged();
    void RebuildAvailable();
    void ApplyFilter();
    void FillSelectedList();
    void ApplyMaxRejectsRule();
    void ApplyTextFilesRule();
    void MaxRejectsLeft();
    void NormaliseNameBox(QLineEdit* box);
    // Shows the first problem of the job's check in the box the page has always shown for it.
    void ShowProblem(const Problem& problem);
    // A Yes/No warning before a table is replaced; true for Yes.
    bool ConfirmReplace(const std::string& question);
    std::int32_t OutputType() const;

    QCheckBox* enableMax_ = nullptr;
    QLabel* maxLabel_ = nullptr;
    QLineEdit* max_ = nullptr;
    QCheckBox* rejectWarnings_ = nullptr;
    QComboBox* type_ = nullptr;
    QCheckBox* textFiles_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLineEdit* error_ = nullptr;
    QPushButton* errorBrowse_ = nullptr;
    QLabel* outputLabel_ = nullptr;
    QLineEdit* output_ = nullptr;
    QPushButton* outputBrowse_ = nullptr;
    QLabel* availableLabel_ = nullptr;
    QListWidget* available_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QListWidget* selected_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* load_ = nullptr;

    // The page owns the available fields (rebuilt with the type); the selected ones are the same objects.
    OutputFieldList availableFields_;
    OutputFieldList selectedFields_;
    bool shownBefore_ = false;
    bool checkingMax_ = false;
};

} // namespace qeltraq::wizard
