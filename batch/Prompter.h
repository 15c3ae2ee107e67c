#pragma once
// Questions a run asks the user outside the message list: the wizard answers them with file dialogs, the
// command line and the tests with answers fixed in advance.

#include <optional>
#include <string>

namespace qeltraq {

class Prompter {
  public:
    virtual ~Prompter() = default;

    // A save-file dialog (asking before it replaces a file). `suggested` is the name the job holds for the
    // file, possibly empty. Nothing when the user cancels.
    virtual std::optional<std::string> ChooseSaveFile(const std::string& filter,
                                                      const std::string& defaultExtension,
                                                      const std::string& suggested) = 0;
};

// Answers every save dialog with the name the job already holds; cancels when it holds none.
class FixedPrompter : public Prompter {
  public:
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&,
                                              const std::string& suggested) override {
        if (suggested.empty()) {
            return std::nullopt;
        }
        return suggested;
    }
};

} // namespace qeltraq
