#pragma once
// The one way the wizard asks the user anything modal: message boxes (icon, caption, text, buttons, default
// button -> the button pressed), open and save file dialogs and the data source dialog. The program answers
// with Qt's dialogs (QtDialogs), the tests with answers fixed in advance (ScriptedDialogs), which also record
// every caption and text. Free of Qt.

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qeltraq::wizard {

enum class Icon { None, Information, Exclamation, Error, Question };

// Buttons of a message box; a set of them is a bitwise or.
enum Button : unsigned { Ok = 1, Cancel = 2, Yes = 4, No = 8 };
using Buttons = unsigned;

// A file dialog's filter: the description shown and the patterns, as "TRAQ Input Configuration Files" and
// {"*.TQI"}. The default extension (without the dot) is added to a typed name that has none.
struct FileFilter {
    std::string Description;
    std::vector<std::string> Patterns;
};

// One entry of the data source dialog: a data source name, or a connection string for a database file.
struct DataSourceEntry {
    std::string Name;        // the DSN, or the file's path
    std::string Description; // the driver's name, or what the DSN says of itself
    bool System = false;     // a system DSN rather than the user's
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A modal message box; the button pressed (Cancel when it is closed otherwise).
    virtual Button MessageBox(Icon icon, const std::string& caption, const std::string& text, Buttons buttons,
                              Button defaultButton) = 0;
    // A plain OK box.
    Button Message(Icon icon, const std::string& caption, const std::string& text) {
        return MessageBox(icon, caption, text, Ok, Ok);
    }

    // An open-file dialog (path and file must exist); nothing when cancelled.
    virtual std::optional<std::string> OpenFile(const std::string& caption, const FileFilter& filter,
                                                const std::string& defaultExtension) = 0;
    // A save-file dialog that asks before it replaces a file; nothing when cancelled.
    virtual std::optional<std::string> SaveFile(const std::string& caption, const FileFilter& filter,
                                                const std::string& defaultExtension,
                                                const std::string& suggested) = 0;

    // The data source dialog: a connection string, or nothing when the user cancels. `sources` are the data
    // sources of the driver manager in the order to offer them.
    virtual std::optional<std::string> ChooseDataSource(const std::vector<DataSourceEntry>& sources) = 0;
};

// Answers fixed in advance, in order; records every question. A question with no answer left is recorded
// as unexpected and answered with Cancel (or nothing).
class ScriptedDialogs : public Dialogs {
  public:
    enum class Kind { MessageBox, OpenFile, SaveFile, DataSource };

    struct Asked {
        Kind What = Kind::MessageBox;
        Icon IconShown = Icon::None;
        std::string Caption;
        std::string Text;
        Buttons ButtonsShown = 0;
        Button DefaultButton = Ok;
        bool Unexpected = false;
        std::thread::id Thread = std::this_thread::get_id(); // the thread that asked
    };

    // The answers: a button for a message box; a path (or nothing) for a file dialog; a connection string (or
    // nothing) for the data source dialog.
    void AnswerButton(Button button) { buttons_.push_back(button); }
    void AnswerFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    void AnswerDataSource(std::optional<std::string> connection) {
        sources_.push_back(std::move(connection));
    }

    Button MessageBox(Icon icon, const std::string& caption, const std::string& text, Buttons buttons,
                      Button defaultButton) override;
    std::optional<std::string> OpenFile(const std::string& caption, const FileFilter& filter,
                                        const std::string& defaultExtension) override;
    std::optional<std::string> SaveFile(const std::string& caption, const FileFilter& filter,
                                        const std::string& defaultExtension,
                                        const std::string& suggested) override;
    std::optional<std::string> ChooseDataSource(const std::vector<DataSourceEntry>& sources) override;

    const std::vector<Asked>& Questions() const { return asked_; }
    // The texts of the message boxes asked, in order.
    std::vector<std::string> MessageTexts() const;
    // The data sources offered by the last data source dialog.
    const std::vector<DataSourceEntry>& OfferedSources() const { return offered_; }
    bool AnyUnexpected() const;
    // Answers given in advance and not used yet.
    std::size_t AnswersLeft() const { return buttons_.size() + files_.size() + sources_.size(); }
    void Forget() { asked_.clear(); }

  private:
    std::vector<Asked> asked_;
    std::vector<Button> buttons_;
    std::vector<std::optional<std::string>> files_;
    std::vector<std::optional<std::string>> sources_;
    std::vector<DataSourceEntry> offered_;
};

} // namespace qeltraq::wizard
