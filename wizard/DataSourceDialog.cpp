/*
 * Lets the user choose the database to open, gathering every choice into the connection string
 * line edit. The text of that edit, trimmed, is what ConnectionString returns, and OK is enabled
 * only while it is not empty. Picking a listed data source writes that source's connection string.
 * Choosing a SQLite file or importing a spreadsheet or CSV file clears the list selection and
 * writes a SQLite connection string instead. The import opens its own ODBC environment and
 * connection to the database beside the file.
 */
#include "wizard/DataSourceDialog.h"

#include "gis/CsvImport.h"
#include "gis/SheetReader.h"
#include "odbc/Odbc.h"
#include "wizard/DataSources.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace qeltraq::wizard {

DataSourceDialog::DataSourceDialog(const std::vector<DataSourceEntry>& sources, Dialogs& dialogs,
                                   QWidget* parent)
    : QDialog(parent), sources_(sources), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Select Data Source"));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(
        QStringLiteral("Choose the database to geocode from: a data source of the ODBC "
                       "driver manager, a SQLite database file, a spreadsheet or CSV file (imported "
                       "into a SQLite database beside it), or a connection string."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* listLabel = new QLabel(QStringLiteral("&Data sources:"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("dataSources"));
    listLabel->setBuddy(list_);
    // A source named "Geo" with no description and System set shows as "Geo  (system)"; the bare
    // name is kept under Qt::UserRole for the connection string lookup.
    for (const DataSourceEntry& source : sources_) {
        QString text = QString::fromStdString(source.Name);
        QString detail = QString::fromStdString(source.Description);
        if (source.System) {
            detail += detail.isEmpty() ? QStringLiteral("system") : QStringLiteral(", system");
        }
        if (!detail.isEmpty()) {
            text += QStringLiteral("  (") + detail + QStringLiteral(")");
        }
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, QString::fromStdString(source.Name));
    }
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);

    fileButton_ = new QPushButton(QStringLiteral("SQLite database &file..."), this);
    fileButton_->setObjectName(QStringLiteral("sqliteFile"));
    csvButton_ = new QPushButton(QStringLiteral("&Spreadsheet or CSV file..."), this);
    csvButton_->setObjectName(QStringLiteral("csvFile"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileButton_);
    fileRow->addWidget(csvButton_);
    fileRow->addStretch(1);
    layout->addLayout(fileRow);

    auto* editLabel = new QLabel(QStringLiteral("C&onnection string:"), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("connectionString"));
    editLabel->setBuddy(edit_);
    layout->addWidget(editLabel);
    layout->addWidget(edit_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);

    // The item is null when the selection is cleared after a file choice; the edit then keeps the
    // file's connection string.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) {
            edit_->setText(QString::fromStdString(
                DataSourceConnectionString(item->data(Qt::UserRole).toString().toStdString())));
        }
    });
    // Double-click or Enter accepts only under the same non-empty test that enables OK.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem*) {
        if (ok_->isEnabled()) {
            accept();
        }
    });
    connect(fileButton_, &QPushButton::clicked, this, &DataSourceDialog::ChooseFile);
    connect(csvButton_, &QPushButton::clicked, this, &DataSourceDialog::ChooseCsvFile);
    connect(edit_, &QLineEdit::textChanged, this, &DataSourceDialog::UpdateOk);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(list_, fileButton_);
    setTabOrder(fileButton_, csvButton_);
    setTabOrder(csvButton_, edit_);
    // Selecting row 0 fires currentItemChanged, which fills the edit with the first source's
    // string.
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    // Needed when the list is empty: no textChanged has fired yet, and OK must start disabled.
    UpdateOk();
    list_->setFocus();
    resize(520, 400);
}

std::string DataSourceDialog::ConnectionString() const {
    return edit_->text().trimmed().toStdString();
}

// isFile is false for missing paths and directories; the edit is then left unchanged.
bool DataSourceDialog::UseSqliteFile(const std::string& path) {
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        dialogs_.Message(Icon::Exclamation, "Qeltraq",
                         "The file " + path + " does not exist. Choose an existing SQLite database file.");
        return false;
    }
    // The list shows no source as chosen once the edit holds a file's string; the null item leaves
    // the edit alone.
    list_->setCurrentItem(nullptr);
    edit_->setText(QString::fromStdString(SqliteFileConnectionString(path)));
    return true;
}

