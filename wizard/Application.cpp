#include "wizard/Application.h"

#include "wizard/DataSources.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <filesystem>

namespace qeltraq::wizard {

namespace {

const char* const WelcomeText =
    "Welcome to Qeltraq Corvel Edition! This is an application that allows for the batch processing of "
    "Veltrane function calls. First, let's select a database. Later, you will select a table from this "
    "database. Each Veltrane call will be constructed using data from one particular row of this table.";

} // namespace

FileFilter FilterFromSpec(const std::string& filter) {
    // "Description|patterns|...||": the first pair is the one the dialogs show.
    FileFilter result;
    const std::size_t bar = filter.find('|');
    std::string description = filter.substr(0, bar);
    // The description carries its patterns in parentheses; the dialog adds them again.
    if (const std::size_t paren = description.rfind(" ("); paren != std::string::npos) {
        description.erase(paren);
    }
    result.Description = description;
    if (bar != std::string::npos) {
        const std::size_t end = filter.find('|', bar + 1);
        std::string patterns =
            filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
        std::size_t start = 0;
        while (start <= patterns.size()) {
            const std::size_t semi = patterns.find(';', start);
            const std::string p =
                patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
            if (!p.empty()) {
                result.Patterns.push_back(p);
            }
            if (semi == std::string::npos) {
                break;
            }
            start = semi + 1;
        }
    }
    if (result.Patterns.empty()) {
        result.Patterns.push_back("*");
    }
    return result;
}

std::optional<std::string> WizardPrompter::ChooseSaveFile(const std::string& filter,
                                                          const std::string& defaultExtension,
                                                          const std::string& suggested) {
    std::string extension = defaultExtension;
    while (!extension.empty() && (extension.front() == '*' || extension.front() == '.')) {
        extension.erase(0, 1);
    }
    auto ask = [&] { return dialogs_.SaveFile("Save As", FilterFromSpec(filter), extension, suggested); };
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return ask();
    }
    // Asked by a job on its worker thread: the dialog belongs to the window's thread; the worker waits.
    std::optional<std::string> answer;
    QMetaObject::invokeMethod(
        app, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}

Application::Application(Dialogs& dialogs) : dialogs_(dialogs), prompter_(guard_) {}

Application::~Application() {
    Exit();
}

bool Application::Welcome() {
    return dialogs_.MessageBox(Icon::Information, ApplicationTitle, WelcomeText, Ok | Cancel, Ok) == Ok;
}

std::string Application::TryConnect(const std::string& connection) {
    // A driver's refusal (a choice of ours): its diagnostic, then the loop asks again. A file that is no
    // database opens, and says so when its tables are asked for.
    const auto refusal = [](const odbc::DatabaseError& error) {
        std::string text = "The database could not be opened.";
        if (!error.State().empty()) {
            text += "\nSQLState: " + error.State();
        }
        if (!error.First().Message.empty()) {
            text += "\nError: " + error.First().Message;
        }
        return text;
    };
    // Refused before the driver makes an empty database of a mistyped name (qeltraq-batch refuses it too).
    if (const std::string file = SqliteFileOf(connection); !file.empty()) {
        std::error_code ignored;
        if (!std::filesystem::exists(file, ignored)) {
            return "The SQLite database file " + file + " does not exist.";
        }
    }
    std::vector<std::string> tables;
    try {
        connection_.Open(connection);
        odbc::Dialect::Of(connection_).CheckReadable(connection_);
        tables = odbc::ListTables(connection_);
    } catch (const odbc::DatabaseError& error) {
        connection_.Close();
        return refusal(error);
    }
    if (tables.empty()) {
        connection_.Close();
        return "The database must have at least one table.";
    }
    try {
        guard_.SetDatabaseFile(odbc::Dialect::Of(connection_).DatabaseFile(connection_));
    } catch (const odbc::DatabaseError&) {
        guard_.SetDatabaseFile({}); // a database that does not say its file keeps none in this process
    }
    return {};
}

bool Application::Start(const std::string& connect) {
    if (!Welcome()) {
        return false;
    }
    bool first = true;
    while (!connection_.IsOpen()) {
        std::string message;
        std::optional<std::string> chosen;
        if (first && !connect.empty()) {
            chosen = connect;
        } else {
            chosen = dialogs_.ChooseDataSource(ListDataSources(environment_));
        }
        first = false;
        if (!chosen || chosen->empty()) {
            message = "You must select a database before continuing.";
        } else {
            message = TryConnect(*chosen);
        }
        if (message.empty()) {
            break;
        }
        if (dialogs_.MessageBox(Icon::Exclamation, "Qeltraq", message, Ok | Cancel, Ok) != Ok) {
            connection_.Close();
            return false;
        }
    }
    return true;
}

void Application::Exit() {
    job_.reset();
    connection_.Close();
}

Job& Application::NewJob() {
    job_.reset(); // one engine at a time: the old one goes first
    job_ = std::make_unique<Job>(connection_, config_, output_, prompter_, engineCall_);
    return *job_;
}

} // namespace qeltraq::wizard
