/*
 * The output page of the wizard: how many rejects are allowed, whether warnings count as rejects,
 * the output type, where errors and output go (table names, or text-file paths chosen with browse
 * buttons), and for the Custom type the fields moved between the Available and Selected lists.
 * OnSetActive fills first-visit defaults, then re-applies the enable rules and rebuilds the fields
 * from the current job. Store copies the controls into App().Output() and runs before Back, Next
 * and a save. availableFields_ and selectedFields_ match the two lists row for row, so list rows
 * double as vector indexes. A loaded or dropped .TQO file is written into App().Output() first,
 * then shown in the controls with their signals blocked.
 */
#include "wizard/OutputConfigurationPage.h"

#include "config/OutputConfiguration.h"
#include "config/SelectedFieldsCheck.h"
#include "job/Job.h"
#include "wizard/Application.h"
#include "wizard/LeadingNumber.h"
#include "wizard/RecentJobs.h"
#include "wizard/Wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace qeltraq::wizard {

namespace {

// The most entries one "==>" or "<==" moves, as the list boxes the users know it from.
constexpr int MaxMovedAtOnce = 1024;

const char* const TextFilesFilter = "Text Files (*.txt)|*.txt||";
const char* const OutputConfigurationFilter = "TRAQ Output Configuration Files (*.TQO)|*.TQO||";

// Fields are compared by name, work area, offset and length, not by pointer, so an equal field
// from another list entry still counts as already selected.
bool SameField(const OutputField& a, const OutputField& b) {
    return a.Name == b.Name && a.WorkArea == b.WorkArea && a.Offset == b.Offset && a.Length == b.Length;
}

// How each problem of the job's check is put to the user: the box the page has always shown for it.
struct ProblemBox {
    ProblemCode Code;
    const char* Caption; // null: the application's title
    Icon IconShown;
};

// Codes not in this table are shown by ShowProblem as an error box with the application's title.
const std::array<ProblemBox, 7> ProblemBoxes = {{
    {ProblemCode::NoOutputFields, nullptr, Icon::None},
    {ProblemCode::NoErrorFile, nullptr, Icon::None},
    {ProblemCode::NoOutputFile, nullptr, Icon::None},
    {ProblemCode::NoOutputTable, "No Output Table Name Specified", Icon::None},
    {ProblemCode::NoErrorTable, "No Error Table Name Specified", Icon::None},
    {ProblemCode::OutputIsInputTable, "Bad Output Table Name Specified", Icon::Error},
    {ProblemCode::ErrorIsInputTable, "Bad Error Table Name Specified", Icon::Error},
}};

} // namespace

// The trimmed NAME, given the input table's extension when that table name ends in one. Example: "
// Out " with input table "Addr.dbf" gives "Out.dbf", "Out.dbf" stays as it is, and with input
// table "Addr" the name stays "Out" because 'A' is not a dot.
std::string NormalisedSinkName(std::string_view name, std::string_view inputTable) {
    const QString trimmed = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed();
    std::string result = trimmed.toStdString();
    // An emptied box is no name to give an extension: it stays empty, and Next asks for a name.
    // A four-character extension: a dot and three characters, none of them a dot.
    if (result.empty() || inputTable.size() < 4) {
        return result;
    }
    // The last four characters of the input table's name, taken as a candidate extension.
    const std::string_view extension = inputTable.substr(inputTable.size() - 4);
    if (extension[0] != '.' || extension.substr(1).find('.') != std::string_view::npos) {
        return result;
    }
    // The match is case-sensitive: "Out.DBF" with extension ".dbf" becomes "Out.DBF.dbf".
    if (!result.ends_with(extension)) {
        result += extension;
    }
    return result;
}

