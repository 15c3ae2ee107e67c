// qeltraq: the wizard. Shows the welcome box, asks for a database (or takes --connect), then runs the wizard.
//   qeltraq [--connect CONN] [--screenshots DIR --tqi FILE.TQI --tqo FILE.TQO] | --version | --help

#include "qeltraq/Version.h"
#include "wizard/Application.h"
#include "wizard/QtDialogs.h"
#include "wizard/Screenshots.h"
#include "wizard/Wizard.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* const Usage =
    "usage: qeltraq [--connect CONN] [--screenshots DIR --tqi FILE.TQI --tqo FILE.TQO]\n"
    "  --connect CONN     open this ODBC connection string (or data source name) instead of asking\n"
    "  --screenshots DIR  walk the pages with the given job files and save one PNG per page into DIR\n"
    "  --version          print the version and exit\n"
    "  --help             print this and exit\n";

// Any one of the three variables, set and non-empty, counts; a QT_QPA_PLATFORM value lets runs on
// a platform such as offscreen go on without a display server.
bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (platform && *platform) || (display && *display) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv) {
    std::string connect;
    qeltraq::wizard::ScreenshotOptions shots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it; with no value left,
        // it prints the usage and exits with code 2.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::cerr << "qeltraq: " << arg << " needs a value\n" << Usage;
                std::exit(2);
            }
            into = argv[++i];
        };
        // An option given twice keeps its last value.
        if (arg == "--connect") {
            value(connect);
        } else if (arg == "--screenshots") {
            value(shots.Directory);
        } else if (arg == "--tqi") {
            value(shots.Tqi);
        } else if (arg == "--tqo") {
            value(shots.Tqo);
        } else if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        } else if (arg == "--version") {
            // Before the display check, so that it answers on a server too.
            std::cout << "qeltraq " << qeltraq::Version << "\n";
            return 0;
        } else {
            std::cerr << "qeltraq: unknown argument " << arg << "\n" << Usage;
            return 2;
        }
    }
    // Checked before QApplication is made, so a missing display ends with this message and code 2.
    if (!HasDisplay()) {
        std::cerr
            << "qeltraq: no display: DISPLAY and WAYLAND_DISPLAY are not set (run it on a desktop, or under "
               "xvfb-run)\n";
        return 2;
    }

    QApplication app(argc, argv);
    // These names decide where QSettings keeps the wizard size.
    QApplication::setOrganizationName(QStringLiteral("Qeltraq"));
    QApplication::setApplicationName(QStringLiteral("qeltraq"));

    // A screenshot directory switches to the screenshot walk, whose result is the exit code; the
    // interactive wizard does not run.
    if (!shots.Directory.empty()) {
        return qeltraq::wizard::TakeScreenshots(shots, connect);
    }

    qeltraq::wizard::QtDialogs dialogs;
    qeltraq::wizard::Application application(dialogs);
    // A failed start still goes through Exit and ends with code 0.
    if (!application.Start(connect)) {
        application.Exit();
        return 0;
    }
    {
        // The wizard lives in its own scope, so it is destroyed before application.Exit() runs.
        qeltraq::wizard::Wizard wizard(application);
        wizard.RestoreSize();
        wizard.exec();
    }
    application.Exit();
    return 0;
}
