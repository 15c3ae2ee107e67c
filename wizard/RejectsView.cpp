/*
 * Builds the rejects widget and drives it: Show asks the job for a reader, and a zero-interval
 * timer calls ReadSome, which appends one slice to the model per turn of the event loop until the
 * reader has no more. Then the code list is filled from the model's counts and Loaded is emitted.
 * The filter sits between model and grid, so grid indexes are mapped to model rows before any
 * record is read or tried. UpdateButtons runs after each change of job, running state, selection
 * or edits and enables the buttons from that state.
 */
#include "wizard/RejectsView.h"

#include "job/Job.h"
#include "wizard/Application.h"
#include "wizard/Dialogs.h"
#include "wizard/RejectsFilter.h"
#include "wizard/RejectsModel.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace qeltraq::wizard {

namespace {

// Rows read between two turns of the window's events: a few milliseconds of work on the embedded database.
constexpr std::size_t RowsPerSlice = 2000;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

RejectsView::RejectsView(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), model_(new RejectsModel(this)),
      filter_(new RejectsFilter(*model_, this)) {
    auto* layout = new QVBoxLayout(this);

    auto* filters = new QHBoxLayout;
    auto* codesLabel = new QLabel(QStringLiteral("C&odes:"), this);
    codes_ = new QComboBox(this);
    codes_->setObjectName(QStringLiteral("rejectCodes"));
    codes_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    codes_->setMinimumContentsLength(24);
    codesLabel->setBuddy(codes_);
    auto* textLabel = new QLabel(QStringLiteral("Conta&ining:"), this);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("rejectText"));
    text_->setClearButtonEnabled(true);
    textLabel->setBuddy(text_);
    filters->addWidget(codesLabel);
    filters->addWidget(codes_, 2);
    filters->addWidget(textLabel);
    filters->addWidget(text_, 1);
    layout->addLayout(filters);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("rejectsGrid"));
    grid_->setModel(filter_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Typing any key in a cell starts editing it, as do a double click and the edit key.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->setAlternatingRowColors(true);
    grid_->setWordWrap(false);
    // Rows of one height, so that a hundred thousand of them cost nothing to lay out.
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height from the font, plus a small margin.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(grid_, 3);

    auto* buttons = new QHBoxLayout;
    try_ = new QPushButton(QStringLiteral("&Try"), this);
    try_->setObjectName(QStringLiteral("tryRejects"));
    try_->setToolTip(
        QStringLiteral("Send the selected rows through the engine as they stand now; nothing is written"));
    undo_ = new QPushButton(QStringLiteral("&Undo"), this);
    undo_->setObjectName(QStringLiteral("undoRejectEdit"));
    rerun_ = new QPushButton(QStringLiteral("Save and &Re-run"), this);
    rerun_->setObjectName(QStringLiteral("saveAndRerun"));
    rerun_->setToolTip(
        QStringLiteral("Write the corrections to the error records and send every rejected row through "
                       "the engine again; the rows that now pass move to the output"));
    for (QPushButton* button : {try_, undo_, rerun_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("rejectsStatus"));
    status_->setWordWrap(true);
    status_->setBuddy(grid_); // it speaks of the rows
    buttons->addWidget(status_, 1);
    layout->addLayout(buttons);

    trialsLabel_ = new QLabel(QStringLiteral("Tried rows (nothing written)"), this);
    trials_ = new QTreeWidget(this);
    trials_->setObjectName(QStringLiteral("trials"));
    trials_->setRootIsDecorated(false);
    trials_->setSelectionMode(QAbstractItemView::NoSelection);
    trials_->setUniformRowHeights(true);
    trialsLabel_->setBuddy(trials_);
    layout->addWidget(trialsLabel_);
    layout->addWidget(trials_, 1);

    timer_ = new QTimer(this);
    // An interval of 0 fires whenever the event loop is otherwise idle; each timeout reads one
    // slice.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &RejectsView::ReadSome);
    // Each item's data holds its key; the first item's is empty, meaning all codes. An index of -1
    // comes with an empty list.
    connect(codes_, &QComboBox::currentIndexChanged, this, [this](int index) {
        filter_->SetCodes(index < 0 ? QString() : codes_->itemData(index).toString());
    });
    connect(text_, &QLineEdit::textChanged, filter_, &RejectsFilter::SetText);
    connect(try_, &QPushButton::clicked, this, &RejectsView::Try);
    connect(undo_, &QPushButton::clicked, this, &RejectsView::Undo);
    connect(rerun_, &QPushButton::clicked, this, &RejectsView::SaveAndRerun);
    connect(model_, &RejectsModel::EditsChanged, this, &RejectsView::UpdateButtons);
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RejectsView::UpdateButtons);
    // Leaves the widget empty, with the timer stopped and the buttons disabled.
    Clear();
}

RejectsView::~RejectsView() = default;