OutputConfigurationPage::OutputConfigurationPage(Wizard& wizard)
    : WizardPage(wizard, OutputConfigurationPageIndex) {
    auto* layout = new QVBoxLayout(this);

    auto* rejects = new QGridLayout;
    enableMax_ = new QCheckBox(QStringLiteral("Enable Max &Rejects"), this);
    enableMax_->setObjectName(QStringLiteral("enableMaxRejects"));
    maxLabel_ = new QLabel(QStringLiteral("&Maximum Rejects:"), this);
    max_ = new QLineEdit(this);
    max_->setObjectName(QStringLiteral("maxRejects"));
    max_->setMaximumWidth(90);
    maxLabel_->setBuddy(max_);
    rejectWarnings_ = new QCheckBox(QStringLiteral("Reject &Warnings"), this);
    rejectWarnings_->setObjectName(QStringLiteral("rejectWarnings"));
    auto* typeLabel = new QLabel(QStringLiteral("Output &Type:"), this);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("outputType"));
    // Items are added in code order, so an item's index is its output type code; OutputType()
    // returns the combo's current index and depends on this order.
    for (std::int32_t t = 0; t < output_type::Count; ++t) {
        type_->addItem(QString::fromUtf8(OutputTypeCaption(t)));
    }
    typeLabel->setBuddy(type_);
    rejects->addWidget(enableMax_, 0, 0);
    rejects->addWidget(maxLabel_, 0, 1);
    rejects->addWidget(max_, 0, 2);
    rejects->addWidget(rejectWarnings_, 1, 0);
    rejects->addWidget(typeLabel, 1, 1);
    rejects->addWidget(type_, 1, 2, 1, 2);
    rejects->setColumnStretch(3, 1);
    layout->addLayout(rejects);

    // The sinks: a label names a table; in text-file mode a browse button takes the label's place.
    textFiles_ = new QCheckBox(QStringLiteral("Write to Te&xt Files"), this);
    textFiles_->setObjectName(QStringLiteral("writeToTextFiles"));
    layout->addWidget(textFiles_);
    auto* sinks = new QGridLayout;
    errorLabel_ = new QLabel(QStringLiteral("&Error Table Name:"), this);
    error_ = new QLineEdit(this);
    error_->setObjectName(QStringLiteral("errorTableName"));
    errorLabel_->setBuddy(error_);
    errorBrowse_ = new QPushButton(QStringLiteral("Error File Browse"), this);
    errorBrowse_->setObjectName(QStringLiteral("errorFileBrowse"));
    outputLabel_ = new QLabel(QStringLiteral("&Output Table Name:"), this);
    output_ = new QLineEdit(this);
    output_->setObjectName(QStringLiteral("outputTableName"));
    outputLabel_->setBuddy(output_);
    outputBrowse_ = new QPushButton(QStringLiteral("Output File Browse"), this);
    outputBrowse_->setObjectName(QStringLiteral("outputFileBrowse"));
    // Each label shares column 0 with its browse button, and ApplyTextFilesRule shows one of the
    // two; the buttons start hidden because text-file mode starts off.
    sinks->addWidget(errorLabel_, 0, 0);
    sinks->addWidget(errorBrowse_, 0, 0);
    sinks->addWidget(error_, 0, 1);
    sinks->addWidget(outputLabel_, 1, 0);
    sinks->addWidget(outputBrowse_, 1, 0);
    sinks->addWidget(output_, 1, 1);
    sinks->setColumnStretch(1, 1);
    layout->addLayout(sinks);
    errorBrowse_->hide();
    outputBrowse_->hide();

    auto* fields = new QGridLayout;
    availableLabel_ = new QLabel(QStringLiteral("&Available Fields:"), this);
    available_ = new QListWidget(this);
    available_->setObjectName(QStringLiteral("availableFields"));
    available_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    available_->setUniformItemSizes(true);
    availableLabel_->setBuddy(available_);
    auto* selectedLabel = new QLabel(QStringLiteral("Selected &Fields:"), this);
    selected_ = new QListWidget(this);
    selected_->setObjectName(QStringLiteral("selectedFields"));
    selected_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    selected_->setUniformItemSizes(true);
    selectedLabel->setBuddy(selected_);
    add_ = new QPushButton(QStringLiteral("==>"), this);
    add_->setObjectName(QStringLiteral("addFields"));
    remove_ = new QPushButton(QStringLiteral("<=="), this);
    remove_->setObjectName(QStringLiteral("removeFields"));
    add_->setEnabled(false);
    remove_->setEnabled(false);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(add_);
    moves->addWidget(remove_);
    moves->addStretch(1);
    fields->addWidget(availableLabel_, 0, 0);
    fields->addWidget(selectedLabel, 0, 2);
    fields->addWidget(available_, 1, 0);
    fields->addLayout(moves, 1, 1);
    fields->addWidget(selected_, 1, 2);
    // Eighty fields and more: a few letters of a name find it faster than scrolling.
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("availableFilter"));
    filter_->setPlaceholderText(QStringLiteral("Filter the available fields"));
    filter_->setClearButtonEnabled(true);
    fields->addWidget(filter_, 2, 0);
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(2, 1);
    layout->addLayout(fields, 1);

    save_ = new QPushButton(QStringLiteral("&Save Output Configuration"), this);
    save_->setObjectName(QStringLiteral("saveOutputConfiguration"));
    load_ = new QPushButton(QStringLiteral("&Load Output Configuration"), this);
    load_->setObjectName(QStringLiteral("loadOutputConfiguration"));
    auto* files = new QHBoxLayout;
    files->addWidget(save_);
    files->addWidget(load_);
    files->addStretch(1);
    layout->addLayout(files);

    for (QPushButton* b : {errorBrowse_, outputBrowse_, add_, remove_, save_, load_}) {
        b->setAutoDefault(false);
    }
    // eventFilter watches these five for focus in and out: the lists to re-enable the arrow
    // buttons, the boxes to check or normalise what was typed.
    for (QWidget* w : std::initializer_list<QWidget*>{max_, error_, output_, available_, selected_}) {
        w->installEventFilter(this);
    }

    connect(enableMax_, &QCheckBox::toggled, this, &OutputConfigurationPage::ApplyMaxRejectsRule);
    connect(textFiles_, &QCheckBox::toggled, this, &OutputConfigurationPage::ApplyTextFilesRule);
    // Code that sets the index itself blocks this signal and calls OutputTypeChanged on its own
    // (LoadFrom), or relies on OnSetActive calling it.
    connect(type_, &QComboBox::currentIndexChanged, this, &OutputConfigurationPage::OutputTypeChanged);
    connect(available_, &QListWidget::itemSelectionChanged, this,
            [this] { add_->setEnabled(!available_->selectedItems().isEmpty()); });
    connect(selected_, &QListWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!selected_->selectedItems().isEmpty()); });
    connect(filter_, &QLineEdit::textChanged, this, &OutputConfigurationPage::ApplyFilter);
    connect(add_, &QPushButton::clicked, this, &OutputConfigurationPage::AddSelected);
    connect(remove_, &QPushButton::clicked, this, &OutputConfigurationPage::RemoveSelected);
    connect(errorBrowse_, &QPushButton::clicked, this, &OutputConfigurationPage::BrowseErrorFile);
    connect(outputBrowse_, &QPushButton::clicked, this, &OutputConfigurationPage::BrowseOutputFile);
    connect(save_, &QPushButton::clicked, this, &OutputConfigurationPage::SaveOutputConfiguration);
    connect(load_, &QPushButton::clicked, this, &OutputConfigurationPage::LoadOutputConfiguration);
    setAcceptDrops(true);
}

