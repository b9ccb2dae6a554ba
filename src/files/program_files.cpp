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

QString FindSettingsFile(const QString &exeDir) {
    const QString beside = exeDir + QLatin1String(Settings::kFileName);
    if (QFileInfo(beside).isFile())
        return beside;
    return XdgFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/kesta9-uc/") +
           QLatin1String(Settings::kFileName);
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
