/*
 * Turns the command line into one action and builds the texts that the printing options show.
 * Parsing prints nothing and opens no file: it returns the action with a file or a problem, for
 * the caller to act on. Of the texts, only the one with the paths depends on what is on the disk.
 */
#include "start_options.h"

#include "files/file_io.h"
#include "files/language_texts.h"
#include "files/program_files.h"

#include <QFileInfo>

StartOptions ParseStartOptions(const QStringList &arguments) {
    // "--" ends the options: every argument after it is a file.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    const QStringList options = end < 0 ? arguments : arguments.mid(0, end);
    // An option that prints something wins wherever it stands.
    if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h")))
        return {StartOptions::Action::Help, {}, {}};
    // Help has been ruled out by now, and version goes before paths: "--paths --version" gives the
    // version.
    if (options.contains(QStringLiteral("--version")))
        return {StartOptions::Action::Version, {}, {}};
    if (options.contains(QStringLiteral("--paths")))
        return {StartOptions::Action::Paths, {}, {}};
    QStringList files = end < 0 ? QStringList() : arguments.mid(end + 1);
    for (const QString &option : options) {
        // A lone "-" passes as a file name; the printing options have returned already, so any
        // other dash is unknown.
        if (option.startsWith(u'-') && option != QLatin1String("-"))
            return {StartOptions::Action::BadUsage, {}, QStringLiteral("unknown option ") + option};
        files << option;
    }
    // Files on both sides of "--" count together, so "a.ucd -- b.ucd" is refused.
    if (files.size() > 1)
        return {StartOptions::Action::BadUsage, {}, QStringLiteral("one file at a time")};
    return {StartOptions::Action::Window, files.value(0), {}};
}

QString StartUsage() {
    return QStringLiteral("usage: kesta9-uc [FILE.ucd]\n"
                          "  FILE.ucd   the cell list to open at start\n"
                          "  --paths    where the settings, language files and write log are\n"
                          "  --version  the program's version\n"
                          "  --help     this text\n");
}

QString VersionText(const char *program) {
    return QStringLiteral("%1 %2\n").arg(QLatin1String(program), QStringLiteral(KESTA_VERSION));
}

QString PathsText(const QString &exeDir, const LanguageTexts &texts) {
    auto text = [&texts](const char *key) { return texts.control(QString::fromLatin1(key)); };
    // A file that is there but cannot be used says why.
    auto marked = [&](const QString &path) {
        // exists() follows links and is false for a broken one; the link test sends that on to the
        // check below instead of calling it not there.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path + u' ' + text("AboutNotThere");
        const std::optional<QString> problem = RegularFileProblem(path, kMaxSettingsBytes);
        return problem ? path + QStringLiteral(" (") + *problem + u')' : path;
    };
    const ProgramFiles files = LocateProgramFiles(exeDir);
    QString paths =
        QStringLiteral("%1: %2\n").arg(text("AboutSettings"), marked(files.settingsFile));
    for (const PassedOverFile &passed : files.passedOver) {
        paths += QStringLiteral("%1: %2 (%3)\n")
                     .arg(text("AboutPassedOver"), passed.file, passed.reason);
    }
    // A problem goes before the path; no problem and no path means the log is off.
    const QString log = !files.writeLogProblem.isEmpty() ? files.writeLogProblem
                        : files.writeLog.isEmpty()       ? text("AboutLogOff")
                                                         : files.writeLog;
    // One arg() call fills all four places in a single pass, so a "%3" within a path stays as it
    // is.
    return paths +
           QStringLiteral("%1: %2\n%3: %4\n")
               .arg(text("AboutLanguage"), marked(files.languageFile), text("AboutWriteLog"), log);
}
