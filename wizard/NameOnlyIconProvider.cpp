#include "wizard/NameOnlyIconProvider.h"

#include <QFileInfo>

namespace qeltraq::wizard {

QMimeType NameOnlyIconProvider::TypeByName(const QFileInfo& info) const {
    // mimeTypesForFileName matches the name's glob patterns only; mimeTypeForFile would read the file.
    const QList<QMimeType> types = mimeTypes_.mimeTypesForFileName(info.fileName());
    return types.isEmpty() ? QMimeType() : types.first();
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    // A folder's own icon file (.directory) is a file too; every folder gets the same icon.
    if (info.isDir()) {
        return QFileIconProvider::icon(QFileIconProvider::Folder);
    }
    const QIcon plain = QFileIconProvider::icon(QFileIconProvider::File);
    const QMimeType type = TypeByName(info);
    if (!type.isValid()) {
        return plain;
    }
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), plain));
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (!info.isFile()) {
        return QFileIconProvider::type(info); // drives, folders and links: no file is read for them
    }
    const QMimeType type = TypeByName(info);
    if (type.isValid()) {
        return type.comment().isEmpty() ? type.name() : type.comment();
    }
    return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix() + QStringLiteral(" File");
}

} // namespace qeltraq::wizard
