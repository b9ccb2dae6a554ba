#include "cell_files.h"

#include "files/file_io.h"
#include "files/json_cells.h"
#include "files/ucd_file.h"

namespace {
const QString kStandard = QStringLiteral("-");
} // namespace

bool IsJsonName(const QString &path) {
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

CellFileLoad LoadCellFile(const QString &path, const CodePage &page, bool standardJson) {
    const bool standard = path == kStandard || IsStandardInput(path);
    const FileBytes file = standard ? ReadStandardInput() : ReadRegularFile(path);
    if (!file.error.isEmpty())
        return {Measurand_list(), file.error};
    const QString name = standard ? QStringLiteral("standard input") : path;
    if (!(standard ? standardJson : IsJsonName(path))) {
        UcdLoad load = UcdFromBytes(file.bytes, name, page, 0);
        return {std::move(load.cells), load.error};
    }
    QString reason;
    std::optional<Measurand_list> cells = CellsFromJson(file.bytes, &reason);
    if (!cells)
        return {Measurand_list(), FileReadError(name, reason)};
    return {std::move(*cells), QString()};
}

QString SaveCellFile(const QString &path, const Measurand_list &cells, const CodePage &page,
                     bool standardJson) {
    const bool standard = path == kStandard || IsStandardOutput(path);
    const bool json = standard ? standardJson : IsJsonName(path);
    const QByteArray bytes = json ? CellsToJson(cells) : UcdBytes(cells, page);
    return standard ? WriteStandardOutput(bytes) : SaveFileAtomically(path, bytes);
}
