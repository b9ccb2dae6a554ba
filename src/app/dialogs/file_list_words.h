#pragma once

// The file dialog's list in the window's language. Qt writes a file's size and date as the
// system's locale does, which may be another language than the one the settings choose; this
// list writes them as the chosen language does ("158 байт", "16.12.2026 13:17"). Only the list's
// texts change: the program's numbers keep their C locale.

#include <QIdentityProxyModel>
#include <QLocale>

// Threads: the window's thread.
class FileListWords : public QIdentityProxyModel {
public:
    FileListWords(const QLocale &language, QObject *parent);
    QVariant data(const QModelIndex &index, int role) const override;

    // The list's columns, as the file dialog shows them.
    enum Column { Name, Size, Type, Modified };

private:
    QLocale language;
};
