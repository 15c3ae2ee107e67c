#pragma once
// What the wizard's tests share: the Qt application on the offscreen platform, a fresh sample database per
// test, job files written from configurations, and an application started with scripted answers.

#include "config/Configuration.h"
#include "config/OutputConfiguration.h"
#include "tests/support/TestDatabases.h"
#include "wizard/Application.h"
#include "wizard/Dialogs.h"
#include "wizard/Wizard.h"

class QWidget;

#include <functional>
#include <memory>
#include <string>

namespace qeltraq::test {

// The one QApplication of the test process (made on first use).
void EnsureQtApplication();

// A left click as a user gives it: on a check box or radio button near its left edge (its indicator), on
// anything else in its middle.
void ClickWidget(QWidget* widget);

// Runs the event loop until COND holds or the time is up; true when it holds.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 60000);

// The sample database written into a temporary folder; `addresses` > 0 also writes a table Big with that many
// valid addresses.
class SampleDatabase {
  public:
    explicit SampleDatabase(long long bigAddresses = 0);
    std::string ConnectionString() const { return SqliteConnectionString(file_); }
    std::string File(const std::string& name) const { return dir_.File(name); }

  private:
    TempDir dir_;
    std::string file_;
};

// An F1E job on a table of the sample's address layout (Id 0, HouseNumber 1, StreetName 2, Borough 3).
Configuration AddressJobConfig(const std::string& table, const std::string& functionId = "F1E");
// A "Custom" output of the input's Id and WA1_GRC into the tables OUT and ERR.
OutputConfiguration AddressJobOutput(const std::string& table, const std::string& out,
                                     const std::string& err);

// An application started with scripted answers (welcome OK) on a connection, and its wizard.
struct StartedWizard {
    explicit StartedWizard(const std::string& connection);
    ~StartedWizard();

    // The configuration as a loaded .TQI (or the pages before) left it, its job made, and PAGE shown with
    // Back and Next usable.
    void ShowPage(const Configuration& config, int page);
    // The output page of an F1E job on TABLE, filled as a person does: the "Custom" fields NAMES, written
    // to the tables OUTPUT and ERRORS, or with TEXTFILES to those files, picked through the file dialogs.
    void ChooseCustomOutput(const std::string& table, const std::vector<std::string>& names,
                            const std::string& output, const std::string& errors, bool textFiles);

    wizard::ScriptedDialogs dialogs;
    wizard::Application app{dialogs};
    std::unique_ptr<wizard::Wizard> wizard;
};

} // namespace qeltraq::test
