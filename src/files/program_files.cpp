#include "program_files.h"

#include "ini_file.h"
#include "language_texts.h"
#include "write_log.h"

#include <QDir>
#include <QFileInfo>

QString XdgFolder(const char *variable, const char *fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + QLatin1String(fallback);
}

QStringList XdgConfigDirs() {
    QStringList folders;
    const QStringList listed =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    for (const QString &folder : listed) {
        if (QDir::isAbsolutePath(folder))
            folders << QDir::cleanPath(folder);
    }
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    return folders;
}

bool InstalledUnderUsr(const QString &exeDir) {
    return QDir::cleanPath(exeDir).startsWith(QLatin1String("/usr/"));
}

QStringList SettingsCandidates(const QString &exeDir) {
    const QString inFolder = QStringLiteral("/kesta9-uc/") + QLatin1String(Settings::kFileName);
    QStringList candidates;
    if (!InstalledUnderUsr(exeDir))
        candidates << exeDir + QLatin1String(Settings::kFileName);
    candidates << XdgFolder("XDG_CONFIG_HOME", ".config") + inFolder;
    for (const QString &folder : XdgConfigDirs())
        candidates << folder + inFolder;
    return candidates;
}

QString FindSettingsFile(const QString &exeDir) {
    const QStringList candidates = SettingsCandidates(exeDir);
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // None there: the user's, where one would be made.
    return candidates.at(InstalledUnderUsr(exeDir) ? 0 : 1);
}

QString FolderOf(const QString &file) {
    return QFileInfo(file).absolutePath() + u'/';
}

QString FindLanguageFile(const QString &exeDir, const QString &name) {
    const QString beside = exeDir + name;
    if (QFileInfo(beside).isFile())
        return beside;
    return QDir::cleanPath(exeDir + QStringLiteral("../share/kesta9-uc/") + name);
}

ProgramFiles LocateProgramFiles(const QString &exeDir) {
    ProgramFiles files;
    files.settingsFile = FindSettingsFile(exeDir);
    files.settingsDir = FolderOf(files.settingsFile);
    files.settings = ReadSettings(IniFile::load(files.settingsFile, CodePage::defaultPage()));
    files.languageFile = FindLanguageFile(exeDir, LanguageFileName(files.settings.lang));
    files.writeLog = WriteLogPath(files.settings, files.settingsDir);
    return files;
}
