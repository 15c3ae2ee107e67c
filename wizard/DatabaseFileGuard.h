#pragma once
// The wizard's questions, with one rule added to its file dialogs: the database file the wizard works on
// (and its journal files) is never taken as another file. Saving a job file over it destroys the database;
// even reading it as a job file or a spreadsheet opens and closes it by name, and closing any descriptor of
// the file gives up every SQLite lock the process holds on it, which lets another program delete the
// journal the wizard still uses. The names are compared by the file system's identity (stat), without
// opening anything.

#include "wizard/Dialogs.h"

#include <string>

namespace qeltraq::wizard {

class DatabaseFileGuard : public Dialogs {
  public:
    explicit DatabaseFileGuard(Dialogs& inner) : inner_(inner) {}

    // The database file to keep out of the file dialogs' answers; empty for a database that is no file.
    void SetDatabaseFile(std::string path) { databaseFile_ = std::move(path); }
    // Whether PATH names the database file or one of its journal files.
    bool IsDatabaseFile(const std::string& path) const;

    Button MessageBox(Icon icon, const std::string& caption, const std::string& text, Buttons buttons,
                      Button defaultButton) override {
        return inner_.MessageBox(icon, caption, text, buttons, defaultButton);
    }
    std::optional<std::string> OpenFile(const std::string& caption, const FileFilter& filter,
                                        const std::string& defaultExtension) override;
    std::optional<std::string> SaveFile(const std::string& caption, const FileFilter& filter,
                                        const std::string& defaultExtension,
                                        const std::string& suggested) override;
    std::optional<std::string> ChooseDataSource(const std::vector<DataSourceEntry>& sources) override {
        return inner_.ChooseDataSource(sources);
    }

  private:
    // True when PATH is the database file: the person has been told, and is asked again.
    bool Refused(const std::optional<std::string>& path, const std::string& caption);

    Dialogs& inner_;
    std::string databaseFile_;
};

} // namespace qeltraq::wizard
