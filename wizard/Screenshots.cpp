#include "wizard/Screenshots.h"

#include "job/Job.h"
#include "wizard/Application.h"
#include "wizard/DataSourceDialog.h"
#include "wizard/DataSources.h"
#include "wizard/FunctionSelectionPage.h"
#include "wizard/OutputConfigurationPage.h"
#include "wizard/ProcessingPage.h"
#include "wizard/QtDialogs.h"
#include "wizard/Wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QThread>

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
    ok &= Save(wizard, dir, QStringLiteral("04-function-setup.png"));
    wizard.Next();
    ok &= Save(wizard, dir, QStringLiteral("05-general-options.png"));
    wizard.Next();
    if (!options.Tqo.empty()) {
        answers.AnswerButton(Ok); // "File ... successfully loaded."
        wizard.PageAs<OutputConfigurationPage>(OutputConfigurationPageIndex)->LoadFrom(options.Tqo);
    }
    ok &= Save(wizard, dir, QStringLiteral("06-output-configuration.png"));
    // Tables left by an earlier run of this script are replaced: Yes to each question.
    if (Job* job = application.CurrentJob(); job != nullptr && !options.Tqo.empty()) {
        job->Check();
        for (const bool exists :
             {application.Output().OutputTableExists, application.Output().ErrorTableExists}) {
            if (exists) {
                answers.AnswerButton(Yes);
            }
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
    wizard.hide();
    application.Exit();
    return ok ? 0 : 1;
}

} // namespace qeltraq::wizard
