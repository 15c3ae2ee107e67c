#include "wizard/QtDialogs.h"

#include "wizard/DataSourceDialog.h"
#include "wizard/NameOnlyIconProvider.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace qeltraq::wizard {

namespace {

QString FilterText(const FileFilter& filter) {
    QStringList patterns;
    for (const std::string& p : filter.Patterns) {
        patterns << QString::fromStdString(p);
        // Linux file names are case-sensitive: offer the lower-case form of an upper-case pattern too.
        const QString lower = QString::fromStdString(p).toLower();
        if (!patterns.contains(lower)) {
            patterns << lower;
        }
    }
    return QString::fromStdString(filter.Description) + QStringLiteral(" (") + patterns.join(' ') +
           QStringLiteral(")");
}

QMessageBox::StandardButtons ToQt(Buttons buttons) {
    QMessageBox::StandardButtons q;
    if (buttons & Ok)
        q |= QMessageBox::Ok;
    if (buttons & Cancel)
        q |= QMessageBox::Cancel;
    if (buttons & Yes)
        q |= QMessageBox::Yes;
    if (buttons & No)
        q |= QMessageBox::No;
    return q;
}

QMessageBox::StandardButton ToQt(Button button) {
    switch (button) {
    case Ok:
        return QMessageBox::Ok;
    case Cancel:
        return QMessageBox::Cancel;
    case Yes:
        return QMessageBox::Yes;
    case No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Qt's own file dialog, never the desktop's: a native dialog runs in this process too and reads the files it
// lists to tell their types, and any descriptor of the database closed here releases the connection's locks.
// Qt's dialog asks its icon provider instead, and this one goes by names alone. The provider is set before
// the dialog first handles an event, so no listing has been typed by Qt's provider yet.
class FileDialog {
  public:
    explicit FileDialog(const std::string& caption)
        : dialog_(QApplication::activeWindow(), QString::fromStdString(caption)) {
        dialog_.setOption(QFileDialog::DontUseNativeDialog);
        dialog_.setOption(QFileDialog::DontUseCustomDirectoryIcons);
        dialog_.setIconProvider(&icons_);
    }

    QFileDialog& Dialog() { return dialog_; }

    std::optional<std::string> Run(const FileFilter& filter, const std::string& defaultExtension) {
        dialog_.setNameFilters({FilterText(filter), QStringLiteral("All Files (*)")});
        if (!defaultExtension.empty()) {
            dialog_.setDefaultSuffix(QString::fromStdString(defaultExtension));
        }
        if (dialog_.exec() != QDialog::Accepted || dialog_.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog_.selectedFiles().first().toStdString();
    }

  private:
    NameOnlyIconProvider icons_; // outlives the dialog and its model, which ask it
    QFileDialog dialog_;
};

} // namespace

Button QtDialogs::MessageBox(Icon icon, const std::string& caption, const std::string& text, Buttons buttons,
                             Button defaultButton) {
    QMessageBox box(QApplication::activeWindow());
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(ToQt(buttons));
    box.setDefaultButton(ToQt(defaultButton));
    if (buttons & Cancel) {
        box.setEscapeButton(QMessageBox::Cancel);
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return (buttons & Cancel) ? Cancel : Ok;
    }
}

std::optional<std::string> QtDialogs::OpenFile(const std::string& caption, const FileFilter& filter,
                                               const std::string& defaultExtension) {
    FileDialog files(caption);
    files.Dialog().setAcceptMode(QFileDialog::AcceptOpen);
    files.Dialog().setFileMode(QFileDialog::ExistingFile);
    return files.Run(filter, defaultExtension);
}

std::optional<std::string> QtDialogs::SaveFile(const std::string& caption, const FileFilter& filter,
                                               const std::string& defaultExtension,
                                               const std::string& suggested) {
    FileDialog files(caption);
    files.Dialog().setAcceptMode(QFileDialog::AcceptSave);
    files.Dialog().setFileMode(QFileDialog::AnyFile);
    if (!suggested.empty()) {
        files.Dialog().selectFile(QString::fromStdString(suggested));
    }
    return files.Run(filter, defaultExtension);
}

std::optional<std::string> QtDialogs::ChooseDataSource(const std::vector<DataSourceEntry>& sources) {
    DataSourceDialog dialog(sources, *this, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.ConnectionString();
}

} // namespace qeltraq::wizard
