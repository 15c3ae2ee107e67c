/*
 * Runs the first page of the wizard, where the user picks an input table and one of the functions,
 * and may load a saved .TQI job. OnSetActive refills the table list and the recent jobs, then
 * checks the radio and selects the table stored in the Configuration. A job can be loaded through
 * Browse, the recent jobs list or a file dropped on the page. All three reach LoadConfiguration,
 * which reads the file into the shared Configuration and shows its table and function again.
 * OnWizardNext writes the table and function back, creates the new job and returns the index of
 * that function's setup page.
 */
#include "wizard/FunctionSelectionPage.h"

#include "batch/FunctionFacts.h"
#include "wizard/Application.h"
#include "wizard/RecentJobs.h"
#include "wizard/Wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qeltraq::wizard {

namespace {

// The cast to int suits the QString API. Views longer than an int can hold are not expected here.
QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// Clears the "set" flag of every string and int setting but keeps their values. Plain int32 fields
// are zeroed. Settings of any other type stay as they are.
void ResetFlags(Configuration& config) {
    // The generic lambda is instantiated once for each setting type, and if constexpr picks what
    // to do with each type.
    config.ForEachSetting([](const char*, auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, IntSetting> || std::is_same_v<T, StringSetting>) {
            item.IsSet = 0;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            item = 0; // the AlternateBoroughCodes flag
        }
    });
}

} // namespace

FunctionSelectionPage::FunctionSelectionPage(Wizard& wizard)
    : WizardPage(wizard, FunctionSelectionPageIndex) {
    auto* layout = new QVBoxLayout(this);

    auto* tableLabel = new QLabel(QStringLiteral("Select a &Table"), this);
    tables_ = new QComboBox(this);
    tables_->setObjectName(QStringLiteral("tables"));
    tableLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    tableLabel->setBuddy(tables_);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(tableLabel);
    tableRow->addSpacing(6);
    tableRow->addWidget(tables_, 1);
    layout->addLayout(tableRow);

    functions_ = new QGroupBox(QStringLiteral("&Functions"), this);
    auto* grid = new QGridLayout(functions_);
    // The buttons make the radios mutually exclusive. Each button's id is its index in
    // FunctionRadios, radios_ and descriptions_.
    auto* group = new QButtonGroup(this);
    // One function a row, with what it does beside it: the names alone say little to a newcomer.
    for (std::size_t i = 0; i < FunctionRadios.size(); ++i) {
        auto* radio = new QRadioButton(Text(FunctionRadios[i].Caption), functions_);
        radio->setObjectName(Text(FunctionRadios[i].FunctionId));
        group->addButton(radio, static_cast<int>(i));
        const int row = static_cast<int>(i);
        grid->addWidget(radio, row, 0);
        // A function that FindFunction does not know gets no description, and its descriptions_
        // entry stays null.
        if (const FunctionFacts* facts = FindFunction(FunctionRadios[i].FunctionId)) {
            QString text = Text(facts->Description);
            text[0] = text[0].toUpper();
            auto* description = new QLabel(text, functions_);
            description->setObjectName(QStringLiteral("description/") + Text(FunctionRadios[i].FunctionId));
            description->setForegroundRole(QPalette::PlaceholderText);
            // One line each, so that the list reads as a table; the page is as wide as the longest.
            // A click on the words chooses the function, as on the radio's own caption.
            description->installEventFilter(this);
            // The buddy links the label to its radio, and the event filter installed above lets a
            // click on the label check that radio.
            description->setBuddy(radio);
            descriptions_[i] = description;
            grid->addWidget(description, row, 1);
        }
        radios_[i] = radio;
    }
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(2);
    layout->addWidget(functions_);

    load_ = new QCheckBox(QStringLiteral("&Load Configuration"), this);
    load_->setObjectName(QStringLiteral("loadConfiguration"));
    layout->addWidget(load_);

    fileLabel_ = new QLabel(QStringLiteral("&Configuration File"), this);
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("configurationFile"));
    file_->setReadOnly(true);
    fileLabel_->setBuddy(file_);
    browse_ = new QPushButton(QStringLiteral("&Browse"), this);
    browse_->setObjectName(QStringLiteral("browse"));
    browse_->setAutoDefault(false);
    fileLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel_);
    fileRow->addSpacing(6);
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse_);
    layout->addLayout(fileRow);

    auto* recentLabel = new QLabel(QStringLiteral("Recent &jobs"), this);
    recent_ = new QComboBox(this);
    recent_->setObjectName(QStringLiteral("recentJobs"));
    recent_->setPlaceholderText(
        QStringLiteral("Open a job loaded or saved lately, or drop a .TQI file here"));
    recentLabel->setBuddy(recent_);
    recentLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* recentRow = new QHBoxLayout;
    recentRow->addWidget(recentLabel);
    recentRow->addSpacing(6);
    recentRow->addWidget(recent_, 1);
    layout->addLayout(recentRow);
    layout->addStretch(1);
    setAcceptDrops(true);

    // The file row stays disabled until Load Configuration is checked; LoadToggled switches it.
    fileLabel_->setEnabled(false);
    file_->setEnabled(false);
    browse_->setEnabled(false);

    connect(load_, &QCheckBox::toggled, this, &FunctionSelectionPage::LoadToggled);
    connect(browse_, &QPushButton::clicked, this, &FunctionSelectionPage::Browse);
    // Each entry's data is the full path, while its text is only for display.
    connect(recent_, &QComboBox::activated, this,
            [this](int index) { LoadChosen(recent_->itemData(index).toString()); });

    // Tab order follows the page: table, functions, check box, file box, Browse.
    setTabOrder(tables_, radios_[0]);
    setTabOrder(radios_[0], load_);
    setTabOrder(load_, file_);
    setTabOrder(file_, browse_);
    setTabOrder(browse_, recent_);
}

