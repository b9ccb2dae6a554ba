// What every command's run uses of its context: its files, cell files in and out, its output.

#include "base/text_rules.h"
#include "cell_files.h"
#include "cli_command.h"
#include "files/file_io.h"

const QStringList &CliContext::files() const {
    const qsizetype count = command.files.size();
    // The count must match exactly, so a caller may index the returned list up to
    // command.files.size() without a check of its own. With two names the message ends "takes 2
    // files", with none "takes no file".
    if (args.positional.size() != count)
        throw UsageError("'" + args.command.toStdString() + "' takes " +
                         (count == 0 ? std::string("no file") : std::to_string(count)) +
                         (count == 1  ? " file"
                          : count > 1 ? " files"
                                      : ""));
    return args.positional;
}

Measurand_list CliContext::cells(const QString &path) const {
    // Each field not kept as the file writes it is told, so that a script's log shows it.
    FieldNotes notes;
    Result<Measurand_list> cells = LoadCellFile(path, page, standardJson, &notes);
    if (!cells)
        throw CommandFailure(cells.error().toStdString());
    const QString name = IsStandardInputName(path) ? QStringLiteral("standard input") : path;
    for (const FieldNote &note : notes.kept)
        tell("note", name + QStringLiteral(": ") + FieldNoteText(note));
    // kept may hold fewer notes than were counted: with a total of 25 and 20 kept, the last line
    // tells of 5 more.
    if (notes.total > notes.kept.size())
        tell("note", QStringLiteral("%1: %2 more field(s) taken otherwise than written")
                         .arg(name)
                         .arg(notes.total - notes.kept.size()));
    return std::move(cells).value();
}

Result<void> CliContext::saveCells(const QString &path, const Measurand_list &cells) const {
    return SaveCellFile(path, cells, page, standardJson, out);
}

Result<void> CliContext::show(const QByteArray &bytes) const {
    return WriteStandardOutput(bytes, out);
}

Result<QString> CliContext::writeLogFile() const {
    // Looked at before writeLogProblem, so a run that names its own log goes on even when the
    // settings' log cannot be had.
    if (const std::optional<QString> given = args.value(cli_option::kLog)) {
        if (given->isEmpty())
            throw UsageError("--log takes a file name; the log is turned off only by [Log] "
                             "Enabled=0 in the settings");
        return *given;
    }
    if (!writeLogProblem.isEmpty())
        return Error{writeLogProblem};
    // An empty name is a success here and means no log, unlike the error above.
    return writeLog;
}

void CliContext::tell(const char *kind, const QString &text) const {
    // Only the text is escaped; kind is printed as it stands, so pass a fixed word.
    std::fprintf(err, "kesta9-uc-cli: %s: %s\n", kind, EscapeControls(text).toUtf8().constData());
}
