#include "wizard/SetupPage.h"

#include "odbc/Catalog.h"
#include "wizard/Application.h"
#include "wizard/ColumnGuess.h"
#include "wizard/Wizard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qeltraq::wizard {

namespace {

// The tables of the database; none when it cannot list them (the job's check then says why).
std::vector<std::string> TableNames(const odbc::Connection& connection) {
    try {
        return odbc::ListTables(connection);
    } catch (const odbc::DatabaseError&) {
        return {};
    }
}

} // namespace

namespace {

const FunctionFacts& FactsOfPage(int index) {
    const FunctionFacts* facts = FindFunction(PageTable[static_cast<std::size_t>(index)].FunctionId);
    if (facts == nullptr) {
        throw std::logic_error("a setup page without a function");
    }
    return *facts;
}

} // namespace

SetupPage::SetupPage(Wizard& wizard, int index) : WizardPage(wizard, index), facts_(FactsOfPage(index)) {}

Configuration& SetupPage::Config() {
    return App().Config();
}

QComboBox* SetupPage::NewColumnList(const QString& object) {
    auto* list = new QComboBox(this);
    list->setObjectName(object);
    // Not sorted: entry k must stay column k of the columns query.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(12);
    lists_.push_back(list);
    return list;
}

void SetupPage::SetListTable(QCheckBox* option, QLineEdit* name) {
    listOption_ = option;
    listName_ = name;
    // editingFinished also comes with the loss of focus: a name typed with a stray blank is not a new table.
    connect(name, &QLineEdit::editingFinished, name, [name] { name->setText(name->text().trimmed()); });
}

void SetupPage::OnSetActive() {
    TheWizard().SetWizardButtons(BackButton | NextButton);
    BeforeFill();
    FillColumnLists();
    Restore(Config());
}

int SetupPage::OnWizardBack() {
    Store(Config());
    return FunctionSelectionPageIndex;
}

int SetupPage::OnWizardNext() {
    if (!ListTableAccepted()) {
        return StayHere;
    }
    Store(Config());
    return GenericInputPageIndex;
}

void SetupPage::FillColumnLists() {
    std::vector<odbc::ColumnInfo> columns;
    if (App().Connection().IsOpen()) {
        try {
            columns = odbc::ListColumns(App().Connection(), Config().InputTableName.Value);
        } catch (const odbc::DatabaseError&) {
            // The lists stay empty; every column is then stored as -1 and the run refuses it.
        }
    }
    std::vector<std::string> names;
    for (const odbc::ColumnInfo& column : columns) {
        names.push_back(column.Name);
    }
    // Each list starts at the column its name suggests, else at the first; a stored choice comes after.
    for (QComboBox* list : lists_) {
        list->clear();
        for (const std::string& name : names) {
            list->addItem(QString::fromStdString(name));
        }
        const int guess = GuessColumn(list->objectName().toStdString(), names);
        list->setCurrentIndex(guess >= 0 ? guess : (list->count() > 0 ? 0 : -1));
    }
}

bool SetupPage::ListTableAccepted() {
    if (listOption_ == nullptr || !listOption_->isChecked()) {
        return true;
    }
    listName_->setText(listName_->text().trimmed());
    const std::string name = listName_->text().toStdString();
    if (name.empty()) {
        App().Ask().MessageBox(Icon::None, "No Table Name Specified",
                               "Please specify a Table name before proceeding.", Ok, Ok);
        return false;
    }
    for (const std::string& table : TableNames(App().Connection())) {
        if (table == name) {
            const Button answer = App().Ask().MessageBox(
                Icon::Exclamation, "Warning",
                "The table name \"" + name +
                    "\" is already in use.If you continue, that table will be overwritten by the output and "
                    "its current schema and data will be lost. Are you sure you want to use this table name "
                    "for output?",
                Yes | No, No);
            return answer == Yes;
        }
    }
    return true;
}

void SetupPage::RestoreColumn(QComboBox* list, const IntSetting& setting, const std::string& item) {
    if (setting.IsSet == 0) {
        return;
    }
    // Only a column the table lacks is news. -1 is what Next stores for a list without a selection (after
    // this very warning, or from an empty list): it names no column, and warning again on every return to
    // the page would only repeat what the person was told.
    if (setting.Value >= list->count()) {
        App().Ask().MessageBox(Icon::Exclamation, "Warning",
                               "This configuration file was set to use a column for the " + item +
                                   " that does not exist in the currently selected table.",
                               Ok, Ok);
    }
    // An index beyond the entries (or below 0) leaves the list without a selection; Next then stores -1.
    list->setCurrentIndex(setting.Value < list->count() ? setting.Value : -1);
}

void SetupPage::StoreColumn(const QComboBox* list, IntSetting& setting) {
    setting = {list->currentIndex(), 1};
}

void SetupPage::RestoreCheck(QCheckBox* box, const IntSetting& setting) {
    if (setting.IsSet != 0) {
        box->setChecked(setting.Value != 0);
    }
}

void SetupPage::StoreCheck(const QCheckBox* box, IntSetting& setting) {
    setting = {box->isChecked() ? 1 : 0, 1};
}

void SetupPage::RestoreText(QLineEdit* box, const StringSetting& setting) {
    if (setting.IsSet != 0) {
        box->setText(QString::fromStdString(setting.Value));
    }
}

void SetupPage::StoreText(const QLineEdit* box, StringSetting& setting) {
    setting = {box->text().toStdString(), 1};
}

void EnableOrClear(QAbstractButton* button, bool enabled) {
    if (!enabled) {
        button->setChecked(false);
    }
    button->setEnabled(enabled);
}

void ChainTabOrder(const std::vector<QWidget*>& controls) {
    for (std::size_t i = 1; i < controls.size(); ++i) {
        QWidget::setTabOrder(controls[i - 1], controls[i]);
    }
}

QLabel* NewBuddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace qeltraq::wizard
