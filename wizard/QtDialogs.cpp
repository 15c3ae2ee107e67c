#include "wizard/QtDialogs.h"

#include "wizard/DataSourceDialog.h"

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

std::optional<std::string> RunFileDialog(QFileDialog& dialog, const FileFilter& filter,
                                         const std::string& defaultExtension) {
    dialog.setNameFilters({FilterText(filter), QStringLiteral("All Files (*)")});
    if (!defaultExtension.empty()) {
        dialog.setDefaultSuffix(QString::fromStdString(defaultExtension));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first().toStdString();
}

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
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(caption));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunFileDialog(dialog, filter, defaultExtension);
}

std::optional<std::string> QtDialogs::SaveFile(const std::string& caption, const FileFilter& filter,
                                               const std::string& defaultExtension,
                                               const std::string& suggested) {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(caption));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!suggested.empty()) {
        dialog.selectFile(QString::fromStdString(suggested));
    }
    return RunFileDialog(dialog, filter, defaultExtension);
}

std::optional<std::string> QtDialogs::ChooseDataSource(const std::vector<DataSourceEntry>& sources) {
    DataSourceDialog dialog(sources, *this, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.ConnectionString();
}

} // namespace qeltraq::wizard
