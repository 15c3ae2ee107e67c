#pragma once
// The program's answers to the wizard's questions: QMessageBox, QFileDialog and the data source dialog, each
// modal over the window that is active.

#include "wizard/Dialogs.h"

namespace qeltraq::wizard {

class QtDialogs : public Dialogs {
  public:
    Button MessageBox(Icon icon, const std::string& caption, const std::string& text, Buttons buttons,
                      Button defaultButton) override;
    std::optional<std::string> OpenFile(const std::string& caption, const FileFilter& filter,
                                        const std::string& defaultExtension) override;
    std::optional<std::string> SaveFile(const std::string& caption, const FileFilter& filter,
                                        const std::string& defaultExtension,
                                        const std::string& suggested) override;
    std::optional<std::string> ChooseDataSource(const std::vector<DataSourceEntry>& sources) override;
};

} // namespace qeltraq::wizard