// A drag is accepted only when DroppedFile finds a .TQO path in its data; the drop loads that file
// as the Load button would, without the open dialog.
void OutputConfigurationPage::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData(), QStringLiteral(".TQO")).isEmpty()) {
        event->acceptProposedAction();
    }
}

void OutputConfigurationPage::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData(), QStringLiteral(".TQO"));
    if (!path.isEmpty()) {
        event->acceptProposedAction();
        LoadFrom(path.toStdString());
    }
}

// This is -1 when no item is current, which LoadFrom sets for an out-of-range stored type;
// RebuildAvailable then leaves the available list empty.
std::int32_t OutputConfigurationPage::OutputType() const {
    return type_->currentIndex();
}

void OutputConfigurationPage::OnSetActive() {
    // Defaults on the first visit only, so later visits keep what the person entered; the type is
    // set with signals blocked because OutputTypeChanged runs below on every visit.
    if (!shownBefore_) {
        shownBefore_ = true;
        enableMax_->setChecked(true);
        max_->setText(QStringLiteral("200"));
        error_->setText(QStringLiteral("TRAQErr"));
        output_->setText(QStringLiteral("TRAQOut"));
        const QSignalBlocker quiet(type_);
        type_->setCurrentIndex(output_type::WorkArea2Only);
    }
    ApplyMaxRejectsRule();
    // The fields of the function and table chosen now: an earlier "Custom" list may not fit them.
    OutputTypeChanged();
    // The input table may have changed on an earlier page, and its extension with it, so both
    // names are normalised again.
    NormaliseNameBox(output_);
    NormaliseNameBox(error_);
}

