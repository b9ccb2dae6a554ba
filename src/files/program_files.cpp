/*
 * Works out, from the executable's folder alone, which settings, language and log files a run
 * uses. SettingsCandidates gives one ordered list that is walked in two ways: FindSettingsFile
 * stops at the first usable file, while ReadChangeRules goes through the whole list and merges the
 * rules. LocateProgramFiles joins the results, and its order matters: the language file and the
 * log path come from the settings, which come from the file found first.
 */
#include "program_files.h"

#include "base/platform.h"
#include "file_io.h"
#include "ini_file.h"
#include "language_texts.h"
#include "write_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {
// The settings file in `folder`, a user's or the system's settings folder.
QString settingsFileIn(const QString &folder) {
    return folder + QStringLiteral("/kesta9-uc/") + QLatin1String(Settings::kFileName);
}
} // namespace

QStringList SettingsCandidates(const QString &exeDir) {
    QStringList candidates;
    if (!Platform::InstalledProgramFolder(exeDir))
        candidates << exeDir + QLatin1String(Settings::kFileName);
    // An empty folder is left out, since joining it would give a path that starts at the root,
    // "/kesta9-uc/".
    if (const QString user = Platform::UserSettingsFolder(); !user.isEmpty())
        candidates << settingsFileIn(user);
    for (const QString &folder : Platform::SystemSettingsFolders())
        candidates << settingsFileIn(folder);
    return candidates;
}

SettingsLookup FindSettingsFile(const QString &exeDir) {
    const QStringList candidates = SettingsCandidates(exeDir);
    SettingsLookup lookup;
    for (const QString &candidate : candidates) {
        // Only these two errors mean that no file is there. A status that failed for another
        // reason, such as a folder that may not be searched, goes on to the check below, so that a
        // problem found there is noted instead of silently skipped.
        if (const Platform::FileStatus info = Platform::StatusOf(candidate);
            info.kind == Platform::FileKind::Missing &&
            (info.error == ENOENT || info.error == ENOTDIR))
            continue; // not there
        if (const std::optional<QString> problem =
                RegularFileProblem(candidate, kMaxSettingsBytes)) {
            lookup.passedOver.append({candidate, *problem});
            continue;
        }
        lookup.file = candidate;
        return lookup;
    }
    // None there: the user's, where one would be made (without a home folder, the first).
    const QString user = Platform::UserSettingsFolder();
    lookup.file = user.isEmpty() ? candidates.first() : settingsFileIn(user);
    return lookup;
}

ChangeRules ReadChangeRules(const QString &exeDir) {
    ChangeRules rules;
    for (const QString &candidate : SettingsCandidates(exeDir)) {
        if (RegularFileProblem(candidate, kMaxSettingsBytes))
            continue; // missing, or passed over as the lookup passes it over
        const Settings settings = ReadSettings(IniFile::load(candidate, CodePage::defaultPage()));
        // The second condition keeps the name of the first file that set the rule; later files
        // that also require it change nothing.
        if (settings.reasonRequired && !rules.reasonRequired) {
            rules.reasonRequired = true;
            rules.reasonRequiredBy = candidate;
        }
        if (settings.approvalRequired && !rules.approvalRequired) {
            rules.approvalRequired = true;
            rules.approvalRequiredBy = candidate;
        }
        // Each file that names approvers replaces the earlier choice: if the user's file names "a"
        // and a system file "b", "b" in the system file's folder is the result. A file without the
        // key leaves the choice as it is, and an absolute path is kept whatever the folder.
        if (!settings.approvers.trimmed().isEmpty())
            rules.approvers = QDir::cleanPath(
                QDir(FolderOf(candidate)).absoluteFilePath(settings.approvers.trimmed()));
    }
    return rules;
}

QString FolderOf(const QString &file) {
    // Works on the path, not on the disk, so it also serves a settings file that does not exist.
    return QFileInfo(file).absolutePath() + u'/';
}

QString FindLanguageFile(const QString &exeDir, const QString &name) {
    const QString beside = exeDir + name;
    if (QFileInfo(beside).isFile())
        return beside;
    // With "/usr/bin/" as exeDir, cleaning the path gives "/usr/share/kesta9-uc/" and the name.
    return QDir::cleanPath(exeDir + QStringLiteral("../share/kesta9-uc/") + name);
}

ProgramFiles LocateProgramFiles(const QString &exeDir) {
    ProgramFiles files;
    SettingsLookup lookup = FindSettingsFile(exeDir);
    files.settingsFile = std::move(lookup.file);
    files.passedOver = std::move(lookup.passedOver);
    // Taken from files.settingsFile because lookup.file has been moved from by now.
    files.settingsDir = FolderOf(files.settingsFile);
    files.settings = ReadSettings(IniFile::load(files.settingsFile, CodePage::defaultPage()));
    files.languageFile = FindLanguageFile(exeDir, LanguageFileName(files.settings.lang));
    // A failure here does not stop the start: the path stays empty and the reason is handed on in
    // writeLogProblem.
    const Result<QString> log = WriteLogPath(files.settings, files.settingsDir);
    files.writeLog = log ? *log : QString();
    files.writeLogProblem = log ? QString() : log.error();
    files.rules = ReadChangeRules(exeDir);
    return files;
}
