/*
 * Takes the source or target from the path and the format from its ending, then hands over to the
 * JSON or .ucd code. A standard stream has no ending to go by, so there `standardJson` decides,
 * for loading and saving alike.
 */
#include "cell_files.h"

#include "files/file_io.h"
#include "files/json_cells.h"
#include "files/ucd_file.h"

bool IsJsonName(const QString &path) {
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

Result<QByteArray> ReadInputFile(const QString &path) {
    return IsStandardInputName(path) ? ReadStandardInput() : ReadRegularFile(path);
}

Result<Measurand_list> LoadCellFile(const QString &path, const CodePage &page, bool standardJson,
                                    FieldNotes *notes) {
    const bool standard = IsStandardInputName(path);
    const Result<QByteArray> file = ReadInputFile(path);
    if (!file)
        return Error{file.error()};
    const QString name = standard ? QStringLiteral("standard input") : path;
    if (!(standard ? standardJson : IsJsonName(path)))
        return UcdFromBytes(*file, name, page, 0, notes);
    Result<Measurand_list> cells = CellsFromJson(*file, notes);
    // CellsFromJson is not told the file's name, so the name is joined to its reason here.
    if (!cells)
        return Error{FileReadError(name, cells.error())};
    return cells;
}

Result<void> SaveCellFile(const QString &path, const Measurand_list &cells, const CodePage &page,
                          bool standardJson, std::FILE *standardOutput) {
    const bool standard = IsStandardOutputName(path);
    const bool json = standard ? standardJson : IsJsonName(path);
    // The whole content is built in memory before either target is touched.
    const QByteArray bytes = json ? CellsToJson(cells) : UcdBytes(cells, page);
    return standard ? WriteStandardOutput(bytes, standardOutput) : SaveFileAtomically(path, bytes);
}