void OutputConfigurationPage::ApplyMaxRejectsRule() {
    const bool on = enableMax_->isChecked();
    maxLabel_->setEnabled(on);
    max_->setEnabled(on);
}

// Turning text files on empties both boxes and makes them read-only; turning it off leaves them
// empty but editable, for table names to be typed.
void OutputConfigurationPage::ApplyTextFilesRule() {
    const bool files = textFiles_->isChecked();
    errorLabel_->setVisible(!files);
    outputLabel_->setVisible(!files);
    errorBrowse_->setVisible(files);
    outputBrowse_->setVisible(files);
    if (files) {
        // Paths are chosen with the browse buttons only, so a table name is never taken for a path.
        error_->clear();
        output_->clear();
    }
    error_->setReadOnly(files);
    output_->setReadOnly(files);
}

// Row i of available_ is availableFields_[i]; the filter hides rows but never removes them, so
// AddSelected can turn rows into indexes.
void OutputConfigurationPage::RebuildAvailable() {
    availableFields_.clear();
    if (const Job* job = App().CurrentJob(); job != nullptr && OutputType() >= 0) {
        availableFields_ = job->AvailableFields(OutputType());
    }
    available_->clear();
    for (const OutputFieldPtr& field : availableFields_) {
        available_->addItem(QString::fromStdString(field->Name));
    }
    ApplyFilter();
}

// Case-insensitive substring match on the trimmed text; an empty filter shows every row. Example:
// "name" leaves "Street Name" showing.
void OutputConfigurationPage::ApplyFilter() {
    const QString text = filter_->text().trimmed();
    for (int i = 0; i < available_->count(); ++i) {
        QListWidgetItem* item = available_->item(i);
        const bool hidden = !text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(hidden);
        // "==>" moves what the person sees selected, never a row the filter hides.
        if (hidden) {
            item->setSelected(false);
        }
    }
}

// A null entry still gets an empty row, so selected_ rows and selectedFields_ entries keep one to
// one; Remove is disabled because the rebuilt list has no selection.
void OutputConfigurationPage::FillSelectedList() {
    selected_->clear();
    for (const OutputFieldPtr& field : selectedFields_) {
        selected_->addItem(QString::fromStdString(field ? field->Name : std::string()));
    }
    remove_->setEnabled(false);
}

