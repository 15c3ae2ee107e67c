#include "wizard/ProcessingPage.h"

#include "job/Job.h"
#include "wizard/Application.h"
#include "wizard/RejectsModel.h"
#include "wizard/RejectsView.h"
#include "wizard/ResultsView.h"
#include "wizard/Wizard.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <climits>
#include <optional>
#include <string>

namespace qeltraq::wizard {

namespace {

const QString WorkersKey = QStringLiteral("processing/workers");

} // namespace

// The job's observer. Its calls come on the job's worker thread and are handed to the page on the window's
// thread: in order (queued) for messages, at most one pending update for the progress bar, and blocking for
// an alert, which the run waits on.
class ProcessingPage::Observer : public JobObserver {
  public:
    explicit Observer(ProcessingPage& page) : page_(page) {}

    void Message(const std::string& text) override {
        Post([p = &page_, t = QString::fromStdString(text)] { p->AddMessage(t); });
    }
    void MessagesCleared() override {
        Post([p = &page_] { p->ClearMessages(); });
    }
    void ProgressRange(std::uint32_t count) override {
        position_.store(0);
        const int maximum = count > INT_MAX ? INT_MAX : static_cast<int>(count);
        Post([p = &page_, maximum] {
            p->progress_->setRange(0, maximum);
            p->progress_->setValue(0);
        });
    }
    void ProgressPosition(std::uint32_t position) override {
        position_.store(position);
        PostProgress();
    }
    void ProgressStep() override {
        position_.fetch_add(1);
        PostProgress();
    }
    void Alert(const std::string& text, const std::string& caption) override {
        ProcessingPage* page = &page_;
        auto show = [page, text, caption] {
            page->App().Ask().MessageBox(Icon::None, caption, text, Ok, Ok);
        };
        if (QThread::currentThread() == page->thread()) {
            show();
        } else {
            QMetaObject::invokeMethod(page, show, Qt::BlockingQueuedConnection);
        }
    }

    std::uint32_t Position() const { return position_.load(); }
    void ProgressShown() { progressPending_.store(false); }

  private:
    template <class F> void Post(F&& f) {
        QMetaObject::invokeMethod(&page_, std::forward<F>(f), Qt::QueuedConnection);
    }
    void PostProgress() {
        if (!progressPending_.exchange(true)) {
            Post([p = &page_] { p->ShowProgress(); });
        }
    }

