#include "cell_files.h"

#include "files/json_cells.h"
#include "files/ucd_file.h"

#include <QFile>
#include <QFileInfo>

bool IsJsonName(const QString &path) {
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

CellFileLoad LoadCellFile(const QString &path, const CodePage &page) {
    if (!IsJsonName(path)) {
        UcdLoad load = LoadUcdFile(path, page, 0);
        return {std::move(load.cells), load.error};
    }
    CellFileLoad load;
    QFile file(path);
    const auto fail = [&](const QString &reason) {
        load.error = FileReadError(path, reason);
        return load;
    };
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("it is a folder"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray json = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    QString reason;
    std::optional<Measurand_list> cells = CellsFromJson(json, &reason);
    if (!cells)
        return fail(reason);
    load.cells = std::move(*cells);
    return load;
}

QString SaveCellFile(const QString &path, const Measurand_list &cells, const CodePage &page) {
    return IsJsonName(path) ? SaveFileAtomically(path, CellsToJson(cells))
                            : SaveUcdFile(path, cells, page);
}