// RebuildAvailable runs first so that a type other than Custom can take every available field as
// its selection, while Custom starts with an empty selection. OnSetActive calls this too, so each
// visit drops an earlier Custom selection.
void OutputConfigurationPage::OutputTypeChanged() {
    add_->setEnabled(false);
    remove_->setEnabled(false);
    const bool errorsOnly = OutputType() == output_type::ErrorsOnly;
    outputLabel_->setEnabled(!errorsOnly);
    output_->setEnabled(!errorsOnly);
    outputBrowse_->setEnabled(!errorsOnly);
    RebuildAvailable();
    const bool custom = OutputType() == output_type::Custom;
    availableLabel_->setEnabled(custom);
    available_->setEnabled(custom);
    filter_->setEnabled(custom);
    selected_->setEnabled(custom);
    selectedFields_ = custom ? OutputFieldList{} : availableFields_;
    FillSelectedList();
    add_->setEnabled(false);
}

// Rows are sorted so fields are appended in list order, not in the order they were clicked, and
// only the first MaxMovedAtOnce are taken. Example: rows 5 and 2 selected with row 2's field
// already chosen: row 5's field is appended and the message is shown once.
void OutputConfigurationPage::AddSelected() {
    std::vector<int> rows;
    for (const QListWidgetItem* item : available_->selectedItems()) {
        rows.push_back(available_->row(item));
    }
    std::sort(rows.begin(), rows.end());
    if (rows.size() > MaxMovedAtOnce) {
        rows.resize(MaxMovedAtOnce);
    }
    bool skipped = false;
    for (const int row : rows) {
        const OutputFieldPtr& field = availableFields_.at(static_cast<std::size_t>(row));
        const bool there = std::any_of(selectedFields_.begin(), selectedFields_.end(),
                                       [&](const OutputFieldPtr& s) { return s && SameField(*s, *field); });
        if (there) {
            skipped = true;
        } else {
            selectedFields_.push_back(field);
        }
    }
    if (skipped) {
        App().Ask().Message(Icon::None, "Could Not Add Item(s) To List",
                            "One or more output fields that you selected was already on the Selected List.");
    }
    FillSelectedList();
}

// Rows are erased from the highest down, so an erasure never moves a row still waiting to be
// erased. Example: rows 1 and 3 selected: 3 goes first, then 1.
void OutputConfigurationPage::RemoveSelected() {
    std::vector<int> rows;
    for (const QListWidgetItem* item : selected_->selectedItems()) {
        rows.push_back(selected_->row(item));
    }
    std::sort(rows.begin(), rows.end());
    if (rows.size() > MaxMovedAtOnce) {
        rows.resize(MaxMovedAtOnce);
    }
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        selectedFields_.erase(selectedFields_.begin() + *row);
    }
    FillSelectedList();
}

// In text-file mode the box is read-only, so a browse button is the only way to fill it.
void OutputConfigurationPage::BrowseErrorFile() {
    const auto path = App().Ask().SaveFile("Save As", FilterFromSpec(TextFilesFilter), "txt", "");
    if (path) {
        error_->setText(QString::fromStdString(*path));
    }
}

void OutputConfigurationPage::BrowseOutputFile() {
    const auto path = App().Ask().SaveFile("Save As", FilterFromSpec(TextFilesFilter), "txt", "");
    if (path) {
        output_->setText(QString::fromStdString(*path));
    }
}

// Extensions are not added in text-file mode.
void OutputConfigurationPage::NormaliseNameBox(QLineEdit* box) {
    // The extension belongs to table names; the boxes hold the text files' paths while writing those.
    if (textFiles_->isChecked()) {
        return;
    }
    box->setText(QString::fromStdString(
        NormalisedSinkName(box->text().toStdString(), App().Config().InputTableName.Value)));
}

// checkingMax_ keeps a focus change made during the check from starting a second check, and a
// disabled box is not checked at all.
void OutputConfigurationPage::MaxRejectsLeft() {
    if (checkingMax_ || !max_->isEnabled()) {
        return;
    }
    checkingMax_ = true;
    const QString trimmed = max_->text().trimmed();
    max_->setText(trimmed);
    // Accepted when the leading number is 1 or more, or the text starts with '0'. Examples:
    // "12abc" reads as 12 and passes, "0" and "007" pass, while "abc", "-5" and an empty box are
    // refused and focus goes back to the box.
    if (LeadingNumber(trimmed.toStdString()) < 1 && !trimmed.startsWith(QLatin1Char('0'))) {
        App().Ask().Message(Icon::Error, "Error",
                            "The Maximum Rejects field must contain a non-negative integral value!");
        max_->setFocus(Qt::OtherFocusReason);
    }
    checkingMax_ = false;
}