void DataSourceDialog::ChooseFile() {
    const auto path = dialogs_.OpenFile(
        "SQLite database file", {"SQLite Database Files", {"*.sqlite", "*.sqlite3", "*.db", "*.db3"}}, "");
    if (path) {
        // The result is not needed here; on failure the message has already been shown.
        UseSqliteFile(*path);
    }
}

void DataSourceDialog::ChooseCsvFile() {
    const auto path =
        dialogs_.OpenFile("Spreadsheet or CSV file",
                          {"Spreadsheets and CSV Files", {"*.xlsx", "*.ods", "*.csv", "*.txt", "*.tsv"}}, "");
    if (path) {
        UseCsvFile(*path);
    }
}

bool DataSourceDialog::UseCsvFile(const std::string& path) {
    const std::string database = gis::SqliteDatabaseBeside(path);
    const std::string table = gis::TableNameFor(path);
    const bool exists = QFileInfo(QString::fromStdString(database)).exists();
    // A non-empty workbook kind means a spreadsheet rather than text, which adds "(its first
    // sheet)" to the question.
    const bool workbook = !gis::WorkbookKind(path, {}).empty();
    const std::string question =
        "The file " + path + (workbook ? " (its first sheet)" : "") + " will be imported as the table " +
        table + " into the SQLite database " + database +
        (exists ? " (which exists already; a table of that name in it is replaced)" : "") + ".\n\nImport it?";
    // Cancel leaves the dialog's choice untouched.
    if (dialogs_.MessageBox(Icon::Question, "Qeltraq", question, Ok | Cancel, Ok) != Ok) {
        return false;
    }
    gis::ImportSettings settings;
    gis::CsvImportResult result = Import(path, database, table, settings);
    // One retry only: the Windows-1252 result is not checked for NotUtf8 again and goes straight
    // to the Ok test below.
    if (result.NotUtf8) {
        // Excel's "CSV" on Windows is in the Western code page, the likeliest reading of text that is no
        // UTF-8; the user sees the place that is not and decides.
        const std::string retry =
            result.Message + "\n\nThe file is not UTF-8 text. Read it as Windows-1252 (what Excel saves as "
                             "CSV on Windows)?";
        if (dialogs_.MessageBox(Icon::Question, "Qeltraq", retry, Yes | No, Yes) != Yes) {
            return false;
        }
        // The same settings are reused, with only the encoding changed.
        settings.Encoding = "cp1252";
        result = Import(path, database, table, settings);
    }
    if (!result.Ok) {
        dialogs_.Message(Icon::Exclamation, "Qeltraq", result.Message);
        return false;
    }
    list_->setCurrentItem(nullptr);
    edit_->setText(QString::fromStdString(gis::SqliteConnectionString(database)));
    // Rows 1 gives "Imported 1 row"; any other count, 0 included, takes "rows".
    dialogs_.Message(Icon::Information, "Qeltraq",
                     "Imported " + std::to_string(result.Rows) + (result.Rows == 1 ? " row" : " rows") +
                         " into the table " + table + ".");
    return true;
}

gis::CsvImportResult DataSourceDialog::Import(const std::string& path, const std::string& database,
                                              const std::string& table, const gis::ImportSettings& settings) {
    gis::CsvImportResult result;
    // Both paths through the try reach restoreOverrideCursor, the catch included.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    odbc::Environment environment;
    odbc::Connection connection(environment);
    try {
        connection.Open(gis::SqliteConnectionString(database));
        result = gis::ImportCsv(path, connection, table, true, {}, settings);
    } catch (const odbc::DatabaseError& error) {
        // When opening fails, the import is skipped and the result carries this message.
        result.Message = "The database " + database + " could not be opened: " + error.First().Message;
    }
    QApplication::restoreOverrideCursor();
    return result;
}

// Checked on every edit change, so whitespace-only text keeps OK disabled.
void DataSourceDialog::UpdateOk() {
    ok_->setEnabled(!edit_->text().trimmed().isEmpty());
}

} // namespace qeltraq::wizard