    ProcessingPage& page_;
    std::atomic<std::uint32_t> position_{0};
    std::atomic<bool> progressPending_{false};
};

ProcessingPage::ProcessingPage(Wizard& wizard)
    : WizardPage(wizard, FunctionProcessingPageIndex), observer_(std::make_unique<Observer>(*this)) {
    auto* layout = new QVBoxLayout(this);

    // The messages, and beside them the pictures of a job that has ended.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("processingTabs"));
    messages_ = new QListWidget(tabs_);
    messages_->setObjectName(QStringLiteral("messages"));
    messages_->setSelectionMode(QAbstractItemView::NoSelection);
    messages_->setUniformItemSizes(true);
    results_ = new ResultsView(tabs_);
    results_->setObjectName(QStringLiteral("results"));
    tabs_->addTab(messages_, QStringLiteral("&Messages"));
    tabs_->addTab(results_, QStringLiteral("R&esults"));
    tabs_->setTabEnabled(ResultsTab, false);
    rejects_ = new RejectsView(App().Ask(), tabs_);
    rejects_->setObjectName(QStringLiteral("rejects"));
    tabs_->addTab(rejects_, QStringLiteral("Re&jects"));
    tabs_->setTabEnabled(RejectsTab, false);
    layout->addWidget(tabs_, 3);
    connect(rejects_, &RejectsView::RerunRequested, this, &ProcessingPage::Rerun);
    connect(rejects_, &RejectsView::Loaded, this, &ProcessingPage::RejectsLoaded);
    // A bar of the results chart shows its rows in the grid.
    connect(results_, &ResultsView::RejectCodesClicked, this, [this](const QString& key) {
        if (tabs_->isTabEnabled(RejectsTab)) {
            rejects_->SelectCodes(key);
            tabs_->setCurrentIndex(RejectsTab);
        }
    });
    // A point of the picture shows the input row it was made of, as the job answers it.
    connect(results_, &ResultsView::PointClicked, this, [this](quint32 id) {
        Job* job = App().CurrentJob();
        // The job's connection is busy while a run or the picture's own read goes on.
        if (job == nullptr || running_ || results_->Reading()) {
            return;
        }
        PreviewRow row;
        std::vector<std::string> columns;
        std::string problem;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool found = job->LookUpRow(id, row, columns, problem);
        QGuiApplication::restoreOverrideCursor();
        if (found) {
            results_->ShowPointRow(row, columns);
        } else {
            results_->ShowPointProblem(QString::fromStdString(problem));
        }
    });
    // The pictures take the page's height; the table of codes below belongs to the messages.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        summaryLabel_->setVisible(tab == MessagesTab);
        summary_->setVisible(tab == MessagesTab);
    });

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);

    start_ = new QPushButton(QStringLiteral("&Start"), this);
    start_->setObjectName(QStringLiteral("start"));
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelRun"));
    start_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    cancel_->setEnabled(false); // disabled when the page is created
    // How many processes answer the rows: the engine is a library without promises about threads, so each
    // core gets a process with a copy of its own. Kept between sessions; the cores by default.
    workers_ = new QSpinBox(this);
    workers_->setObjectName(QStringLiteral("workers"));
    workers_->setRange(0, 1024);
    workers_->setSpecialValueText(QStringLiteral("Automatic"));
    workers_->setValue(QSettings().value(WorkersKey, 0).toInt());
    workers_->setToolTip(
        QStringLiteral("Engine processes that answer the rows at once. Automatic: one per core "
                       "for an engine slow enough to gain from them; 1 answers every row in "
                       "this program's own process."));
    auto* workersLabel = new QLabel(QStringLiteral("En&gine processes:"), this);
    workersLabel->setBuddy(workers_);
    connect(workers_, &QSpinBox::valueChanged, this,
            [](int value) { QSettings().setValue(WorkersKey, value); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(workersLabel);
    buttons->addWidget(workers_);
    layout->addLayout(buttons);

    summaryLabel_ = new QLabel(QStringLiteral("Rows by return code and reason code"), this);
    summary_ = new QTreeWidget(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setRootIsDecorated(false);
    summary_->setSelectionMode(QAbstractItemView::NoSelection);
    summary_->setHeaderLabels({QStringLiteral("Return code"), QStringLiteral("Reason code"),
                               QStringLiteral("Rows"), QStringLiteral("Percent"), QStringLiteral("Text")});
    // Every column as wide as its contents, the engine's text filling the rest of the row (ShowSummary
    // lets a text wider than that scroll rather than be cut).
    summary_->header()->setStretchLastSection(true);
    summary_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    summaryLabel_->setBuddy(summary_);
    layout->addWidget(summaryLabel_);
    layout->addWidget(summary_, 2);

    setTabOrder(tabs_, start_);
    setTabOrder(start_, cancel_);
    setTabOrder(cancel_, workers_);
    setTabOrder(workers_, summary_);

    connect(start_, &QPushButton::clicked, this, &ProcessingPage::Start);
    connect(cancel_, &QPushButton::clicked, this, &ProcessingPage::Cancel);
}

ProcessingPage::~ProcessingPage() {
    if (thread_ != nullptr) {
        // Only when the program is torn down in the middle of a run: stop the job, and serve what it may wait
        // for (an alert or a save dialog) until it has ended.
        cancelToken_.Request();
        while (!thread_->wait(20)) {
            QCoreApplication::processEvents();
        }
        delete thread_;
    }
}

void ProcessingPage::OnSetActive() {
    TheWizard().SetWizardButtons(BackButton);
    ClearMessages();
    progress_->setValue(0);
    cancelToken_.Reset();
    summary_->clear();
    ClearResults();
    ranSinceShown_ = false;
    ShowRejects(false); // a loaded job's rejects, when its error table or file is there
}

bool ProcessingPage::MayDropCorrections() {
    if (!rejects_->HasUnsavedEdits()) {
        return true;
    }
    return App().Ask().MessageBox(
               Icon::Question, ApplicationTitle,
               "The rejected rows have corrections that are not saved. Leave them unsaved?", Yes | No,
               No) == Yes;
}

bool ProcessingPage::OnWizardFinish() {
    return MayDropCorrections();
}

bool ProcessingPage::OnQueryCancel() {
    return MayDropCorrections();
}

int ProcessingPage::OnWizardBack() {
    if (!MayDropCorrections()) {
        return StayHere;
    }
    ClearResults(); // the output table is the next job's to replace
    TheWizard().SetWizardButtons(BackButton | NextButton);
    return OutputConfigurationPageIndex;
}

std::optional<bool> ProcessingPage::AskBeforeReplacing(Job& job) {
    // Only after a run on this visit: arriving here, the output page has asked about tables in use.
    if (!ranSinceShown_) {
        return false;
    }
    const std::vector<std::string> existing = job.Check().Existing;
    if (existing.empty()) {
        return false;
    }
    std::string names;
    for (const std::string& name : existing) {
        names += (names.empty() ? "" : ", ") + name;
    }
    const std::string replaced =
        "The last run wrote " + names +
        ". Starting the whole job again replaces them, and with them any corrections "
        "typed into the rejected rows.";
    if (!job.CheckRerun().empty()) {
        return App().Ask().MessageBox(Icon::Question, "Start Again",
                                      replaced + "\n\nRun the whole job again?", Yes | No, No) == Yes
                   ? std::optional<bool>(false)
                   : std::nullopt;
    }
    switch (App().Ask().MessageBox(Icon::Question, "Start Again",
                                   replaced +
                                       "\n\nRe-run only the rejected rows instead, as they stand now?\n\n"
                                       "Yes: re-run the rejected rows. No: run the whole job again. Cancel: "
                                       "neither.",
                                   Yes | No | Button::Cancel, Button::Cancel)) {
    case Yes:
        return true;
    case No:
        return false;
    default:
        return std::nullopt;
    }
}

void ProcessingPage::Start() {
    if (running_) {
        return;
    }
    // A run replaces the error table or file, and with it the corrections typed into the grid.
    if (!MayDropCorrections()) {
        return;
    }
    Job* job = App().CurrentJob();
    // A job whose last run stopped may go on where its last commit ended instead of starting again; else a
    // second Start would drop what the first one wrote: ask once, and offer the re-run of the rejects.
    bool rerun = false;
    std::optional<JobCheck> plan;
    ResumeCheck resume;
    if (job != nullptr) {
        plan = job->Check();
        resume = job->CheckResume(*plan);
        if (resume.CanResume()) {
            const Button answer = App().Ask().MessageBox(
                Icon::Question, ApplicationTitle,
                "The last run of this job stopped after row " + std::to_string(resume.Progress.RowsDone) +
                    ".\n\nYes: Resume it where it stopped.\nNo: Start again, replacing its tables or files.",
                Yes | No | Button::Cancel, Yes);
            if (answer == Button::Cancel) {
                return;
            }
            if (answer == No) {
                resume = ResumeCheck{};
            }
        } else {
            const std::optional<bool> choice = AskBeforeReplacing(*job);
            if (!choice) {
                return;
            }
            rerun = *choice;
        }
    }
    // Step 1: the page busy.
    BeginBusy();
    ClearResults();
    if (job == nullptr) {
        AddMessage(QStringLiteral("No function has been selected."));
        result_ = JobOutcome{};
        RunEnded();
        return;
    }
    StartWorker(*job, rerun, std::move(plan), resume);
}

void ProcessingPage::Rerun() {
    Job* job = App().CurrentJob();
    if (running_ || job == nullptr) {
        return;
    }
    // As Start: the page is busy, the messages are the re-run's own. The grid waits, unchanged, until the
    // re-run has ended and it reads what is left.
    BeginBusy();
    tabs_->setCurrentIndex(MessagesTab);
    StartWorker(*job, true);
}

void ProcessingPage::BeginBusy() {
    running_ = true;
    start_->setEnabled(false);
    TheWizard().SetWizardButtons(DisabledFinishButton);
    cancel_->setEnabled(true);
    cancelToken_.Reset();
    ClearMessages();
    progress_->setValue(0);
    summary_->clear();
    outcome_.reset();
}

void ProcessingPage::StartWorker(Job& job, bool rerun, std::optional<JobCheck> plan, ResumeCheck resume) {
    rerun_ = rerun;
    rejects_->SetRunning(true);
    cancel_->setFocus();
    const auto workers = static_cast<std::size_t>(workers_->value());
    job.SetWorkers({workers == 0 ? Job::UsableCores() : workers, workers == 0});
    workers_->setEnabled(false);
    thread_ = QThread::create([this, job = &job, rerun, plan = std::move(plan), resume] {
        if (rerun) {
            result_ = job->Rerun(*observer_, cancelToken_);
        } else if (plan && resume.CanResume()) {
            result_ = job->Resume(*plan, resume, *observer_, cancelToken_);
        } else if (plan) {
            result_ = job->Run(*plan, *observer_, cancelToken_);
        } else {
            result_ = job->Run(*observer_, cancelToken_);
        }
    });
    thread_->setObjectName(QStringLiteral("qeltraq job"));
    connect(thread_, &QThread::finished, this, &ProcessingPage::RunEnded, Qt::QueuedConnection);
    thread_->start();
}

JobObserver& ProcessingPage::RunObserver() {
    return *observer_;
}

void ProcessingPage::Cancel() {
    if (!running_) {
        return;
    }
    cancelToken_.Request();
    cancel_->setEnabled(false);
}

void ProcessingPage::RunEnded() {
    if (thread_ != nullptr) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    ShowProgress();
    running_ = false;
    ranSinceShown_ = true;
    outcome_ = result_;
    cancel_->setEnabled(false);
    start_->setEnabled(true);
    workers_->setEnabled(true);
    TheWizard().SetWizardButtons(result_.End == JobEnd::Completed ? (BackButton | FinishButton) : BackButton);
    ShowSummary(result_);
    rejects_->SetRunning(false);
    // A re-run's pictures wait for the rows it left (RejectsLoaded): its outcome counts no codes.
    if (Job* job = App().CurrentJob(); job != nullptr && result_.RowsProcessed > 0 && !rerun_) {
        tabs_->setTabEnabled(ResultsTab, true);
        results_->Show(result_, job->Connection(), job->Config(), job->Output());
    }
    if (Job* job = App().CurrentJob(); rerun_ && job != nullptr && job->Engine() != nullptr) {
        // What qeltraq-batch rerun warns of: the moved rows get no list rows.
        for (const std::string& list : job->Engine()->ListNames()) {
            AddMessage(
                QStringLiteral("Warning: a re-run writes no rows to the list %1; the rows that now pass have "
                               "none there.")
                    .arg(QString::fromStdString(list)));
        }
    }
    ShowRejects(true);
    emit RunFinished();
}

void ProcessingPage::ShowRejects(bool always) {
    Job* job = App().CurrentJob();
    if (job == nullptr) {
        return;
    }
    const bool shown = rejects_->Show(*job);
    tabs_->setTabEnabled(RejectsTab, shown || always);
}

void ProcessingPage::RejectsLoaded() {
    Job* job = App().CurrentJob();
    if (!rerun_ || running_ || job == nullptr || !outcome_) {
        return;
    }
    // After a re-run the chart shows the rejects that are left, by their codes as the grid read them.
    JobOutcome left = *outcome_;
    const RejectsModel& model = *rejects_->Model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const RejectRecord& record = model.Record(row);
        const std::pair<std::string, std::string> code{record.Codes.at(0), record.Codes.at(1)};
        ++left.RejectedByCode[code];
        const auto text = model.data(model.index(row, model.TextColumn())).toString().toStdString();
        if (!text.empty()) {
            left.ReasonTexts.try_emplace(code, text);
        }
    }
    tabs_->setTabEnabled(ResultsTab, true);
    results_->Show(left, job->Connection(), job->Config(), job->Output());
}

void ProcessingPage::ClearResults() {
    results_->Clear();
    rejects_->Clear();
    tabs_->setCurrentIndex(MessagesTab);
    tabs_->setTabEnabled(ResultsTab, false);
    tabs_->setTabEnabled(RejectsTab, false);
}

void ProcessingPage::AddMessage(const QString& text) {
    auto* item = new QListWidgetItem(messages_);
    // A line in the line-feed form shows without its last line feed; the item keeps the line as given.
    QString shown = text;
    while (shown.endsWith(QLatin1Char('\n'))) {
        shown.chop(1);
    }
    item->setText(shown);
    item->setData(Qt::UserRole, text);
    messages_->setCurrentItem(item);
    messages_->scrollToItem(item);
}

void ProcessingPage::ClearMessages() {
    messages_->clear();
}

void ProcessingPage::ShowProgress() {
    observer_->ProgressShown();
    const std::uint32_t position = observer_->Position();
    progress_->setValue(position > static_cast<std::uint32_t>(progress_->maximum())
                            ? progress_->maximum()
                            : static_cast<int>(position));
}

QStringList ProcessingPage::MessageLines() const {
    QStringList lines;
    for (int i = 0; i < messages_->count(); ++i) {
        lines << messages_->item(i)->data(Qt::UserRole).toString();
    }
    return lines;
}

void ProcessingPage::ShowSummary(const JobOutcome& outcome) {
    summary_->clear();
    std::uint64_t total = 0;
    for (const auto& [code, rows] : outcome.RowsByCode) {
        total += rows;
    }
    for (const auto& [code, rows] : outcome.RowsByCode) {
        auto* item = new QTreeWidgetItem(summary_);
        item->setText(0, QString::fromStdString(code.first));
        item->setText(1, QString::fromStdString(code.second));
        item->setText(2, QString::number(rows));
        item->setText(
            3, QString::asprintf("%.1f %%", total == 0 ? 0.0 : 100.0 * rows / static_cast<double>(total)));
        const auto text = outcome.ReasonTexts.find(code);
        if (text != outcome.ReasonTexts.end()) {
            item->setText(4, QString::fromStdString(text->second));
            item->setToolTip(4, item->text(4)); // whole, where a narrow window cuts the column
        }
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    FitSummaryText();
}

void ProcessingPage::FitSummaryText() {
    // A stretched last column is cut at the view's edge: one wider than the room left scrolls instead. The
    // other columns are as wide as their contents already.
    constexpr int textColumn = 4;
    int needed = 0;
    for (int column = 0; column < textColumn; ++column) {
        needed += summary_->header()->sectionSize(column);
    }
    int text = summary_->header()->sectionSizeHint(textColumn);
    const QFontMetrics metrics = summary_->fontMetrics();
    constexpr int cellMargins = 12;
    for (int row = 0; row < summary_->topLevelItemCount(); ++row) {
        text = std::max(text, metrics.horizontalAdvance(summary_->topLevelItem(row)->text(textColumn)) +
                                  cellMargins);
    }
    summary_->header()->setStretchLastSection(needed + text <= summary_->viewport()->width());
}

void ProcessingPage::resizeEvent(QResizeEvent* event) {
    WizardPage::resizeEvent(event);
    FitSummaryText();
}

} // namespace qeltraq::wizard
