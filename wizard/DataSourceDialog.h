#pragma once
// The data source dialog the wizard brings, since Linux driver managers have none: the user's and the
// system's data sources, a SQLite database file chosen in a file dialog, a spreadsheet (.xlsx, .ods) or CSV
// file imported into a SQLite database beside it, or a connection string typed in.

#include "gis/CsvImport.h"
#include "wizard/Dialogs.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qeltraq::wizard {

class DataSourceDialog : public QDialog {
    Q_OBJECT
  public:
    DataSourceDialog(const std::vector<DataSourceEntry>& sources, Dialogs& dialogs,
                     QWidget* parent = nullptr);

    // The connection string chosen (after exec() returned Accepted).
    std::string ConnectionString() const;

    QListWidget* SourceList() const { return list_; }
    QLineEdit* ConnectionEdit() const { return edit_; }
    QPushButton* FileButton() const { return fileButton_; }
    QPushButton* CsvButton() const { return csvButton_; }

    // What the "SQLite database file..." button does after its file dialog: refuses a file that does not
    // exist (with a message), else fills in the connection string. True when it was taken.
    bool UseSqliteFile(const std::string& path);
    // What the "Spreadsheet or CSV file..." button does after its file dialog: names the SQLite database it
    // will make beside the file and the table, asks before it writes, imports the file (the same import as
    // qeltraq-batch import; a workbook's first sheet; text that is no UTF-8 read as Windows-1252 when the
    // user agrees) and fills in the database's connection string. True when it was imported.
    bool UseCsvFile(const std::string& path);

  private:
    void ChooseFile();
    void ChooseCsvFile();
    void UpdateOk();
    gis::CsvImportResult Import(const std::string& path, const std::string& database,
                                const std::string& table, const gis::ImportSettings& settings);

    std::vector<DataSourceEntry> sources_;
    Dialogs& dialogs_;
    QListWidget* list_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* fileButton_ = nullptr;
    QPushButton* csvButton_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace qeltraq::wizard
