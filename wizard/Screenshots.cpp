#include "wizard/Screenshots.h"

#include "job/Job.h"
#include "wizard/Application.h"
#include "wizard/DataSourceDialog.h"
#include "wizard/DataSources.h"
#include "wizard/FunctionSelectionPage.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/PointCloudView.h"
#include "wizard/ProcessingPage.h"
#include "wizard/QtDialogs.h"
#include "wizard/RejectsFilter.h"
#include "wizard/RejectsModel.h"
#include "wizard/RejectsView.h"
#include "wizard/ResultsView.h"
#include "wizard/Wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QTableView>
#include <QThread>

#include <algorithm>
#include <iostream>

namespace qeltraq::wizard {

namespace {

void Settle(int ms = 150) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool Save(QWidget& widget, const QString& dir, const QString& name) {
    Settle();
    const QString path = QDir(dir).filePath(name);
    // Xvfb runs no window manager: the window's title (the current page's caption) is drawn above the
    // picture of the window, as a title bar would show it.
    const QPixmap window = widget.grab();
    const int bar = 28;
    QImage picture(window.width(), window.height() + bar, QImage::Format_RGB32);
    picture.fill(QColor(0x3c, 0x3f, 0x41));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(10, 0, window.width() - 20, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     widget.windowTitle());
    painter.drawPixmap(0, bar, window);
    painter.end();
    if (!picture.save(path)) {
        std::cerr << "qeltraq: could not save " << path.toStdString() << "\n";
        return false;
    }
    std::cout << path.toStdString() << "\n";
    return true;
}

} // namespace

int TakeScreenshots(const ScreenshotOptions& options, const std::string& connect) {
    const QString dir = QString::fromStdString(options.Directory);
    QDir().mkpath(dir);
    bool ok = true;

    // The welcome box, as the start sequence shows it.
    {
        QMessageBox box(
            QMessageBox::Information, QStringLiteral("Qeltraq Corvel Edition"),
            QStringLiteral("Welcome to Qeltraq Corvel Edition! This is an application that allows for "
                           "the batch processing of Veltrane function calls. First, let's select a "
                           "database. Later, you will select a table from this database. Each Veltrane "
                           "call will be constructed using data from one particular row of this table."),
            QMessageBox::Ok | QMessageBox::Cancel);
        box.show();
        ok &= Save(box, dir, QStringLiteral("01-welcome.png"));
    }

    ScriptedDialogs answers;
    answers.AnswerButton(Ok); // the welcome box
    Application application(answers);

    // The data source dialog with the data sources of this machine.
    {
        QtDialogs real;
        DataSourceDialog dialog(ListDataSources(application.Environment()), real);
        dialog.show();
        ok &= Save(dialog, dir, QStringLiteral("02-data-source.png"));
    }

    if (!application.Start(connect.empty() ? std::string("DSN=") + SampleDataSource : connect)) {
        std::cerr << "qeltraq: could not open the database\n";
        return 1;
    }
    Wizard wizard(application);
    wizard.resize(680, 660);
    wizard.show();
    auto* selection = wizard.PageAs<FunctionSelectionPage>(FunctionSelectionPageIndex);
    if (!options.Tqi.empty()) {
        selection->LoadCheck()->setChecked(true);
        selection->LoadConfiguration(options.Tqi);
    }
    ok &= Save(wizard, dir, QStringLiteral("03-function-selection.png"));
    wizard.Next();
    const int loadedSetupPage = wizard.CurrentIndex();
    // Every setup page as it shows the loaded job (the pages of other functions at their defaults).
    for (int page = Function1PageIndex; page <= FunctionAPPageIndex; ++page) {
        const std::string_view id = PageTable[static_cast<std::size_t>(page)].FunctionId;
        wizard.SetActivePage(page);
        ok &= Save(
            wizard, dir,
            QStringLiteral("04-setup-%1.png").arg(QString::fromUtf8(id.data(), static_cast<int>(id.size()))));
    }
    wizard.SetActivePage(loadedSetupPage);
    wizard.Next();
    ok &= Save(wizard, dir, QStringLiteral("05-general-options.png"));
    wizard.Next();
    auto* output = wizard.PageAs<OutputConfigurationPage>(OutputConfigurationPageIndex);
    if (!options.Tqo.empty()) {
        answers.AnswerButton(Ok); // "File ... successfully loaded."
        output->LoadFrom(options.Tqo);
    } else {
        // A "Custom" record picked in the lists as a user does: the row's id, its codes, its borough and its
        // place, so that the results picture has points to draw.
        output->OutputTypeList()->setCurrentIndex(output_type::Custom);
        const std::string table = application.Config().InputTableName.Value;
        for (const std::string& name : {table + "_Id", std::string("WA1_GRC"), std::string("WA1_ReasonCode"),
                                        std::string("WA1_STREET1_BoroughCode"),
                                        std::string("WA2_XCoordinate"), std::string("WA2_YCoordinate")}) {
            output->AvailableList()->clearSelection();
            for (QListWidgetItem* item :
                 output->AvailableList()->findItems(QString::fromStdString(name), Qt::MatchExactly)) {
                item->setSelected(true);
            }
            output->AddSelected();
        }
        output->AvailableList()->clearSelection();
        output->AvailableList()->item(2)->setSelected(true);
        output->OutputNameBox()->setText(QStringLiteral("ScreenshotOut"));
        output->ErrorNameBox()->setText(QStringLiteral("ScreenshotErr"));
    }
    ok &= Save(wizard, dir, QStringLiteral("06-output-configuration.png"));
    // Tables left by an earlier run of this script are replaced: Yes to each question.
    const std::vector<std::string> tables = odbc::ListTables(application.Connection());
    for (const QLineEdit* box : {output->OutputNameBox(), output->ErrorNameBox()}) {
        if (std::find(tables.begin(), tables.end(), box->text().toStdString()) != tables.end()) {
            answers.AnswerButton(Yes);
        }
    }
    wizard.Next();
    ok &= Save(wizard, dir, QStringLiteral("07-processing.png"));
    auto* processing = wizard.PageAs<ProcessingPage>(FunctionProcessingPageIndex);
    processing->Start();
    QElapsedTimer timer;
    timer.start();
    while (processing->Running() && timer.elapsed() < 120000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    ok &= Save(wizard, dir, QStringLiteral("08-processing-finished.png"));
    while (processing->Results()->Reading() && timer.elapsed() < 240000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    processing->Tabs()->setCurrentIndex(ProcessingPage::ResultsTab);
    Settle();
    // A point near the picture's middle clicked, so that its row shows under the picture.
    PointCloudView& points = *processing->Results()->Points();
    const QPointF middle(points.width() / 2.0, points.height() / 2.0);
    for (int step = 0; step < 200; ++step) {
        const QPointF at = middle + QPointF((step % 20 - 10) * 6.0, (step / 20 - 5) * 6.0);
        std::uint32_t id = 0;
        QPointF where;
        if (points.PointNear(at, id, where)) {
            const QPointF on = points.WidgetPoint(where.x(), where.y());
            QMouseEvent press(QEvent::MouseButtonPress, on, points.mapToGlobal(on), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&points, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, on, points.mapToGlobal(on), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&points, &release);
            break;
        }
    }
    ok &= Save(wizard, dir, QStringLiteral("09-results.png"));
    // The rejected rows, one of them corrected (its street) and tried.
    RejectsView& rejects = *processing->Rejects();
    while (rejects.Loading() && timer.elapsed() < 240000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    processing->Tabs()->setCurrentIndex(ProcessingPage::RejectsTab);
    RejectsModel& model = *rejects.Model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const qeltraq::Row& values = model.Record(row).Values;
        if (values.size() > 2 && values[2] == "NOWHERE STREET") {
            const QModelIndex cell = model.index(row, model.FirstInputColumn() + 2);
            model.setData(cell, QStringLiteral("1 STREET"));
            const QModelIndex shown = rejects.Filter()->mapFromSource(model.index(row, 0));
            rejects.Grid()->selectRow(shown.row());
            rejects.Grid()->scrollTo(shown); // the codes stay in view
            rejects.Try();
            // Without the selection's colour the tried row's codes and the corrected cell show theirs.
            rejects.Grid()->clearSelection();
            break;
        }
    }
    // Wide enough for the codes, the engine's text and the corrected street side by side.
    wizard.resize(1000, 700);
    ok &= Save(wizard, dir, QStringLiteral("10-rejects.png"));
    wizard.hide();
    application.Exit();
    return ok ? 0 : 1;
}

} // namespace qeltraq::wizard
