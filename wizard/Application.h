#pragma once
// The application object (WinTRAQApp): owns for the whole run the one input
// configuration, the one output configuration, the database connection and the current job, which owns the
// current engine. The start sequence (welcome box, data source loop, table check) and the exit clean-up.

#include "batch/Prompter.h"
#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "job/Job.h"
#include "odbc/Odbc.h"
#include "wizard/DatabaseFileGuard.h"
#include "wizard/Dialogs.h"

#include <memory>
#include <string>

namespace qeltraq::wizard {

// The job's save-file questions (list files) asked through the wizard's dialogs. Asked from a job's worker
// thread, the dialog is shown on the GUI thread and the worker waits for the answer.
class WizardPrompter : public Prompter {
  public:
    explicit WizardPrompter(Dialogs& dialogs) : dialogs_(dialogs) {}
    std::optional<std::string> ChooseSaveFile(const std::string& filter, const std::string& defaultExtension,
                                              const std::string& suggested) override;

  private:
    Dialogs& dialogs_;
};

// The application's title: the caption of the welcome box and of the pages' messages that have none of
// their own.
inline constexpr const char* ApplicationTitle = "Qeltraq Corvel Edition";

// The filter text ("Text Files (*.txt)|*.txt||") as a file dialog filter.
FileFilter FilterFromSpec(const std::string& filter);

class Application {
  public:
    explicit Application(Dialogs& dialogs);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The start sequence, steps 1 and 2: the welcome box, then the data source loop until a
    // database with at least one table is open. With `connect` given, the first attempt opens it instead of
    // showing the data source dialog. False when the user declined to go on (the program then ends).
    bool Start(const std::string& connect = {});

    // Exit clean-up: the current job (and with it the engine) destroyed, the connection closed.
    void Exit();

    // The questions of the pages, their file dialogs refusing the database file itself.
    Dialogs& Ask() { return guard_; }
    Configuration& Config() { return config_; }
    OutputConfiguration& Output() { return output_; }
    odbc::Connection& Connection() { return connection_; }
    const odbc::Environment& Environment() const { return environment_; }
    Prompter& JobPrompter() { return prompter_; }

    // The current job, null before the first Next on the function selection page.
    Job* CurrentJob() { return job_.get(); }
    // A new job (and engine) for the configuration as it is now; the previous one is destroyed first.
    Job& NewJob();

    // The engine call given to new jobs; null for Qelgeo of the engine library. For tests.
    void SetEngineCall(EngineCall call) { engineCall_ = call; }

  private:
    bool Welcome();
    // One attempt: the message to show, empty when a database with tables is open.
    std::string TryConnect(const std::string& connection);

    Dialogs& dialogs_;
    DatabaseFileGuard guard_{dialogs_};
    odbc::Environment environment_;
    odbc::Connection connection_{environment_};
    Configuration config_;
    OutputConfiguration output_;
    WizardPrompter prompter_;
    EngineCall engineCall_ = nullptr;
    std::unique_ptr<Job> job_;
};

} // namespace qeltraq::wizard
