#pragma once
// The job files (.TQI) a user loaded or saved lately, newest first, kept in the user's settings so the
// function selection page can offer them again in a later session.

#include <QStringList>

class QMimeData;

namespace qeltraq::wizard {

inline constexpr int RecentJobsKept = 8;

QStringList RecentJobFiles();
// Puts PATH first (once), dropping the oldest beyond RecentJobsKept.
void RememberJobFile(const QString& path);

// The first local file among dropped DATA whose name ends in EXTENSION (".TQI", any case); empty for none.
QString DroppedFile(const QMimeData* data, const QString& extension);

} // namespace qeltraq::wizard
