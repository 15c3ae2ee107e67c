/*
 * Wraps another Dialogs and passes message boxes and the data source dialog straight through. It
 * re-asks the file dialogs for as long as they answer with the guarded database file or one of its
 * journal files. Each refusal first shows a message through the wrapped dialogs. SetDatabaseFile
 * has to be called before the guard does anything, because with no file set every path is let
 * through.
 */
#include "wizard/DatabaseFileGuard.h"

#include <array>
#include <filesystem>

namespace qeltraq::wizard {

bool DatabaseFileGuard::IsDatabaseFile(const std::string& path) const {
    if (databaseFile_.empty() || path.empty()) {
        return false;
    }
    // The empty suffix compares the database file itself. The others are the names SQLite gives
    // its journal files beside it.
    const std::array<const char*, 4> suffixes = {"", "-wal", "-shm", "-journal"};
    for (const char* suffix : suffixes) {
        // With an error_code, equivalent reports a failure instead of throwing and returns false.
        std::error_code missing; // a file that does not exist is not the database
        if (std::filesystem::equivalent(path, databaseFile_ + suffix, missing)) {
            return true;
        }
    }
    return false;
}

bool DatabaseFileGuard::Refused(const std::optional<std::string>& path, const std::string& caption) {
    // A cancelled dialog (no path) is never refused, so the loops below end when the user cancels.
    if (!path || !IsDatabaseFile(*path)) {
        return false;
    }
    inner_.Message(Icon::Exclamation, caption,
                   "The file " + *path +
                       " is the database the wizard works on, or one of its journal files; reading or "
                       "writing it as another file would damage it. Choose another file.");
    return true;
}

std::optional<std::string> DatabaseFileGuard::OpenFile(const std::string& caption, const FileFilter& filter,
                                                       const std::string& defaultExtension) {
    // Asks again until the answer is a cancel or a file other than the database, showing a message
    // after each refusal.
    for (;;) {
        std::optional<std::string> path = inner_.OpenFile(caption, filter, defaultExtension);
        if (!Refused(path, caption)) {
            return path;
        }
    }
}

std::optional<std::string> DatabaseFileGuard::SaveFile(const std::string& caption, const FileFilter& filter,
                                                       const std::string& defaultExtension,
                                                       const std::string& suggested) {
    // The same loop as OpenFile, passing the suggested name on each time it asks again.
    for (;;) {
        std::optional<std::string> path = inner_.SaveFile(caption, filter, defaultExtension, suggested);
        if (!Refused(path, caption)) {
            return path;
        }
    }
}

} // namespace qeltraq::wizard
