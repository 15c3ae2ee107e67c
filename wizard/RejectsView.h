#pragma once
// The rejects grid of the processing page's "Rejects" tab: the rejected rows of the job's error table or
// file, read a slice at a time between the window's events, filtered by codes and by text. The input columns
// the function reads are corrected in place (undo until saved); "Try" asks the job's engine about the
// selected rows without writing anything and lists its answers with the job's output fields; "Save and
// Re-run" writes the corrections through the job and asks the page to run the job's re-run. Everything the
// grid reads, tries and writes goes through the job; this widget only shows it.

#include "job/Rejects.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QTreeWidget;

namespace qeltraq {
class Job;
}

namespace qeltraq::wizard {

class Dialogs;
class RejectsFilter;
class RejectsModel;

class RejectsView : public QWidget {
    Q_OBJECT
  public:
    explicit RejectsView(Dialogs& dialogs, QWidget* parent = nullptr);
    ~RejectsView() override;

    // Starts reading the rejects of JOB. False when it has none to show (the reason is in Status()).
    bool Show(Job& job);
    // Stops reading and forgets the rows and their corrections.
    void Clear();
    bool Loading() const { return reader_ != nullptr; }
    bool HasUnsavedEdits() const;
    // While a job runs over the error records nothing can be corrected, tried or saved.
    void SetRunning(bool running);

    // Shows the rows of one combination of codes ("11 S"); empty for all.
    void SelectCodes(const QString& key);
    void Try();
    void Undo();
    // Writes the corrections through the job; true when they are written (or there are none).
    bool SaveEdits();
    void SaveAndRerun();

    QTableView* Grid() const { return grid_; }
    RejectsModel* Model() const { return model_; }
    RejectsFilter* Filter() const { return filter_; }
    QComboBox* CodeList() const { return codes_; }
    QLineEdit* TextBox() const { return text_; }
    QPushButton* TryButton() const { return try_; }
    QPushButton* UndoButton() const { return undo_; }
    QPushButton* RerunButton() const { return rerun_; }
    QTreeWidget* Trials() const { return trials_; }
    QLabel* Status() const { return status_; }
    // The grid's row (of the model) of a record id, or -1.
    int RowOf(std::uint32_t recordId) const;

  signals:
    // The corrections are written: the page runs the job's re-run.
    void RerunRequested();
    // Every row is read (or the reading stopped on a failure, which Status() names).
    void Loaded();

  private:
    void ReadSome();
    void ShowCodes();
    void UpdateButtons();
    void CommitOpenEditor();

    Dialogs& dialogs_;
    Job* job_ = nullptr;
    std::unique_ptr<RejectReader> reader_;
    RejectsModel* model_ = nullptr;
    RejectsFilter* filter_ = nullptr;
    QComboBox* codes_ = nullptr;
    QLineEdit* text_ = nullptr;
    QTableView* grid_ = nullptr;
    QPushButton* try_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* rerun_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* trialsLabel_ = nullptr;
    QTreeWidget* trials_ = nullptr;
    QTimer* timer_ = nullptr;
    bool running_ = false;
    bool sized_ = false;
};

} // namespace qeltraq::wizard