// Events are only observed and always passed on to WizardPage, never consumed here.
bool OutputConfigurationPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == available_) {
            add_->setEnabled(!available_->selectedItems().isEmpty());
        } else if (watched == selected_) {
            remove_->setEnabled(!selected_->selectedItems().isEmpty());
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving a box for another control counts; the window losing the focus to a message box does not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == max_) {
                MaxRejectsLeft();
            } else if (watched == output_ || watched == error_) {
                NormaliseNameBox(static_cast<QLineEdit*>(watched));
            }
        }
    }
    return WizardPage::eventFilter(watched, event);
}

// MaxRejects is written only while enabled, and the output table name only for types other than
// ErrorsOnly, so a disabled control leaves the previously stored value in place. Names are
// normalised before they are read.
void OutputConfigurationPage::Store() {
    OutputConfiguration& output = App().Output();
    output.EnableMaxRejects = enableMax_->isChecked() ? 1 : 0;
    if (output.EnableMaxRejects == 1) {
        output.MaxRejects = LeadingNumber(max_->text().toStdString());
    }
    output.WriteToTextFiles = textFiles_->isChecked() ? 1 : 0;
    if (output.WriteToTextFiles == 0) {
        NormaliseNameBox(output_);
        NormaliseNameBox(error_);
    }
    if (OutputType() != output_type::ErrorsOnly) {
        output.OutputTableName = output_->text().toStdString();
    }
    output.ErrorTableName = error_->text().toStdString();
    output.RejectWarnings = rejectWarnings_->isChecked() ? 1 : 0;
    output.OutputType = OutputType();
    output.SelectedFields = selectedFields_;
}

int OutputConfigurationPage::OnWizardBack() {
    Store();
    return GenericInputPageIndex;
}

// Known codes use the caption and icon from ProblemBoxes, with a null caption meaning the
// application's title.
void OutputConfigurationPage::ShowProblem(const Problem& problem) {
    const auto known = std::find_if(ProblemBoxes.begin(), ProblemBoxes.end(),
                                    [&](const ProblemBox& box) { return problem.Code == box.Code; });
    if (known == ProblemBoxes.end()) {
        App().Ask().Message(Icon::Error, ApplicationTitle, problem.Text);
    } else {
        App().Ask().Message(known->IconShown, known->Caption != nullptr ? known->Caption : ApplicationTitle,
                            problem.Text);
    }
}

// No is the default button, so pressing Enter keeps the page.
bool OutputConfigurationPage::ConfirmReplace(const std::string& question) {
    return App().Ask().MessageBox(Icon::Exclamation, "Warning", question, Yes | No, No) == Yes;
}

// Store runs first, so the check sees what is on screen. A blocking problem stops here; then, for
// table output only, replacing an existing output table and then an existing error table must each
// be confirmed, and refusing either keeps the page.
int OutputConfigurationPage::OnWizardNext() {
    Store();
    Job* job = App().CurrentJob();
    if (job == nullptr) {
        return StayHere;
    }
    // The job's own check: the same rules, in the same order, as qeltraq-batch applies before a run.
    const JobCheck check = job->Check();
    // A text file that cannot be opened is left to the run, which reports it in its messages.
    if (const Problem* problem = check.Blocking()) {
        ShowProblem(*problem);
        return StayHere;
    }
    const OutputConfiguration& output = App().Output();
    // The existence flags concern tables, so text-file output goes on without the confirmations.
    if (output.WriteToTextFiles != 0) {
        return FunctionProcessingPageIndex;
    }
    if (check.OutputTableExists &&
        !ConfirmReplace("The table name \"" + output.OutputTableName +
                        "\" is already in use.If you continue, that table will be overwritten by the output "
                        "and its current schema and data will be lost. Are you sure you want to use this "
                        "table name for output?")) {
        return StayHere;
    }
    if (check.ErrorTableExists &&
        !ConfirmReplace("The table name \"" + output.ErrorTableName +
                        "\" is already in use. If you continue, that table will be overwritten by the output "
                        "and its current schema and data will be lost. Are you sure you want to use this "
                        "table name for error reporting?")) {
        return StayHere;
    }
    return FunctionProcessingPageIndex;
}