void RejectsView::Clear() {
    // The timer is stopped before the reader goes, since ReadSome uses reader_ without a check.
    timer_->stop();
    reader_.reset();
    job_ = nullptr;
    sized_ = false;
    model_->Reset(RejectLayout{});
    trials_->clear();
    trials_->setHeaderLabels({QStringLiteral("BadRecordId")});
    // Signals are blocked so the rebuild sets no filter on its way; the filter is set once after
    // it.
    codes_->blockSignals(true);
    codes_->clear();
    codes_->addItem(QStringLiteral("All codes"), QString());
    codes_->blockSignals(false);
    filter_->SetCodes(QString());
    status_->clear();
    UpdateButtons();
}

bool RejectsView::Show(Job& job) {
    Clear();
    job_ = &job;
    std::string problem;
    reader_ = job.ReadRejects(problem);
    // With no reader the grid stays empty but the job is kept; Loaded is emitted at once and the
    // reason shows in the status.
    if (reader_ == nullptr) {
        status_->setText(Text(problem));
        UpdateButtons();
        emit Loaded();
        return false;
    }
    model_->Reset(reader_->Layout());
    // Trial columns: id, one per code, the text, then the job's output fields, the order Try fills
    // them in.
    QStringList headers{QStringLiteral("BadRecordId")};
    for (const std::string& code : reader_->Layout().CodeNames) {
        headers << Text(code);
    }
    headers << QStringLiteral("Text");
    for (const std::string& field : job.TrialFieldNames()) {
        headers << Text(field);
    }
    trials_->setHeaderLabels(headers);
    status_->setText(QStringLiteral("Reading the rejected rows..."));
    UpdateButtons();
    timer_->start();
    return true;
}

void RejectsView::ReadSome() {
    std::vector<RejectRecord> slice;
    slice.reserve(RowsPerSlice);
    // more stays true while the reader has rows left.
    const bool more = reader_->Read(RowsPerSlice, slice);
    // The texts are passed with each slice; the model repaints its text column when their count
    // changes.
    model_->Append(std::move(slice), reader_->CodeTexts());
    // Columns are sized once, from the first slice that brings rows, so later slices do not shift
    // the widths.
    if (!sized_ && model_->rowCount() > 0) {
        grid_->resizeColumnsToContents();
        // A long value (the engine's text, a street) leaves room for the columns after it.
        const int widest = grid_->fontMetrics().averageCharWidth() * 36;
        for (int column = 0; column < model_->columnCount(); ++column) {
            grid_->setColumnWidth(column, std::min(grid_->columnWidth(column), widest));
        }
        sized_ = true;
    }
    if (more) {
        status_->setText(QStringLiteral("Reading the rejected rows... %1").arg(reader_->RecordsRead()));
        return;
    }
    timer_->stop();
    ShowCodes();
    QString text = QStringLiteral("%1 rejected rows.").arg(model_->rowCount());
    if (!reader_->Problem().empty()) {
        text += QStringLiteral(" Reading stopped: ") + Text(reader_->Problem());
    }
    status_->setText(text);
    // The reader is dropped when reading ends, which is what Loading and the re-run button check.
    reader_.reset();
    UpdateButtons();
    emit Loaded();
}

void RejectsView::ShowCodes() {
    // The chosen key is kept across the rebuild, since the counts in the labels change.
    const QString current = codes_->currentData().toString();
    codes_->blockSignals(true);
    codes_->clear();
    codes_->addItem(QStringLiteral("All codes (%1)").arg(model_->rowCount()), QString());
    for (const RejectsModel::CodeCount& code : model_->CodeCounts()) {
        QString label = QStringLiteral("%1 (%2)").arg(code.Key).arg(code.Rows);
        if (!code.Text.isEmpty()) {
            label += QStringLiteral(": ") + code.Text;
        }
        codes_->addItem(label, code.Key);
    }
    const int index = codes_->findData(current);
    if (index < 0 && !current.isEmpty()) {
        // A combination chosen on the chart and not among the rows (any more) stays chosen: it shows none.
        codes_->addItem(current, current);
    }
    // findData is asked again because an added item may now match; with no match the first item,
    // all codes, is chosen.
    codes_->setCurrentIndex(std::max(codes_->findData(current), 0));
    codes_->blockSignals(false);
    // The filter is set once, after the signals are back on.
    filter_->SetCodes(codes_->currentData().toString());
}

void RejectsView::SelectCodes(const QString& key) {
    // A key not in the list is added, so a combination chosen on the chart is shown even when no
    // row has it.
    int index = codes_->findData(key);
    if (index < 0) {
        codes_->addItem(key, key);
        index = codes_->count() - 1;
    }
    codes_->setCurrentIndex(index);
    filter_->SetCodes(key);
}

bool RejectsView::HasUnsavedEdits() const {
    return model_->HasEdits();
}

