#include "ucd_file.h"

#include "ucd_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString FileReadError(const QString &path, const QString &reason) {
    return QStringLiteral("Cannot read '%1': %2").arg(QDir::toNativeSeparators(path), reason);
}

QString FileWriteError(const QString &path, const QString &reason) {
    return QStringLiteral("Cannot write '%1': %2").arg(QDir::toNativeSeparators(path), reason);
}

Measurand_list ReadUcd(QIODevice &device, const CodePage &page, size_t capacity, QString *error) {
    Measurand_list cells(capacity);
    UcdReader reader(device, page);
    QByteArray line;
    while (reader.readLine(line)) {
        if (line.contains("--->"))
            cells.append(Measurand(reader));
    }
    if (error)
        *error = reader.readError();
    return cells;
}

QByteArray UcdBytes(const Measurand_list &cells, const CodePage &page) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(cells.count()) * 96);
    UcdWriter writer(out, page);
    for (const Measurand &cell : cells) {
        writer.writeAscii("--->", 4);
        cell.writeTo(writer);
    }
    return out;
}

UcdLoad LoadUcdFile(const QString &path, const CodePage &page, size_t capacity) {
    UcdLoad load;
    if (QFileInfo(path).isDir()) {
        load.error = FileReadError(path, QStringLiteral("it is a folder"));
        return load;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        load.error = FileReadError(path, file.errorString());
        return load;
    }
    QString error;
    load.cells = ReadUcd(file, page, capacity, &error);
    if (!error.isEmpty()) {
        load.cells.clear();
        load.error = FileReadError(path, error);
    }
    return load;
}

QString SaveFileAtomically(const QString &path, const QByteArray &bytes) {
    if (QFileInfo(path).isDir())
        return FileWriteError(path, QStringLiteral("it is a folder"));
    // Unbuffered, so that a failed write shows at once; a file that was not written whole is
    // never renamed over the target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileWriteError(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit(); // removes the temporary file; the target stays as it was
        return FileWriteError(path, reason);
    }
    if (!file.commit())
        return FileWriteError(path, file.errorString());
    return QString();
}

QString SaveUcdFile(const QString &path, const Measurand_list &cells, const CodePage &page) {
    return SaveFileAtomically(path, UcdBytes(cells, page));
}
