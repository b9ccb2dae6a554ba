// What every command's run uses of its context: its files, cell files in and out, its output.

#include "base/text_rules.h"
#include "cell_files.h"
#include "cli_command.h"
#include "files/file_io.h"

const QStringList &CliContext::files() const {
    const qsizetype count = command.files.size();
    if (args.positional.size() != count)
        throw UsageError("'" + args.command.toStdString() + "' takes " +
                         (count == 0 ? std::string("no file") : std::to_string(count)) +
                         (count == 1  ? " file"
                          : count > 1 ? " files"
                                      : ""));
    return args.positional;
}

Result<Measurand_list> CliContext::loadCells(const QString &path) const {
    return LoadCellFile(path, page, standardJson);
}

Result<void> CliContext::saveCells(const QString &path, const Measurand_list &cells) const {
    return SaveCellFile(path, cells, page, standardJson, out);
}

Result<void> CliContext::show(const QByteArray &bytes) const {
    return WriteStandardOutput(bytes, out);
}

void CliContext::tell(const char *kind, const QString &text) const {
    std::fprintf(err, "kesta9-uc-cli: %s: %s\n", kind, EscapeControls(text).toUtf8().constData());
}
