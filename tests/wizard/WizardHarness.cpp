/*
 * Helpers the wizard tests share. They keep one offscreen QApplication for the process, send
 * clicks the way a user gives them, and poll the event loop until a condition holds. They also
 * build the sample database with the external maker program and build address job configurations.
 * StartedWizard queues an OK for the welcome, starts the application on a connection, then builds
 * and shows the wizard. Its destructor tears these down in the reverse order, wizard first.
 */
#include "tests/wizard/WizardHarness.h"

#include "wizard/OutputConfigurationPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace qeltraq::test {

void EnsureQtApplication() {
    // Any QApplication already in the process is reused, so everything below runs at most once.
    if (QApplication::instance() != nullptr) {
        return;
    }
    // The platform has to be set before the QApplication is built. A platform chosen in the
    // environment is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // The remembered window size goes to a settings folder of this process: test processes run side by side.
    static TempDir settings;
    setenv("XDG_CONFIG_HOME", settings.Path().c_str(), 1);
    // QApplication keeps references to argc and argv, so they must outlive it; they are static,
    // and the application is never deleted.
    static int argc = 1;
    static char name[] = "wizard_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QeltraqTests"));
    QApplication::setApplicationName(QStringLiteral("wizard_tests"));
    (void)app;
}

void ClickWidget(QWidget* widget) {
    if (qobject_cast<QCheckBox*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget) != nullptr) {
        // On a check box or radio button the click lands 6 pixels from the left edge at half its
        // height, where the indicator sits.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, widget->height() / 2));
    } else {
        QTest::mouseClick(widget, Qt::LeftButton);
    }
}

bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the timeout, so it may hold at the last moment. Each round
    // lets events run for up to 20 ms, then sleeps 2 ms.
    while (!cond()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// The maker program writes the base sample. If bigAddresses is above 0, it runs again on the same
// file to add the Big table. A nonzero exit status throws, so the test's fixture fails to build.
SampleDatabase::SampleDatabase(long long bigAddresses) : file_(dir_.File("sample.sqlite")) {
    std::string command = std::string(QELTRAQ_MAKE_SAMPLE) + " --out '" + file_ + "' >/dev/null";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("the sample database could not be made");
    }
    if (bigAddresses > 0) {
        command = std::string(QELTRAQ_MAKE_SAMPLE) + " --out '" + file_ + "' --addresses " +
                  std::to_string(bigAddresses) + " --table Big >/dev/null";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("the address table could not be made");
        }
    }
}

Configuration AddressJobConfig(const std::string& table, const std::string& functionId) {
    Configuration config;
    config.InputTableName = {table, 1};
    config.FunctionId = {functionId, 1};
    // F1N gets house number kind 1036; every other function id gets 1033.
    config.F1HouseNumberKind = {functionId == "F1N" ? 1036 : 1033, 1};
    config.F1HouseNumberColumn = {1, 1};
    config.F1StreetKind = {1042, 1};
    config.F1StreetColumn = {2, 1};
    config.F1BoroughColumn = {3, 1};
    config.F1BoroughKind = {1175, 1};
    config.StreetByName = {1, 1};
    return config;
}

OutputConfiguration AddressJobOutput(const std::string& table, const std::string& out,
                                     const std::string& err) {
    OutputConfiguration output;
    // The Id field's third argument comes from the table name's length: "Addresses" (9 characters)
    // gives 10.
    auto id = std::make_shared<OutputField>(table + "_Id", 0, static_cast<std::int32_t>(table.size() + 1), 2);
    id->ColumnNumber = 1;
    id->SqlType = 4;
    output.SelectedFields = {id, std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
    output.OutputTableName = out;
    output.ErrorTableName = err;
    output.OutputType = output_type::Custom;
    output.MaxRejects = 200;
    return output;
}

StartedWizard::StartedWizard(const std::string& connection) {
    EnsureQtApplication();
    dialogs.AnswerButton(wizard::Ok);
    // The OK queued just before answers the welcome shown during Start; failure throws with the
    // connection string.
    if (!app.Start(connection)) {
        throw std::runtime_error("the start sequence did not open " + connection);
    }
    dialogs.Forget();
    wizard = std::make_unique<wizard::Wizard>(app);
    wizard->show();
}

void StartedWizard::ShowPage(const Configuration& config, int page) {
    app.Config() = config;
    app.NewJob();
    wizard->SetWizardButtons(wizard::BackButton | wizard::NextButton); // as the page before leaves them
    wizard->SetActivePage(page);
}

void StartedWizard::ChooseCustomOutput(const std::string& table, const std::vector<std::string>& names,
                                       const std::string& output, const std::string& errors, bool textFiles) {
    // The page is shown with the F1E address configuration for TABLE, so its available list holds
    // that table's columns and the work area fields.
    ShowPage(AddressJobConfig(table), wizard::OutputConfigurationPageIndex);
    auto& page = *wizard->PageAs<wizard::OutputConfigurationPage>(wizard::OutputConfigurationPageIndex);
    page.OutputTypeList()->setCurrentIndex(output_type::Custom);
    for (const std::string& name : names) {
        // Each name must match exactly one entry. Otherwise the assertion fails and this helper
        // returns, leaving the rest of the names unpicked.
        const auto found = page.AvailableList()->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        page.AvailableList()->clearSelection();
        found.front()->setSelected(true);
        ClickWidget(page.AddButton());
    }
    if (textFiles) {
        ClickWidget(page.TextFilesCheck());
        dialogs.AnswerFile(errors);
        ClickWidget(page.ErrorBrowseButton());
        dialogs.AnswerFile(output);
        ClickWidget(page.OutputBrowseButton());
    } else {
        page.OutputNameBox()->setText(QString::fromStdString(output));
        page.ErrorNameBox()->setText(QString::fromStdString(errors));
    }
}

StartedWizard::~StartedWizard() {
    // The wizard is destroyed before the application's Exit runs, because it was built on that
    // application.
    wizard.reset();
    app.Exit();
}

} // namespace qeltraq::test
