/*
 * Rewrites the size and date texts of a file system model in a given locale and passes all else
 * through.
 */
#include "file_list_words.h"

#include <QFileSystemModel>

FileListWords::FileListWords(const QLocale &language, QObject *parent)
    : QIdentityProxyModel(parent), language(language) {}

QVariant FileListWords::data(const QModelIndex &index, int role) const {
    // Null when the source is no QFileSystemModel; the base class then answers.
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    // The source model accepts only its own indexes, so the proxy's is mapped first.
    const QModelIndex file = mapToSource(index);
    switch (index.column()) {
    case Size:
        // A folder has no size of its own, as Qt shows it.
        return files->isDir(file) ? QString() : language.formattedDataSize(files->size(file));
    case Modified:
        return language.toString(files->lastModified(file), QLocale::ShortFormat);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}
