#pragma once
// The processing page (FunctionProcessingDlg): the message list, the progress bar, "&Start" and
// "&Cancel". Start runs the current job on a worker thread; its observer's events come back to this page on
// the window's thread (queued), an alert blocks the worker until it is dismissed, and the page decides its
// buttons from them: while running Start disabled, Cancel enabled and no wizard button usable; after a normal
// finish Back and Finish; after an abort Back only. After the run the page also shows the job's rows by
// return code and reason code, below the messages, and in a tab beside the messages the pictures of the
// results (wizard/ResultsView.h) and the rejected rows, to correct and re-run (wizard/RejectsView.h). A
// re-run goes on the same worker thread, with the same observer, buttons and Cancel as a run.

#include "batch/JobObserver.h"
#include "batch/JobOutcome.h"
#include "job/Job.h"
#include "wizard/WizardPage.h"

#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QThread;
class QTreeWidget;

namespace qeltraq {
class Job;
}

namespace qeltraq::wizard {

class RejectsView;
class ResultsView;

class ProcessingPage : public WizardPage {
    Q_OBJECT
  public:
    explicit ProcessingPage(Wizard& wizard);
    ~ProcessingPage() override;

    void OnSetActive() override;
    int OnWizardBack() override;
    bool OnWizardFinish() override;
    bool OnQueryCancel() override;
    bool CanClose() const override { return !running_; }

    void Start();
    // Runs the job's re-run of its rejects (after "Save and Re-run" has written the corrections).
    void Rerun();
    void Cancel();
    bool Running() const { return running_; }

    QListWidget* Messages() const { return messages_; }
    QProgressBar* Progress() const { return progress_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CancelButton() const { return cancel_; }
    // The engine processes the next run uses.
    QSpinBox* Workers() const { return workers_; }
    QTreeWidget* Summary() const { return summary_; }
    enum Tab { MessagesTab = 0, ResultsTab = 1, RejectsTab = 2 };
    QTabWidget* Tabs() const { return tabs_; }
    ResultsView* Results() const { return results_; }
    RejectsView* Rejects() const { return rejects_; }
    // The lines of the message list as the job gave them.
    QStringList MessageLines() const;
    // The observer the page gives its jobs (its calls are expected on the job's thread).
    JobObserver& RunObserver();
    // The outcome of the last run, once it has ended.
    const std::optional<JobOutcome>& LastOutcome() const { return outcome_; }

  signals:
    // The last run has ended and the page is idle again.
    void RunFinished();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class Observer;
    friend class Observer;

    void AddMessage(const QString& text);
    void ClearMessages();
    void ShowProgress();
    void RunEnded();
    void ShowSummary(const JobOutcome& outcome);
    // The engine's text column fills the row where it fits, and scrolls where it does not.
    void FitSummaryText();
    void ClearResults();
    // The page busy with a run or re-run: Start disabled, no wizard button usable (Finish shown disabled),
    // Cancel enabled, flags, messages, progress and the table of codes cleared.
    void BeginBusy();
    // Runs the job (with PLAN, resumed where RESUME says it can be), or its re-run, on the job's thread.
    void StartWorker(Job& job, bool rerun, std::optional<JobCheck> plan = {}, ResumeCheck resume = {});
    // Shows the rejects of the current job; with ALWAYS the tab opens also to say why there are none.
    void ShowRejects(bool always);
    void RejectsLoaded();
    // True when there are no unsaved corrections, or the user lets them go.
    bool MayDropCorrections();
    // Before a second Start on this visit that would replace the tables or files of the first: the person's
    // choice, true to re-run the rejects, false to run the whole job; nothing to start neither.
    std::optional<bool> AskBeforeReplacing(Job& job);

    QTabWidget* tabs_ = nullptr;
    QListWidget* messages_ = nullptr;
    ResultsView* results_ = nullptr;
    RejectsView* rejects_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QSpinBox* workers_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QTreeWidget* summary_ = nullptr;

    std::unique_ptr<Observer> observer_;
    CancelToken cancelToken_;
    QThread* thread_ = nullptr;
    bool running_ = false;
    bool rerun_ = false;
    bool ranSinceShown_ = false;
    JobOutcome result_;
    std::optional<JobOutcome> outcome_;
};

} // namespace qeltraq::wizard