void RejectsView::SetRunning(bool running) {
    running_ = running;
    // While running the model refuses every setData.
    model_->SetEditable(!running);
    if (running) {
        CommitOpenEditor();
    }
    UpdateButtons();
}

void RejectsView::CommitOpenEditor() {
    // A correction still open in its editor counts, as when the user had pressed Return.
    if (QWidget* editor = grid_->indexWidget(grid_->currentIndex()); editor != nullptr) {
        // commitData writes the editor's value through setData before closeEditor removes the
        // editor, as the delegate does on Return.
        emit grid_->itemDelegate()->commitData(editor);
        emit grid_->itemDelegate()->closeEditor(editor);
    }
}

void RejectsView::UpdateButtons() {
    // Idle needs a job and nothing running.
    const bool idle = job_ != nullptr && !running_;
    // The current cell counts as a row when nothing is selected.
    const bool rows = grid_->selectionModel()->hasSelection() || grid_->currentIndex().isValid();
    try_->setEnabled(idle && rows && model_->rowCount() > 0);
    undo_->setEnabled(idle && model_->CanUndo());
    // The rows must all be read before they are saved: a correction goes to the record it was typed into.
    rerun_->setEnabled(idle && reader_ == nullptr && model_->columnCount() > 0);
}

void RejectsView::Try() {
    if (job_ == nullptr || running_) {
        return;
    }
    std::set<int> rows;
    // selectedRows gives proxy indexes, mapped to model rows; the set drops duplicates and sorts
    // them, so the answers follow model row order.
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows()) {
        rows.insert(filter_->mapToSource(index).row());
    }
    if (rows.empty() && grid_->currentIndex().isValid()) {
        rows.insert(filter_->mapToSource(grid_->currentIndex()).row());
    }
    if (rows.empty()) {
        return;
    }
    std::vector<Row> values;
    for (int row : rows) {
        values.push_back(model_->Record(row).Values);
    }
    std::vector<RejectTrial> answers;
    std::string problem;
    // Each row's answer is taken in turn below, in the order of the values sent, so answers must
    // hold one per row.
    if (!job_->TryRows(values, answers, problem)) {
        dialogs_.Message(Icon::Exclamation, ApplicationTitle, problem);
        return;
    }
    trials_->clear();
    int accepted = 0;
    auto answer = answers.begin();
    for (int row : rows) {
        auto* item = new QTreeWidgetItem(trials_);
        int column = 0;
        item->setText(column++, QString::number(model_->Record(row).RecordId));
        for (const std::string& code : answer->Codes) {
            item->setText(column++, Text(code));
        }
        item->setText(column++, Text(answer->Text));
        for (const std::string& field : answer->Fields) {
            // Output fields are trimmed of padding before they are shown.
            item->setText(column++, Text(field).trimmed());
        }
        const QColor colour = answer->Accepted ? QColor(0xCF, 0xEE, 0xCF) : QColor(0xF6, 0xD5, 0xD0);
        // Every filled column of the item gets the colour, green when accepted and red otherwise.
        for (int c = 0; c < column; ++c) {
            item->setBackground(c, colour);
        }
        accepted += answer->Accepted ? 1 : 0;
        // The answer is moved into the model only after its texts are copied into the item.
        model_->SetTrial(row, std::move(*answer));
        ++answer;
    }
    for (int c = 0; c < trials_->columnCount(); ++c) {
        trials_->resizeColumnToContents(c);
    }
    // Three rows with two accepted reads "Tried 3 rows: 2 would be accepted, 1 still rejected."
    status_->setText(
        QStringLiteral("Tried %1 %2: %3 would be accepted, %4 still rejected. Nothing was written.")
            .arg(rows.size())
            .arg(rows.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
            .arg(accepted)
            .arg(static_cast<int>(rows.size()) - accepted));
}

void RejectsView::Undo() {
    // Undo is refused while a job runs, as the button is.
    if (!running_) {
        model_->Undo();
    }
}

bool RejectsView::SaveEdits() {
    if (job_ == nullptr || running_) {
        return false;
    }
    // A value still being typed is committed first, so it is among the edits saved.
    CommitOpenEditor();
    const std::vector<RejectEdit> edits = model_->Edits();
    std::string problem;
    // An empty list of edits still goes through SaveRejectEdits.
    if (!job_->SaveRejectEdits(edits, problem)) {
        dialogs_.Message(Icon::Exclamation, ApplicationTitle, problem);
        return false;
    }
    // Only a successful save clears the corrections and their undo; after a failure both stay.
    model_->MarkSaved();
    return true;
}

void RejectsView::SaveAndRerun() {
    // The re-run is asked for only after the corrections are written.
    if (SaveEdits()) {
        emit RerunRequested();
    }
}

int RejectsView::RowOf(std::uint32_t recordId) const {
    // A row of the model, not of the filtered grid.
    return model_->RowOf(recordId);
}

} // namespace qeltraq::wizard
