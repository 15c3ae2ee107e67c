/*
 * Keeps the recent job list as one string list under a single settings key, read whole and written
 * whole on each change, and picks a job file out of dropped data.
 */
#include "wizard/RecentJobs.h"

#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

namespace qeltraq::wizard {

namespace {

const QString Key = QStringLiteral("recentJobs");

} // namespace

QStringList RecentJobFiles() {
    return QSettings().value(Key).toStringList();
}

void RememberJobFile(const QString& path) {
    // Paths are stored absolute, so one file reached by two relative paths is listed once;
    // removeAll drops its earlier place before it goes first.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentJobFiles();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > RecentJobsKept) {
        files.removeLast();
    }
    QSettings().setValue(Key, files);
}

QString DroppedFile(const QMimeData* data, const QString& extension) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        // The first matching URL wins; remote URLs and other extensions are skipped.
        if (url.isLocalFile() && url.toLocalFile().endsWith(extension, Qt::CaseInsensitive)) {
            return url.toLocalFile();
        }
    }
    return {};
}

} // namespace qeltraq::wizard
