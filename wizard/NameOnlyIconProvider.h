#pragma once
// Icons and type texts for the file dialogs, taken from a file's name alone. Qt's own provider asks the mime
// database, which opens any file whose name does not settle its type and reads its first bytes; when that
// file is the open SQLite database (or its -wal or -shm file), closing that descriptor releases every POSIX
// lock the wizard's connection holds on it, and other programs then take the database for unused. A dialog
// that never opens a file cannot do that, whatever folder the person browses.

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace qeltraq::wizard {

class NameOnlyIconProvider : public QFileIconProvider {
  public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

  private:
    // The types the name's patterns give, best first; never the file's contents.
    QMimeType TypeByName(const QFileInfo& info) const;

    QMimeDatabase mimeTypes_;
};

} // namespace qeltraq::wizard