QRadioButton* FunctionSelectionPage::RadioFor(const std::string& functionId) const {
    for (std::size_t i = 0; i < FunctionRadios.size(); ++i) {
        // This compares the identifier exactly, so a lower-case identifier matches nothing.
        if (FunctionRadios[i].FunctionId == functionId) {
            return radios_[i];
        }
    }
    // Null means the identifier has no radio, and callers then leave the current choice alone.
    return nullptr;
}

std::string FunctionSelectionPage::CheckedFunction() const {
    for (std::size_t i = 0; i < FunctionRadios.size(); ++i) {
        // At most one radio is checked because they share a button group.
        if (radios_[i]->isChecked()) {
            return std::string(FunctionRadios[i].FunctionId);
        }
    }
    return {};
}

void FunctionSelectionPage::CheckRadio(const std::string& functionId) {
    if (QRadioButton* radio = RadioFor(functionId)) {
        radio->setChecked(true);
    }
}

void FunctionSelectionPage::FillTables() {
    tables_->clear();
    std::vector<std::string> names;
    // With a closed connection, or after a database error, the list stays empty and no table is
    // selected.
    if (App().Connection().IsOpen()) {
        try {
            names = odbc::ListTables(App().Connection());
        } catch (const odbc::DatabaseError&) {
            // No tables to offer: the page's Next then asks for one, and the job's check says why.
        }
    }
    // The list sorts its entries as a sorted Windows combo box does: alphabetically, ignoring case.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    for (const std::string& name : names) {
        tables_->addItem(QString::fromStdString(name));
    }
    // An empty list gets index -1, so currentText is not taken as a table name.
    tables_->setCurrentIndex(tables_->count() > 0 ? 0 : -1);
}

void FunctionSelectionPage::SelectStoredTable() {
    const Configuration& config = App().Config();
    if (!config.InputTableName.IsSet) {
        return;
    }
    // The list's exact-match search ignores case, as the Windows list's does.
    const int found =
        tables_->findText(QString::fromStdString(config.InputTableName.Value), Qt::MatchFixedString);
    // When the table is missing, the warning leaves the current choice in place. After FillTables,
    // that is the first table in the list.
    if (found >= 0) {
        tables_->setCurrentIndex(found);
    } else {
        App().Ask().MessageBox(Icon::Exclamation, "Warning",
                               "This configuration file was set to use a table called " +
                                   config.InputTableName.Value +
                                   ". There is no table by that name in the currently selected database.",
                               Ok, Ok);
    }
}

void FunctionSelectionPage::FillRecent() {
    recent_->clear();
    for (const QString& path : RecentJobFiles()) {
        // The entry shows the file name with its folder after it. For example, "/data/jobs/a.TQI"
        // shows as "a.TQI  (/data/jobs)".
        recent_->addItem(QFileInfo(path).fileName() + QStringLiteral("  (") + QFileInfo(path).absolutePath() +
                             QLatin1Char(')'),
                         path);
    }
    // Index -1 shows the placeholder instead of an entry.
    recent_->setCurrentIndex(-1);
}

void FunctionSelectionPage::LoadChosen(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    // Checking the box first runs LoadToggled(true) when the box was off, so the file row is
    // enabled before the path goes into it.
    load_->setChecked(true);
    LoadConfiguration(path.toStdString());
    // The list goes back to its placeholder, so it never looks like a chosen setting.
    recent_->setCurrentIndex(-1);
}