// Store runs first, so the file holds what the page shows; cancelling the dialog saves nothing.
void OutputConfigurationPage::SaveOutputConfiguration() {
    Store();
    const auto path = App().Ask().SaveFile("Save As", FilterFromSpec(OutputConfigurationFilter), "TQO", "");
    if (!path) {
        return;
    }
    if (App().Output().SaveFile(*path)) {
        App().Ask().Message(Icon::None, "Save File", SaveSucceededMessage(*path));
    } else {
        App().Ask().Message(Icon::Error, "Error Saving File", SaveFailedMessage(*path));
    }
}

void OutputConfigurationPage::LoadOutputConfiguration() {
    const auto path = App().Ask().OpenFile("Open", FilterFromSpec(OutputConfigurationFilter), "TQO");
    if (path) {
        LoadFrom(*path);
    }
}

// Each checkbox is set with its signal blocked, and its rule is applied afterwards, once. In
// text-file mode ApplyTextFilesRule empties the boxes and they are not refilled.
bool OutputConfigurationPage::LoadFrom(const std::string& path) {
    OutputConfiguration& output = App().Output();
    if (!output.LoadFile(path)) {
        App().Ask().Message(Icon::Error, "Error Loading File", LoadFailedMessage(path));
        return false;
    }
    {
        const QSignalBlocker quiet(enableMax_);
        enableMax_->setChecked(output.EnableMaxRejects != 0);
    }
    ApplyMaxRejectsRule();
    if (output.EnableMaxRejects != 0) {
        max_->setText(QString::number(static_cast<std::uint32_t>(output.MaxRejects)));
    }
    {
        const QSignalBlocker quiet(textFiles_);
        textFiles_->setChecked(output.WriteToTextFiles != 0);
    }
    ApplyTextFilesRule();
    if (output.WriteToTextFiles == 0) {
        output_->setText(QString::fromStdString(output.OutputTableName));
        error_->setText(QString::fromStdString(output.ErrorTableName));
    }
    rejectWarnings_->setChecked(output.RejectWarnings != 0);
    {
        const QSignalBlocker quiet(type_);
        // A stored type outside 0 to Count-1 selects no item.
        type_->setCurrentIndex(
            output.OutputType >= 0 && output.OutputType < output_type::Count ? output.OutputType : -1);
    }
    // The loaded list is copied before OutputTypeChanged, which rebuilds availableFields_ for the
    // current job and empties the selection for Custom. The copy is then matched against the
    // rebuilt fields, written back to App().Output(), and any field dropped along the way is
    // reported.
    const OutputFieldList loaded = output.SelectedFields;
    OutputTypeChanged();
    if (output.OutputType == output_type::Custom) {
        const SelectedFieldsCheckResult matched = CheckSelectedFields(loaded, availableFields_);
        selectedFields_ = matched.Selected;
        FillSelectedList();
        output.SelectedFields = selectedFields_;
        if (matched.AnyDropped) {
            App().Ask().Message(Icon::None, "Warning", SelectedFieldsWarning(path));
        }
    }
    App().Ask().Message(Icon::None, "Load File", LoadSucceededMessage(path));
    return true;
}

} // namespace qeltraq::wizard
