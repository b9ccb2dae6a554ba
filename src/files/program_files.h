#pragma once

// Where the program finds its files. The portable layout keeps the settings and the language
// files beside the executable, and comes first. Installed under a prefix (the executables in
// <prefix>/bin), the settings are the user's, in $XDG_CONFIG_HOME/kesta9-uc/, else the
// system's, in each folder of $XDG_CONFIG_DIRS (/etc/xdg/kesta9-uc/), and the language files
// lie in <prefix>/share/kesta9-uc/. Installed under /usr (by the package), nothing beside the
// executable counts: /usr/bin holds no settings. Nothing is ever written beside the executable:
// the write log goes to the user's state folder.

#include "settings.h"

#include <QList>
#include <QString>
#include <QStringList>

// The user's folder named by the XDG variable `variable` (such as XDG_CONFIG_HOME), else
// `fallback` under the home folder (such as ".config"); a relative value counts as unset. Empty
// when there is neither that variable nor a home folder.
QString XdgFolder(const char *variable, const char *fallback);

// The system's configuration folders: those of $XDG_CONFIG_DIRS, separated by ':', the relative
// ones left out; /etc/xdg when none is left.
QStringList XdgConfigDirs();

// Whether the executable's folder `exeDir` lies under /usr, where the package installs it.
bool InstalledUnderUsr(const QString &exeDir);

// The settings files looked for, in order: kesta9_uc.ini beside the executable (`exeDir`, ending
// with a separator) unless it lies under /usr, then $XDG_CONFIG_HOME/kesta9-uc/kesta9_uc.ini,
// then kesta9-uc/kesta9_uc.ini in each folder of XdgConfigDirs().
QStringList SettingsCandidates(const QString &exeDir);

// A settings file that exists but cannot be used (unreadable, too large, not a regular file), and
// why: the next one in the lookup order is used instead, and the programs say so.
struct PassedOverFile {
    QString file;
    QString reason;
};

// The settings file to read: the first of SettingsCandidates() that exists and can be read
// (those before it that exist but cannot be used in `passedOver`), else the user's (which need
// not exist).
struct SettingsLookup {
    QString file;
    QList<PassedOverFile> passedOver;
};
SettingsLookup FindSettingsFile(const QString &exeDir);

// The folder of a file, ending with a separator: where the relative paths in a settings file
// start from.
QString FolderOf(const QString &file);

// The language file `name`: beside the executable when it is a file there, else in
// <prefix>/share/kesta9-uc/ for an executable in <prefix>/bin (which need not exist).
QString FindLanguageFile(const QString &exeDir, const QString &name);

// The files a program started from `exeDir` uses, found as above: its settings file (which need
// not exist) and folder, those passed over, the settings read from it, its language file and its
// write log (empty when the settings turn the log off).
struct ProgramFiles {
    QString settingsFile;
    QList<PassedOverFile> passedOver; // settings files that exist but could not be used
    QString settingsDir; // ending with a separator: relative paths in the settings start here
    Settings settings;
    QString languageFile;
    QString writeLog;
    // Why there is no write log although the settings keep one (no folder for it); empty else.
    QString writeLogProblem;
};
ProgramFiles LocateProgramFiles(const QString &exeDir);