void FunctionSelectionPage::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry a .TQI file are accepted. Any other drag is refused here, so dropEvent
    // is not called for it.
    if (!DroppedFile(event->mimeData(), QStringLiteral(".TQI")).isEmpty()) {
        event->acceptProposedAction();
    }
}

bool FunctionSelectionPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (std::size_t i = 0; i < descriptions_.size(); ++i) {
            // A disabled radio ignores clicks on its description. A handled click is consumed and
            // does not reach the label.
            if (watched == descriptions_[i] && radios_[i]->isEnabled()) {
                radios_[i]->setChecked(true);
                radios_[i]->setFocus(Qt::MouseFocusReason);
                return true;
            }
        }
    }
    return WizardPage::eventFilter(watched, event);
}

void FunctionSelectionPage::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData(), QStringLiteral(".TQI"));
    if (!path.isEmpty()) {
        event->acceptProposedAction();
        LoadChosen(path);
    }
}

void FunctionSelectionPage::OnSetActive() {
    // Only Next is offered on this first page.
    TheWizard().SetWizardButtons(NextButton);
    FillRecent();
    file_->setReadOnly(true);
    FillTables();
    // Checking the first radio first leaves a valid choice when the stored identifier matches no
    // radio.
    radios_[0]->setChecked(true);
    // FillTables must run before this, because the search looks through the freshly filled list.
    SelectStoredTable();
    const Configuration& config = App().Config();
    if (!config.FunctionId.IsSet) {
        CheckRadio("F1E");
    } else {
        CheckRadio(config.FunctionId.Value); // an unknown identifier leaves "Function 1" checked
    }
}

void FunctionSelectionPage::LoadToggled(bool checked) {
    if (!checked) {
        // An empty box means nothing was loaded, so the Configuration is left alone. Otherwise,
        // every setting the file flagged is unflagged so it does not carry into the new job.
        if (!file_->text().isEmpty()) {
            ResetFlags(App().Config());
        }
        file_->clear();
    }
    fileLabel_->setEnabled(checked);
    file_->setEnabled(checked);
    browse_->setEnabled(checked);
}

void FunctionSelectionPage::Browse() {
    const auto path = App().Ask().OpenFile("Open", {"TRAQ Input Configuration Files", {"*.TQI"}}, "TQI");
    // Cancelling the dialog yields no path and changes nothing.
    if (path) {
        LoadConfiguration(*path);
    }
}

bool FunctionSelectionPage::LoadConfiguration(const std::string& chosen) {
    file_->setText(QString::fromStdString(chosen));
    // The path is read back from the box, so the name in messages and in the recent jobs is the
    // one the user sees.
    const std::string path = file_->text().toStdString();
    if (!App().Config().LoadFile(path)) {
        App().Ask().MessageBox(Icon::Error, "Error Loading File",
                               "Could not load configuration file " + path + ".", Ok, Ok);
        // Emptying the box means OnWizardNext refuses to go on while Load Configuration stays
        // checked.
        file_->clear();
        return false;
    }
    RememberJobFile(QString::fromStdString(path));
    FillRecent();
    SelectStoredTable();
    const Configuration& config = App().Config();
    // An unknown or missing function identifier leaves the radio that was checked before.
    if (config.FunctionId.IsSet && RadioFor(config.FunctionId.Value) != nullptr) {
        CheckRadio(config.FunctionId.Value);
    }
    return true;
}

int FunctionSelectionPage::OnWizardNext() {
    if (load_->isChecked() && file_->text().isEmpty()) {
        App().Ask().MessageBox(Icon::None, "Configuration File Not Loaded",
                               "Please select a configuration file before moving on to the next screen.", Ok,
                               Ok);
        return StayHere;
    }
    Configuration& config = App().Config();
    // The table name is always flagged as set. With no table selected it is an empty string.
    config.InputTableName.Value = tables_->currentIndex() >= 0 ? tables_->currentText().toStdString() : "";
    config.InputTableName.IsSet = 1;
    const std::string functionId = CheckedFunction();
    // The identifier is empty only when no radio is checked, and the page then stays put without a
    // message.
    if (functionId.empty()) {
        return StayHere;
    }
    config.FunctionId.Value = functionId;
    config.FunctionId.IsSet = 1;
    App().NewJob(); // the new engine; the previous job and its engine are destroyed first
    // The return value is the index of the page to show next, here the chosen function's setup
    // page.
    return SetupPageFor(functionId);
}

} // namespace qeltraq::wizard
