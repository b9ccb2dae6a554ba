#include "ucd_file.h"

#include "ucd_stream.h"

#include <QBuffer>

Measurand_list ReadUcd(QIODevice &device, const CodePage &page, size_t capacity, QString *error) {
    Measurand_list cells(capacity);
    UcdReader reader(device, page);
    QByteArray line;
    while (reader.readLine(line)) {
        if (line.contains("--->"))
            cells.append(Measurand(reader));
    }
    if (error) {
        *error = reader.readError();
        if (error->isEmpty() && cells.count() == 0 && reader.sawBytes())
            *error = QStringLiteral("it holds no cell block (no line with \"--->\"), so it is not "
                                    "a .ucd file");
    }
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
    const FileBytes file = ReadRegularFile(path);
    if (!file.error.isEmpty())
        return {Measurand_list(), file.error};
    return UcdFromBytes(file.bytes, path, page, capacity);
}

UcdLoad UcdFromBytes(const QByteArray &bytes, const QString &name, const CodePage &page,
                     size_t capacity) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    UcdLoad load;
    QString error;
    load.cells = ReadUcd(buffer, page, capacity, &error);
    if (!error.isEmpty()) {
        load.cells.clear();
        load.error = FileReadError(name, error);
    }
    return load;
}

QString SaveUcdFile(const QString &path, const Measurand_list &cells, const CodePage &page) {
    return SaveFileAtomically(path, UcdBytes(cells, page));
}
