#include "program_files.h"

#include "settings.h"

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
